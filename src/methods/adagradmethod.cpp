#include "adagradmethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

AdaGradMethod::AdaGradMethod(Problem* p) : Method(p, printingTo(stdout))
{
    squareSum.resize(builtDimension(), 0.0);
}

void AdaGradMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void AdaGradMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

double AdaGradMethod::getAlpha() const
{
    return alpha;
}

double AdaGradMethod::getEpsilon() const
{
    return epsilon;
}

Method::Observer AdaGradMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "ADAGRAD");
}

const std::vector<double>& AdaGradMethod::getSquareSum() const
{
    return squareSum;
}

double* AdaGradMethod::stepSize()
{
    return &alpha;
}

void AdaGradMethod::restart(std::size_t n)
{
    squareSum.assign(n, initialAccumulator);
}

void AdaGradMethod::listState(StateList& list)
{
    list("s", squareSum);
}

void AdaGradMethod::setLearningRateDecay(double decay)
{
    storeIfNotNegative(learningRateDecay, decay, "AdaGradMethod::setLearningRateDecay");
}

void AdaGradMethod::setInitialAccumulator(double s0)
{
    storeIfNotNegative(initialAccumulator, s0, "AdaGradMethod::setInitialAccumulator");
}

void AdaGradMethod::setWeightDecay(double lambda)
{
    setL2Decay(lambda, "AdaGradMethod::setWeightDecay");
}

double AdaGradMethod::getLearningRateDecay() const
{
    return learningRateDecay;
}

double AdaGradMethod::getInitialAccumulator() const
{
    return initialAccumulator;
}

double AdaGradMethod::getWeightDecay() const
{
    return getL2Decay();
}

void AdaGradMethod::step(int t, const std::vector<double>& g, std::vector<double>& step)
{
    // c = alpha / (1 + ((t - 1) * lrdecay)), once per iteration
    const double rate = alpha / (1.0 + ((static_cast<double>(t) - 1.0) * learningRateDecay));
    for (std::size_t i = 0; i < squareSum.size(); i++) {
        // s = s + (g * g)
        squareSum[i] = squareSum[i] + (g[i] * g[i]);
        // x = x + (((-c) * g) / (sqrt(s) + epsilon))
        const double d = ((-rate) * g[i]) / (std::sqrt(squareSum[i]) + epsilon);
        step[i] = -d;
    }
}

} // namespace adamopt
