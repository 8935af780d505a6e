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
    return value(x.at(0), x.at(1));
}

std::vector<double> EllipticProblem::gradient(std::vector<double>& x)
{
    std::vector<double> g(2);
    slope(x.at(0), x.at(1), g[0], g[1]);
    return g;
}

} // namespace adamopt
