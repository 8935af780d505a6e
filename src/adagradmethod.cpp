/*
 * Divides each gradient component by the root of the sum of its squares so far, so a coordinate
 * slows down as its gradients accumulate. The sums are the only state carried between steps, and
 * restart clears them.
 */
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
    squareSum.assign(n, 0.0);
}

void AdaGradMethod::step(int /*t*/, const std::vector<double>& g, std::vector<double>& step)
{
    for (std::size_t i = 0; i < squareSum.size(); i++) {
        // s = s + (g * g)
        squareSum[i] = squareSum[i] + (g[i] * g[i]);
        // x = x + (((-alpha) * g) / (sqrt(s) + epsilon))
        const double d = ((-alpha) * g[i]) / (std::sqrt(squareSum[i]) + epsilon);
        // The step is the amount to subtract from x, hence the sign change. Ignoring epsilon,
        // gradients 3 then 4 give sums 9 then 25, and steps of alpha then 0.8 alpha.
        step[i] = -d;
    }
}

} // namespace adamopt
