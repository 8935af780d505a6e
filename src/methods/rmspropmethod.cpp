#include "rmspropmethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

RMSPropMethod::RMSPropMethod(Problem* p) : Method(p, printingTo(stdout))
{
    restart(builtDimension());
}

void RMSPropMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void RMSPropMethod::setDecay(double r)
{
    storeIfPositive(decay, r);
}

void RMSPropMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

double RMSPropMethod::getAlpha() const
{
    return alpha;
}

double RMSPropMethod::getDecay() const
{
    return decay;
}

double RMSPropMethod::getEpsilon() const
{
    return epsilon;
}

Method::Observer RMSPropMethod::printingTo(std::FILE* stream)
{
    return Method::printingTo(stream, "RMSPROP");
}

const std::vector<double>& RMSPropMethod::getSquareAverage() const
{
    return squareAverage;
}

double* RMSPropMethod::stepSize()
{
    return &alpha;
}

void RMSPropMethod::restart(std::size_t n)
{
    squareAverage.assign(n, 0.0);
    gradientAverage.assign(n, 0.0);
    buffer.assign(n, 0.0);
}

void RMSPropMethod::listState(StateList& list)
{
    list("square_average", squareAverage);
    list("gradient_average", gradientAverage);
    list("buffer", buffer);
}

void RMSPropMethod::setCentered(bool on)
{
    centered = on;
}

void RMSPropMethod::setMomentum(double mu)
{
    storeIfNotNegative(momentum, mu, "RMSPropMethod::setMomentum");
}

void RMSPropMethod::setWeightDecay(double lambda)
{
    setL2Decay(lambda, "RMSPropMethod::setWeightDecay");
}

bool RMSPropMethod::getCentered() const
{
    return centered;
}

double RMSPropMethod::getMomentum() const
{
    return momentum;
}

double RMSPropMethod::getWeightDecay() const
{
    return getL2Decay();
}

const std::vector<double>& RMSPropMethod::getGradientAverage() const
{
    return gradientAverage;
}

const std::vector<double>& RMSPropMethod::getBuffer() const
{
    return buffer;
}

void RMSPropMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step)
{
    for (std::size_t i = 0; i < squareAverage.size(); i++) {
        // s = (s * rho) + (((1 - rho) * g) * g)
        squareAverage[i] = (squareAverage[i] * decay) + (((1.0 - decay) * g[i]) * g[i]);
        double denominator = 0.0;
        if (centered) {
            // a = (a * rho) + ((1 - rho) * g); d = sqrt(s - (a * a)) + epsilon
            gradientAverage[i] = (gradientAverage[i] * decay) + ((1.0 - decay) * g[i]);
            denominator = std::sqrt(squareAverage[i] - (gradientAverage[i] * gradientAverage[i])) + epsilon;
        } else {
            denominator = std::sqrt(squareAverage[i]) + epsilon;
        }
        if (momentum > 0.0) {
            // b = (b * mu) + (g / d); x = x + ((-alpha) * b)
            buffer[i] = (buffer[i] * momentum) + (g[i] / denominator);
            step[i] = -((-alpha) * buffer[i]);
        } else {
            // x = x + (((-alpha) * g) / d)
            step[i] = -(((-alpha) * g[i]) / denominator);
        }
    }
}

} // namespace adamopt
