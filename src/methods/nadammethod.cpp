#include "nadammethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

NAdamMethod::NAdamMethod(Problem* p, Maths maths) : Method(p, printingTo(stdout)), power(powerFrom(maths))
{
    restart(builtDimension());
}

void NAdamMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void NAdamMethod::setBeta1(double b)
{
    storeIfPositive(beta1, b);
}

void NAdamMethod::setBeta2(double b)
{
    storeIfPositive(beta2, b);
}

void NAdamMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

void NAdamMethod::setMomentumDecay(double psi)
{
    storeIfNotNegative(momentumDecay, psi, "NAdamMethod::setMomentumDecay");
}

void NAdamMethod::setWeightDecay(double lambda)
{
    setL2Decay(lambda, "NAdamMethod::setWeightDecay");
}

double NAdamMethod::getAlpha() const
{
    return alpha;
}

double NAdamMethod::getBeta1() const
{
    return beta1;
}

double NAdamMethod::getBeta2() const
{
    return beta2;
}

double NAdamMethod::getEpsilon() const
{
    return epsilon;
}

double NAdamMethod::getMomentumDecay() const
{
    return momentumDecay;
}

double NAdamMethod::getWeightDecay() const
{
    return getL2Decay();
}

Method::Observer NAdamMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "NADAM");
}

const std::vector<double>& NAdamMethod::getFirstMoment() const
{
    return m;
}

const std::vector<double>& NAdamMethod::getSecondMoment() const
{
    return v;
}

const std::vector<double>& NAdamMethod::getDenominator() const
{
    return denom;
}

const std::vector<double>& NAdamMethod::getMomentum() const
{
    return mu;
}

const std::vector<double>& NAdamMethod::getNextMomentum() const
{
    return muNext;
}

const std::vector<double>& NAdamMethod::getMomentumProduct() const
{
    return product;
}

const std::vector<double>& NAdamMethod::getNextMomentumProduct() const
{
    return productNext;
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

double* NAdamMethod::stepSize()
{
    return &alpha;
}

void NAdamMethod::step(int t, const std::vector<double>& g, std::vector<double>& step)
{
    const auto n = m.size();
    const auto tt = static_cast<double>(t);
    // The scalars of iteration t, once.
    const double secondCorrection = 1.0 - power(beta2, tt);
    const double now = beta1 * (1.0 - (0.5 * power(0.96, tt * momentumDecay)));
    const double next = beta1 * (1.0 - (0.5 * power(0.96, (tt + 1.0) * momentumDecay)));
    // The product is one number, kept in every coordinate.
    const double prod = n > 0 ? single(product[0] * single(now)) : 1.0;
    const double prodNext = single(single(prod * single(now)) * single(next));
    firstFactor = (-alpha * (1.0 - now)) / (1.0 - prod);
    const double secondFactor = (-alpha * next) / (1.0 - prodNext);
    for (std::size_t i = 0; i < n; i++) {
        gradient[i] = g[i];
        m[i] = (beta1 * m[i]) + ((1.0 - beta1) * gradient[i]);
        v[i] = (beta2 * v[i]) + (((1.0 - beta2) * gradient[i]) * gradient[i]);
        denom[i] = std::sqrt(v[i] / secondCorrection) + epsilon;
        mu[i] = now;
        muNext[i] = next;
        product[i] = prod;
        productNext[i] = prodNext;
        // x = x + ((secondFactor * m) / denom), after the first move.
        step[i] = -((secondFactor * m[i]) / denom[i]);
    }
}

void NAdamMethod::scalePoint(std::vector<double>& x)
{
    // x = x + ((firstFactor * g) / denom): the move along the gradient.
    for (std::size_t i = 0; i < x.size(); i++) {
        x[i] = x[i] + ((firstFactor * gradient[i]) / denom[i]);
    }
}

} // namespace adamopt
