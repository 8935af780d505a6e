#include "lionmethod.h"
#include "detail/exactness.h"

namespace adamopt {

LionMethod::LionMethod(Problem* p) : Method(p, printingTo(stdout))
{
    restart(builtDimension());
}

void LionMethod::restart(std::size_t n)
{
    m.assign(n, 0.0);
    c.assign(n, 0.0);
}

void LionMethod::listState(StateList& list)
{
    list("m", m);
    list("c", c);
}

void LionMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(kernel(), range.first, range.end, g, step, m, c);
}

void LionMethod::scalePoint(std::vector<double>& x, Range range)
{
    // x * (1 - (alpha * lambda)): the decoupled decay, before the step.
    const double factor = decoupledFactor(alpha, weightDecay);
    for (std::size_t i = range.first; i < range.end; i++) {
        x[i] = x[i] * factor;
    }
}

} // namespace adamopt
