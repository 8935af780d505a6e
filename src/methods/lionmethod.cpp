#include "lionmethod.h"
#include "detail/exactness.h"

namespace adamopt {

LionMethod::LionMethod(Problem* p) : Method(p, printingTo(stdout))
{
    restart(builtDimension());
}

void LionMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void LionMethod::setBeta1(double b)
{
    storeIfPositive(beta1, b);
}

void LionMethod::setBeta2(double b)
{
    storeIfPositive(beta2, b);
}

void LionMethod::setWeightDecay(double lambda)
{
    storeIfNotNegative(weightDecay, lambda, "LionMethod::setWeightDecay");
}

double LionMethod::getAlpha() const
{
    return alpha;
}

double LionMethod::getBeta1() const
{
    return beta1;
}

double LionMethod::getBeta2() const
{
    return beta2;
}

double LionMethod::getWeightDecay() const
{
    return weightDecay;
}

Method::Observer LionMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "LION");
}

const std::vector<double>& LionMethod::getMomentum() const
{
    return m;
}

const std::vector<double>& LionMethod::getInterpolation() const
{
    return c;
}

void LionMethod::restart(std::size_t n)
{
    m.assign(n, 0.0);
    c.assign(n, 0.0);
}

void LionMethod::listState(StateList& list)
{
    list("m", m);
    list("c", c);
}

double* LionMethod::stepSize()
{
    return &alpha;
}

void LionMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step)
{
    const double oneMinusBeta1 = 1.0 - beta1;
    const double oneMinusBeta2 = 1.0 - beta2;
    for (std::size_t i = 0; i < m.size(); i++) {
        step[i] = lionStep(m[i], c[i], g[i], beta1, oneMinusBeta1, beta2, oneMinusBeta2, alpha);
    }
}

void LionMethod::scalePoint(std::vector<double>& x)
{
    // x * (1 - (alpha * lambda)): the decoupled decay, before the step.
    const double factor = 1.0 - (alpha * weightDecay);
    for (double& xi : x) {
        xi = xi * factor;
    }
}

} // namespace adamopt
