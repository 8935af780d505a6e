/*
 * Evaluates a two-coordinate bowl with cosine ripples and its analytic gradient, searched by
 * default in the box [-1, 1] on each axis.
 */
#include "rastriginproblem.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

RastriginProblem::RastriginProblem() : Problem(2)
{
    std::vector<double> left{-1.0, -1.0};
    std::vector<double> right{1.0, 1.0};
    setLeftMargin(left);
    setRightMargin(right);
}

double RastriginProblem::funmin(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    // Lowest at the origin: 0 - 1 - 1 = -2. Regrouping the terms can change the result's last
    // bits.
    return ((a * a + b * b) - std::cos(18.0 * a)) - std::cos(18.0 * b);
}

std::vector<double> RastriginProblem::gradient(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    // d/da (a^2 - cos(18a)) = 2a + 18 sin(18a)
    return {(a + a) + std::sin(18.0 * a) * 18.0, (b + b) + std::sin(18.0 * b) * 18.0};
}

} // namespace adamopt
