#include "adoptmethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

ADOPTMethod::ADOPTMethod(Problem* p, Maths maths) : Method(p, printingTo(stdout)), power(powerFrom(maths))
{
    restart(builtDimension());
}

void ADOPTMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void ADOPTMethod::setBeta1(double b)
{
    storeIfPositive(beta1, b);
}

void ADOPTMethod::setBeta2(double b)
{
    storeIfPositive(beta2, b);
}

void ADOPTMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

void ADOPTMethod::setWeightDecay(double lambda)
{
    storeIfNotNegative(weightDecay, lambda, "ADOPTMethod::setWeightDecay");
}

void ADOPTMethod::setDecouple(bool on)
{
    decouple = on;
}

double ADOPTMethod::getAlpha() const
{
    return alpha;
}

double ADOPTMethod::getBeta1() const
{
    return beta1;
}

double ADOPTMethod::getBeta2() const
{
    return beta2;
}

double ADOPTMethod::getEpsilon() const
{
    return epsilon;
}

double ADOPTMethod::getWeightDecay() const
{
    return weightDecay;
}

bool ADOPTMethod::getDecouple() const
{
    return decouple;
}

Method::Observer ADOPTMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADOPT");
}

const std::vector<double>& ADOPTMethod::getFirstMoment() const
{
    return m;
}

const std::vector<double>& ADOPTMethod::getSecondMoment() const
{
    return v;
}

const std::vector<double>& ADOPTMethod::getNormalisedGradient() const
{
    return normalised;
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

double* ADOPTMethod::stepSize()
{
    return &alpha;
}

void ADOPTMethod::step(int t, const std::vector<double>& g, std::vector<double>& step)
{
    const auto n = m.size();
    const std::vector<double>& x = point();
    const bool l2 = weightDecay != 0.0 && !decouple;
    if (t == 1) {
        decayFactor = 0.0;
        for (std::size_t i = 0; i < n; i++) {
            // g + (lambda * x) with an L2 decay
            const double d = l2 ? g[i] + (weightDecay * x[i]) : g[i];
            // v = v + (g * g); the point stays
            v[i] = v[i] + (d * d);
            step[i] = 0.0;
        }
        return;
    }
    decayFactor = weightDecay != 0.0 && decouple ? (-alpha) * weightDecay : 0.0;
    const double clip = power(static_cast<double>(t - 1), 0.25);
    const double beta1Weight = 1.0 - beta1;
    const bool small = std::fabs(beta1Weight) < 0.5;
    const double oneMinusBeta2 = 1.0 - beta2;
    for (std::size_t i = 0; i < n; i++) {
        const double d = l2 ? g[i] + (weightDecay * x[i]) : g[i];
        step[i] = adoptStep(m[i], v[i], normalised[i], d, beta1Weight, small, beta2, oneMinusBeta2, epsilon,
                            clip, alpha);
    }
}

void ADOPTMethod::scalePoint(std::vector<double>& x)
{
    if (decayFactor == 0.0) {
        return;
    }
    // x + (((-alpha) * lambda) * x): the decoupled decay, before the step.
    for (double& xi : x) {
        xi = xi + (decayFactor * xi);
    }
}

} // namespace adamopt
