#include "ellipticproblem.h"
#include "detail/exactness.h"

namespace adamopt {

EllipticProblem::EllipticProblem() : Problem(2)
{
    std::vector<double> left{-5.0, -5.0};
    std::vector<double> right{5.0, 5.0};
    setLeftMargin(left);
    setRightMargin(right);
}

double EllipticProblem::funmin(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    return (0.1 * (a * a)) + (2.0 * (b * b));
}

std::vector<double> EllipticProblem::gradient(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    return {0.2 * a, 4.0 * b};
}

} // namespace adamopt
