#include "radammethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

RAdamMethod::RAdamMethod(Problem* p, Maths maths) : Method(p, printingTo(stdout)), power(powerFrom(maths))
{
    const std::size_t n = builtDimension();
    m.resize(n, 0.0);
    v.resize(n, 0.0);
    mhat.resize(n, 0.0);
    rect.resize(n, 0.0);
}
Method::Observer RAdamMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "RADAM");
}

void RAdamMethod::restart(std::size_t n)
{
    m.assign(n, 0.0);
    v.assign(n, 0.0);
    mhat.assign(n, 0.0);
    rect.assign(n, 0.0);
}

void RAdamMethod::listState(StateList& list)
{
    list("m", m);
    list("v", v);
    list("mhat", mhat);
    list("rect", rect);
}
RAdamKernel<double> RAdamMethod::kernel(int t) const
{
    const auto tt = static_cast<double>(t);
    const double firstCorrection = 1.0 - power(beta1, tt);
    const double secondCorrection = 1.0 - power(beta2, tt);
    const double rhoInf = (2.0 / (1.0 - beta2)) - 1.0;
    const double rho = rhoInf - (((2.0 * tt) * power(beta2, tt)) / secondCorrection);
    const bool rectified = rho > 5.0;
    const double r =
        rectified
            ? std::sqrt((((rho - 4.0) * (rho - 2.0)) * rhoInf) / (((rhoInf - 4.0) * (rhoInf - 2.0)) * rho))
            : 0.0;
    return {alpha, beta1, beta2, epsilon, firstCorrection, std::sqrt(secondCorrection), r, rectified};
}

void RAdamMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    // PyTorch divides a number by a tensor as the tensor's reciprocal times
    // the number: (1 / (sqrt(v) + epsilon)) * sqrt(1 - pow(beta2, t)).
    applyKernel(kernel(t), range.first, range.end, g, step, m, v, mhat, rect);
}

} // namespace adamopt
