#include "adammethod.h"
#include "detail/exactness.h"

#include <cmath>
#include <limits>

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

void AdamMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void AdamMethod::setBeta1(double b)
{
    storeIfPositive(beta1, b);
}

void AdamMethod::setBeta2(double b)
{
    storeIfPositive(beta2, b);
}

void AdamMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

double AdamMethod::getAlpha() const
{
    return alpha;
}

double AdamMethod::getBeta1() const
{
    return beta1;
}

double AdamMethod::getBeta2() const
{
    return beta2;
}

double AdamMethod::getEpsilon() const
{
    return epsilon;
}

Method::Observer AdamMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADAM");
}

const std::vector<double>& AdamMethod::getFirstMoment() const
{
    return m;
}

const std::vector<double>& AdamMethod::getSecondMoment() const
{
    return v;
}

const std::vector<double>& AdamMethod::getCorrectedFirstMoment() const
{
    return mhat;
}

const std::vector<double>& AdamMethod::getCorrectedSecondMoment() const
{
    return vhat;
}

double* AdamMethod::stepSize()
{
    return &alpha;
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

void AdamMethod::setAmsgrad(bool on)
{
    amsgrad = on;
}

void AdamMethod::setWeightDecay(double lambda)
{
    setL2Decay(lambda, "AdamMethod::setWeightDecay");
}

bool AdamMethod::getAmsgrad() const
{
    return amsgrad;
}

double AdamMethod::getWeightDecay() const
{
    return getL2Decay();
}

const std::vector<double>& AdamMethod::getMaxSecondMoment() const
{
    return vmax;
}

void AdamMethod::step(int t, const std::vector<double>& g, std::vector<double>& step)
{
    const auto n = m.size();
    const auto tt = static_cast<double>(t);
    // The bias corrections depend on t alone, so each is computed once per
    // iteration and applied to every coordinate.
    const double firstCorrection = 1.0 / (1.0 - power(beta1, tt));
    const double secondCorrection = 1.0 / (1.0 - power(beta2, tt));
    for (std::size_t i = 0; i < n; i++) {
        m[i] = ((1.0 - beta1) * g[i]) + (beta1 * m[i]);
        v[i] = (((1.0 - beta2) * g[i]) * g[i]) + (beta2 * v[i]);
        mhat[i] = firstCorrection * m[i];
        if (amsgrad) {
            // max(vmax, v), NaN if either is.
            vmax[i] = std::isnan(vmax[i]) || std::isnan(v[i]) ? std::numeric_limits<double>::quiet_NaN()
                                                              : std::fmax(vmax[i], v[i]);
        }
        vhat[i] = secondCorrection * (amsgrad ? vmax[i] : v[i]);
        // x = x - (alpha * mhat) / (sqrt(vhat) + epsilon): the step
        step[i] = (alpha * mhat[i]) / (std::sqrt(vhat[i]) + epsilon);
    }
}

} // namespace adamopt
