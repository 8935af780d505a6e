#include "rastriginproblem.h"
#include "detail/exactness.h"

#include <cmath>

namespace adamopt {

namespace {

double systemSin(double x)
{
    return std::sin(x);
}

double systemCos(double x)
{
    return std::cos(x);
}

} // namespace

RastriginProblem::RastriginProblem(Maths library)
    : Problem(2),
      maths(library),
      sine(library == Maths::Portable ? portable::sin : systemSin),
      cosine(library == Maths::Portable ? portable::cos : systemCos)
{
    std::vector<double> left{-1.0, -1.0};
    std::vector<double> right{1.0, 1.0};
    setLeftMargin(left);
    setRightMargin(right);
}

double RastriginProblem::funmin(std::vector<double>& x)
{
    return value(x.at(0), x.at(1), cosine);
}

std::vector<double> RastriginProblem::gradient(std::vector<double>& x)
{
    std::vector<double> g(2);
    slope(x.at(0), x.at(1), g[0], g[1], sine);
    return g;
}

} // namespace adamopt
