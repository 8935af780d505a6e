#include "nadammethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

NAdamMethod::NAdamMethod(Problem* p, Maths maths) : Method(p, printingTo(stdout)), power(powerFrom(maths))
{
    restart(builtDimension());
}
Method::Observer NAdamMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "NADAM");
}

void NAdamMethod::restart(std::size_t n)
{
    m.assign(n, 0.0);
    v.assign(n, 0.0);
    denom.assign(n, 0.0);
    gradient.assign(n, 0.0);
    mu.assign(n, 0.0);
    muNext.assign(n, 0.0);
    product.assign(n, 1.0);
    productNext.assign(n, 0.0);
}

void NAdamMethod::listState(StateList& list)
{
    list("m", m);
    list("v", v);
    list("denom", denom);
    list("gradient", gradient);
    list("mu", mu);
    list("mu_next", muNext);
    list("product", product);
    list("product_next", productNext);
    list("first_factor", firstFactor);
}
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
NAdamKernel<double> NAdamMethod::kernel(int t, double productSoFar) const
{
    const auto tt = static_cast<double>(t);
    const double secondCorrection = 1.0 - power(beta2, tt);
    const double now = beta1 * (1.0 - (0.5 * power(0.96, tt * momentumDecay)));
    const double next = beta1 * (1.0 - (0.5 * power(0.96, (tt + 1.0) * momentumDecay)));
    const double prod = single(productSoFar * single(now));
    const double prodNext = single(single(prod * single(now)) * single(next));
    const double first = (-alpha * (1.0 - now)) / (1.0 - prod);
    const double second = (-alpha * next) / (1.0 - prodNext);
    return {beta1, beta2, epsilon, secondCorrection, now, next, prod, prodNext, first, second};
}

void NAdamMethod::step(int t, const std::vector<double>& g, std::vector<double>& step, Range range)
{
    if (range.first == range.end) {
        return;
    }
    // The product is one number, kept in every coordinate.
    const NAdamKernel<double> k = kernel(t, product[range.first]);
    firstFactor = k.firstFactor;
    applyKernel(k, range.first, range.end, g, step, m, v, denom, gradient, mu, muNext, product, productNext);
}

void NAdamMethod::scalePoint(std::vector<double>& x, Range range)
{
    for (std::size_t i = range.first; i < range.end; i++) {
        x[i] = NAdamKernel<double>::firstMove(x[i], firstFactor, gradient[i], denom[i]);
    }
}

} // namespace adamopt
