#include "adammethod.h"
#include "detail/exactness.h"

namespace adamopt {

AdamMethod::AdamMethod(Problem* p, Maths maths) : Method(p, printingTo(stdout)), power(powerFrom(maths))
{
    const std::size_t n = builtDimension();
    m.resize(n, 0.0);
    v.resize(n, 0.0);
    mhat.resize(n, 0.0);
    vhat.resize(n, 0.0);
    vmax.resize(n, 0.0);
}

Method::Observer AdamMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADAM");
}

void AdamMethod::restart(std::size_t n)
{
    // mhat and vhat are written before they are read.
    m.assign(n, 0.0);
    v.assign(n, 0.0);
    mhat.resize(n);
    vhat.resize(n);
    vmax.assign(n, 0.0);
}

void AdamMethod::listState(StateList& list)
{
    list("m", m);
    list("v", v);
    list("mhat", mhat);
    list("vhat", vhat);
    list("vmax", vmax);
}

AdamKernel<double> AdamMethod::kernel(int t) const
{
    const auto tt = static_cast<double>(t);
    // The bias corrections depend on t alone, so each is computed once per
    // iteration and applied to every coordinate.
    return {alpha,  beta1, beta2, epsilon, 1.0 / (1.0 - power(beta1, tt)), 1.0 / (1.0 - power(beta2, tt)),
            amsgrad};
}

void AdamMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    applyKernel(kernel(t), range.first, range.end, g, step, m, v, mhat, vhat, vmax);
}

} // namespace adamopt
