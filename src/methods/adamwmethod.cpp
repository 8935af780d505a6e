#include "adamwmethod.h"
#include "detail/exactness.h"

#include <cmath>
#include <limits>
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

void AdamWMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void AdamWMethod::setBeta1(double b)
{
    storeIfPositive(beta1, b);
}

void AdamWMethod::setBeta2(double b)
{
    storeIfPositive(beta2, b);
}

void AdamWMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

void AdamWMethod::setWeightDecay(double lambda)
{
    if (l2Name != nullptr) {
        setL2Decay(lambda, l2Name);
        return;
    }
    storeIfNotNegative(weightDecay, lambda, "AdamWMethod::setWeightDecay");
}

void AdamWMethod::setAmsgrad(bool on)
{
    amsgrad = on;
}

double AdamWMethod::getAlpha() const
{
    return alpha;
}

double AdamWMethod::getBeta1() const
{
    return beta1;
}

double AdamWMethod::getBeta2() const
{
    return beta2;
}

double AdamWMethod::getEpsilon() const
{
    return epsilon;
}

double AdamWMethod::getWeightDecay() const
{
    return l2Name != nullptr ? getL2Decay() : weightDecay;
}

bool AdamWMethod::getAmsgrad() const
{
    return amsgrad;
}

Method::Observer AdamWMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADAMW");
}

const std::vector<double>& AdamWMethod::getFirstMoment() const
{
    return m;
}

const std::vector<double>& AdamWMethod::getSecondMoment() const
{
    return v;
}

const std::vector<double>& AdamWMethod::getMaxSecondMoment() const
{
    return vmax;
}

double* AdamWMethod::stepSize()
{
    return &alpha;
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

void AdamWMethod::step(int t, const std::vector<double>& g, std::vector<double>& step)
{
    const auto n = m.size();
    const auto tt = static_cast<double>(t);
    // What depends on t alone, once per iteration.
    const double stepSize = alpha / (1.0 - power(beta1, tt));
    const double correctionRoot = std::sqrt(1.0 - power(beta2, tt));
    for (std::size_t i = 0; i < n; i++) {
        m[i] = (beta1 * m[i]) + ((1.0 - beta1) * g[i]);
        v[i] = (beta2 * v[i]) + (((1.0 - beta2) * g[i]) * g[i]);
        double second = v[i];
        if (amsgrad) {
            // max(vmax, v), NaN if either is NaN.
            vmax[i] = std::isnan(vmax[i]) || std::isnan(v[i]) ? std::numeric_limits<double>::quiet_NaN()
                                                              : std::fmax(vmax[i], v[i]);
            second = vmax[i];
        }
        const double denom = (std::sqrt(second) / correctionRoot) + epsilon;
        // x = (x * (1 - alpha * lambda)) - step
        step[i] = (stepSize * m[i]) / denom;
    }
}

void AdamWMethod::scalePoint(std::vector<double>& x)
{
    // x * (1 - alpha * lambda): the decoupled decay, before the step.
    const double factor = 1.0 - (alpha * weightDecay);
    for (double& xi : x) {
        xi = xi * factor;
    }
}

} // namespace adamopt
