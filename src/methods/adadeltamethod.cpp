#include "adadeltamethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

AdadeltaMethod::AdadeltaMethod(Problem* p) : Method(p, printingTo(stdout))
{
    restart(builtDimension());
}

void AdadeltaMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void AdadeltaMethod::setDecay(double r)
{
    storeIfPositive(rho, r);
}

void AdadeltaMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

void AdadeltaMethod::setWeightDecay(double lambda)
{
    setL2Decay(lambda, "AdadeltaMethod::setWeightDecay");
}

double AdadeltaMethod::getAlpha() const
{
    return alpha;
}

double AdadeltaMethod::getDecay() const
{
    return rho;
}

double AdadeltaMethod::getEpsilon() const
{
    return epsilon;
}

double AdadeltaMethod::getWeightDecay() const
{
    return getL2Decay();
}

Method::Observer AdadeltaMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADADELTA");
}

const std::vector<double>& AdadeltaMethod::getSquareAverage() const
{
    return s;
}

const std::vector<double>& AdadeltaMethod::getDelta() const
{
    return delta;
}

const std::vector<double>& AdadeltaMethod::getDeltaAverage() const
{
    return a;
}

void AdadeltaMethod::restart(std::size_t n)
{
    s.assign(n, 0.0);
    delta.assign(n, 0.0);
    a.assign(n, 0.0);
}

void AdadeltaMethod::listState(StateList& list)
{
    list("s", s);
    list("delta", delta);
    list("a", a);
}

double* AdadeltaMethod::stepSize()
{
    return &alpha;
}

void AdadeltaMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step)
{
    const auto n = s.size();
    for (std::size_t i = 0; i < n; i++) {
        s[i] = (rho * s[i]) + (((1.0 - rho) * g[i]) * g[i]);
        delta[i] = (std::sqrt(a[i] + epsilon) / std::sqrt(s[i] + epsilon)) * g[i];
        a[i] = (rho * a[i]) + (((1.0 - rho) * delta[i]) * delta[i]);
        // x = x - (alpha * delta)
        step[i] = alpha * delta[i];
    }
}

} // namespace adamopt
