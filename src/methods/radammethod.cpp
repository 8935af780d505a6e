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

void RAdamMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void RAdamMethod::setBeta1(double b)
{
    storeIfPositive(beta1, b);
}

void RAdamMethod::setBeta2(double b)
{
    storeIfPositive(beta2, b);
}

void RAdamMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

void RAdamMethod::setWeightDecay(double lambda)
{
    setL2Decay(lambda, "RAdamMethod::setWeightDecay");
}

double RAdamMethod::getAlpha() const
{
    return alpha;
}

double RAdamMethod::getBeta1() const
{
    return beta1;
}

double RAdamMethod::getBeta2() const
{
    return beta2;
}

double RAdamMethod::getEpsilon() const
{
    return epsilon;
}

double RAdamMethod::getWeightDecay() const
{
    return getL2Decay();
}

Method::Observer RAdamMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "RADAM");
}

const std::vector<double>& RAdamMethod::getFirstMoment() const
{
    return m;
}

const std::vector<double>& RAdamMethod::getSecondMoment() const
{
    return v;
}

const std::vector<double>& RAdamMethod::getCorrectedFirstMoment() const
{
    return mhat;
}

const std::vector<double>& RAdamMethod::getRectification() const
{
    return rect;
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

double* RAdamMethod::stepSize()
{
    return &alpha;
}

void RAdamMethod::step(int t, const std::vector<double>& g, std::vector<double>& step)
{
    const auto n = m.size();
    const auto tt = static_cast<double>(t);
    // The scalars of iteration t, once.
    const double firstCorrection = 1.0 - power(beta1, tt);
    const double secondCorrection = 1.0 - power(beta2, tt);
    const double rhoInf = (2.0 / (1.0 - beta2)) - 1.0;
    const double rho = rhoInf - (((2.0 * tt) * power(beta2, tt)) / secondCorrection);
    const bool rectified = rho > 5.0;
    const double r =
        rectified
            ? std::sqrt((((rho - 4.0) * (rho - 2.0)) * rhoInf) / (((rhoInf - 4.0) * (rhoInf - 2.0)) * rho))
            : 0.0;
    const double correctionRoot = std::sqrt(secondCorrection);
    for (std::size_t i = 0; i < n; i++) {
        m[i] = (beta1 * m[i]) + ((1.0 - beta1) * g[i]);
        v[i] = (beta2 * v[i]) + (((1.0 - beta2) * g[i]) * g[i]);
        mhat[i] = m[i] / firstCorrection;
        rect[i] = r;
        // x = x - step
        // PyTorch divides a number by a tensor as the tensor's reciprocal
        // times the number: (1 / (sqrt(v) + epsilon)) * sqrt(1 - pow(beta2, t)).
        step[i] = rectified ? ((mhat[i] * alpha) * ((1.0 / (std::sqrt(v[i]) + epsilon)) * correctionRoot)) * r
                            : mhat[i] * alpha;
    }
}

} // namespace adamopt
