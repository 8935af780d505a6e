#include "himmelblauproblem.h"
#include "detail/exactness.h"

namespace adamopt {

HimmelblauProblem::HimmelblauProblem() : Problem(2)
{
    std::vector<double> left{-5.0, -5.0};
    std::vector<double> right{5.0, 5.0};
    setLeftMargin(left);
    setRightMargin(right);
}

double HimmelblauProblem::funmin(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    const double p = ((a * a) + b) - 11.0;
    const double q = (a + (b * b)) - 7.0;
    return (p * p) + (q * q);
}

std::vector<double> HimmelblauProblem::gradient(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    const double p = ((a * a) + b) - 11.0;
    const double q = (a + (b * b)) - 7.0;
    return {((4.0 * a) * p) + (2.0 * q), (2.0 * p) + ((4.0 * b) * q)};
}

} // namespace adamopt
