#include "adamaxmethod.h"
#include "detail/exactness.h"

#include <cmath>
#include <limits>

namespace adamopt {

AdamaxMethod::AdamaxMethod(Problem* p, Maths maths) : Method(p, printingTo(stdout)), power(powerFrom(maths))
{
    const std::size_t n = builtDimension();
    m.resize(n, 0.0);
    u.resize(n, 0.0);
}

void AdamaxMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void AdamaxMethod::setBeta1(double b)
{
    storeIfPositive(beta1, b);
}

void AdamaxMethod::setBeta2(double b)
{
    storeIfPositive(beta2, b);
}

void AdamaxMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

void AdamaxMethod::setWeightDecay(double lambda)
{
    setL2Decay(lambda, "AdamaxMethod::setWeightDecay");
}

double AdamaxMethod::getAlpha() const
{
    return alpha;
}

double AdamaxMethod::getBeta1() const
{
    return beta1;
}

double AdamaxMethod::getBeta2() const
{
    return beta2;
}

double AdamaxMethod::getEpsilon() const
{
    return epsilon;
}

double AdamaxMethod::getWeightDecay() const
{
    return getL2Decay();
}

Method::Observer AdamaxMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADAMAX");
}

const std::vector<double>& AdamaxMethod::getFirstMoment() const
{
    return m;
}

const std::vector<double>& AdamaxMethod::getInfinityNorm() const
{
    return u;
}

void AdamaxMethod::restart(std::size_t n)
{
    m.assign(n, 0.0);
    u.assign(n, 0.0);
}

void AdamaxMethod::listState(StateList& list)
{
    list("m", m);
    list("u", u);
}

double* AdamaxMethod::stepSize()
{
    return &alpha;
}

void AdamaxMethod::step(int t, const std::vector<double>& g, std::vector<double>& step)
{
    const auto n = m.size();
    const double stepSizeNow = alpha / (1.0 - power(beta1, static_cast<double>(t)));
    for (std::size_t i = 0; i < n; i++) {
        m[i] = (beta1 * m[i]) + ((1.0 - beta1) * g[i]);
        const double decayed = beta2 * u[i];
        const double fresh = std::fabs(g[i]) + epsilon;
        u[i] = std::isnan(decayed) || std::isnan(fresh) ? std::numeric_limits<double>::quiet_NaN()
                                                        : std::fmax(decayed, fresh);
        // x = x - (((alpha / (1 - pow(beta1, t))) * m) / u)
        step[i] = (stepSizeNow * m[i]) / u[i];
    }
}

} // namespace adamopt
