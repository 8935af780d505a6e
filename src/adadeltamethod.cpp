/*
 * Scales each gradient component by the ratio of two running root mean squares, one of past
 * updates and one of gradients, and hands the result to Method as a step. The three per-coordinate
 * vectors carry over between steps; restart zeroes and sizes them, so it has to precede the first
 * step.
 */
#include "adadeltamethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

AdadeltaMethod::AdadeltaMethod(Problem* p) : Method(p, printingTo(stdout))
{
    // Inside a constructor this call reaches this class's own restart, even when a derived object
    // is being built.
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
    // Zero has a meaning here, unlike for the other parameters: step then uses the gradient alone.
    storeIfNotNegative(weightDecay, lambda, "AdadeltaMethod::setWeightDecay");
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
    return weightDecay;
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

double* AdadeltaMethod::stepSize()
{
    return &alpha;
}

void AdadeltaMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step)
{
    const auto n = s.size();
    const std::vector<double>& x = point();
    for (std::size_t i = 0; i < n; i++) {
        // g + (lambda * x), only when there is a decay.
        const double gi = weightDecay != 0.0 ? g[i] + (weightDecay * x[i]) : g[i];
        s[i] = (rho * s[i]) + (((1.0 - rho) * gi) * gi);
        // Uses a from before this step, so a is updated only afterwards. Epsilon gets the first
        // step moving while a is 0: with rho 0.9, epsilon 1e-6 and gi 1, s is 0.1 and delta about
        // 0.00316.
        delta[i] = (std::sqrt(a[i] + epsilon) / std::sqrt(s[i] + epsilon)) * gi;
        a[i] = (rho * a[i]) + (((1.0 - rho) * delta[i]) * delta[i]);
        // x = x - (alpha * delta)
        step[i] = alpha * delta[i];
    }
}

} // namespace adamopt
