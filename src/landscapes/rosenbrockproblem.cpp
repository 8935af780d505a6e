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
    return value(x.at(0), x.at(1));
}

std::vector<double> RosenbrockProblem::gradient(std::vector<double>& x)
{
    std::vector<double> g(2);
    slope(x.at(0), x.at(1), g[0], g[1]);
    return g;
}

} // namespace adamopt
