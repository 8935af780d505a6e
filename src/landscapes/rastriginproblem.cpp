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

RastriginProblem::RastriginProblem(Maths maths)
    : Problem(2),
      sine(maths == Maths::Portable ? portable::sin : systemSin),
      cosine(maths == Maths::Portable ? portable::cos : systemCos)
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
    return ((a * a + b * b) - cosine(18.0 * a)) - cosine(18.0 * b);
}

std::vector<double> RastriginProblem::gradient(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    // d/da (a^2 - cos(18a)) = 2a + 18 sin(18a)
    return {(a + a) + sine(18.0 * a) * 18.0, (b + b) + sine(18.0 * b) * 18.0};
}

} // namespace adamopt
