#include "adoptmethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

ADOPTMethod::ADOPTMethod(Problem* p, Maths maths) : Method(p, printingTo(stdout)), power(powerFrom(maths))
{
    restart(builtDimension());
}

void ADOPTMethod::restart(std::size_t n)
{
    m.assign(n, 0.0);
    v.assign(n, 0.0);
    normalised.assign(n, 0.0);
    decayFactor = 0.0;
}

void ADOPTMethod::listState(StateList& list)
{
    list("m", m);
    list("v", v);
    list("n", normalised);
}

ADOPTKernel<double> ADOPTMethod::kernel(int t) const
{
    const double beta1Weight = 1.0 - beta1;
    const bool first = t == 1;
    // The clip from the count of the iterations before, as the reference
    // counts its steps.
    const double clip = first ? 0.0 : power(static_cast<double>(t - 1), 0.25);
    return {first,
            weightDecay != 0.0 && !decouple,
            std::fabs(beta1Weight) < 0.5,
            weightDecay,
            beta1Weight,
            beta2,
            epsilon,
            clip,
            alpha};
}

void ADOPTMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    // The decoupled decay's factor, for scalePoint: none at the first
    // iteration, which leaves the point.
    decayFactor = t > 1 && weightDecay != 0.0 && decouple ? (-alpha) * weightDecay : 0.0;
    applyKernel(kernel(t), range.first, range.end, g, step, m, v, normalised, point());
}

void ADOPTMethod::scalePoint(std::vector<double>& x, Range range)
{
    if (decayFactor == 0.0) {
        return;
    }
    // x + (((-alpha) * lambda) * x): the decoupled decay, before the step.
    for (std::size_t i = range.first; i < range.end; i++) {
        x[i] = x[i] + (decayFactor * x[i]);
    }
}

} // namespace adamopt
