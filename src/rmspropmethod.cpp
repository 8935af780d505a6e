/*
 * Divides each coordinate's step by the root of a decaying average of its squared gradients, which
 * evens out steep and flat directions. The averages carry over from one step() to the next until
 * restart() zeroes them.
 */
#include "rmspropmethod.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

RMSPropMethod::RMSPropMethod(Problem* p) : Method(p, printingTo(stdout))
{
    squareAverage.resize(builtDimension(), 0.0);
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
}

void RMSPropMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step)
{
    // g and step must hold at least squareAverage.size() elements, since indexing is unchecked.
    for (std::size_t i = 0; i < squareAverage.size(); i++) {
        // s = (s * rho) + (((1 - rho) * g) * g)
        squareAverage[i] = (squareAverage[i] * decay) + (((1.0 - decay) * g[i]) * g[i]);
        // x = x + (((-alpha) * g) / (sqrt(s) + epsilon))
        const double d = ((-alpha) * g[i]) / (std::sqrt(squareAverage[i]) + epsilon);
        // The step is the amount to subtract from x, so d changes sign. From s = 0 with rho = 0.9
        // and g = 2, s becomes 0.4 and the step is 2 * alpha / (0.632 + epsilon).
        step[i] = -d;
    }
}

} // namespace adamopt
