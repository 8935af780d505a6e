#include "rosenbrockproblem.h"
#include "detail/exactness.h"

namespace adamopt {

RosenbrockProblem::RosenbrockProblem() : Problem(2)
{
    std::vector<double> left{-2.0, -1.0};
    std::vector<double> right{2.0, 3.0};
    setLeftMargin(left);
    setRightMargin(right);
}

double RosenbrockProblem::funmin(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    const double p = 1.0 - a;
    const double q = b - (a * a);
    return (p * p) + (100.0 * (q * q));
}

std::vector<double> RosenbrockProblem::gradient(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    const double p = 1.0 - a;
    const double q = b - (a * a);
    return {((-2.0) * p) - ((400.0 * a) * q), 200.0 * q};
}

} // namespace adamopt
