#include "adamwmethod.h"
#include "detail/exactness.h"

#include <cmath>
#include <utility>

namespace adamopt {

AdamWMethod::AdamWMethod(Problem* p, Maths maths) : AdamWMethod(p, maths, printingTo(stdout), nullptr) {}

AdamWMethod::AdamWMethod(Problem* p, Maths maths, Observer defaultObserver, const char* l2)
    : Method(p, std::move(defaultObserver)), l2Name(l2), power(powerFrom(maths))
{
    if (l2Name != nullptr) {
        // The decoupled decay off: its factor is then 1 - (alpha * 0), and
        // x * 1 is x, bit for bit.
        weightDecay = 0.0;
    }
    const std::size_t n = builtDimension();
    m.resize(n, 0.0);
    v.resize(n, 0.0);
    vmax.resize(n, 0.0);
}

void AdamWMethod::setWeightDecay(double lambda)
{
    if (l2Name != nullptr) {
        setL2Decay(lambda, l2Name);
        return;
    }
    storeIfNotNegative(weightDecay, lambda, "AdamWMethod::setWeightDecay");
}

Method::Observer AdamWMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADAMW");
}

void AdamWMethod::restart(std::size_t n)
{
    m.assign(n, 0.0);
    v.assign(n, 0.0);
    vmax.assign(n, 0.0);
}

void AdamWMethod::listState(StateList& list)
{
    list("m", m);
    list("v", v);
    list("vmax", vmax);
}

AdamWKernel<double> AdamWMethod::kernel(int t) const
{
    const auto tt = static_cast<double>(t);
    // What depends on t alone, once per iteration.
    return {beta1,  beta2, epsilon, alpha / (1.0 - power(beta1, tt)), std::sqrt(1.0 - power(beta2, tt)),
            amsgrad};
}

void AdamWMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(kernel(t), range.first, range.end, g, step, m, v, vmax);
}

void AdamWMethod::scalePoint(std::vector<double>& x, Range range)
{
    // x * (1 - alpha * lambda): the decoupled decay, before the step.
    const double factor = pointFactor();
    for (std::size_t i = range.first; i < range.end; i++) {
        x[i] = x[i] * factor;
    }
}

} // namespace adamopt
