#include "bealeproblem.h"
#include "detail/exactness.h"

namespace adamopt {

BealeProblem::BealeProblem() : Problem(2)
{
    std::vector<double> left{-4.5, -4.5};
    std::vector<double> right{4.5, 4.5};
    setLeftMargin(left);
    setRightMargin(right);
}

double BealeProblem::funmin(std::vector<double>& x)
{
    return value(x.at(0), x.at(1));
}

std::vector<double> BealeProblem::gradient(std::vector<double>& x)
{
    std::vector<double> g(2);
    slope(x.at(0), x.at(1), g[0], g[1]);
    return g;
}

} // namespace adamopt
