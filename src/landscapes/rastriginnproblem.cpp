#include "rastriginnproblem.h"
#include "detail/exactness.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace adamopt {

namespace {

constexpr double twoPi = 0x1.921fb54442d18p+2;
constexpr double twentyPi = 0x1.f6a7a2955385ep+5;

double systemSine(double x)
{
    return std::sin(x);
}

double systemCosine(double x)
{
    return std::cos(x);
}

int atLeastOne(int n)
{
    if (n < 1) {
        throw std::invalid_argument("RastriginNProblem: the dimension must be 1 or more");
    }
    return n;
}

} // namespace

RastriginNProblem::RastriginNProblem(int n, Maths maths)
    : Problem(atLeastOne(n)),
      sine(maths == Maths::Portable ? portable::sin : systemSine),
      cosine(maths == Maths::Portable ? portable::cos : systemCosine)
{
    std::vector<double> left(static_cast<std::size_t>(n), -5.12);
    std::vector<double> right(static_cast<std::size_t>(n), 5.12);
    setLeftMargin(left);
    setRightMargin(right);
}

double RastriginNProblem::funmin(std::vector<double>& x)
{
    const auto n = static_cast<std::size_t>(getDimension());
    double f = 10.0 * static_cast<double>(n);
    for (std::size_t i = 0; i < n; i++) {
        const double a = x.at(i);
        f = f + ((a * a) - (10.0 * cosine(twoPi * a)));
    }
    return f;
}

std::vector<double> RastriginNProblem::gradient(std::vector<double>& x)
{
    const auto n = static_cast<std::size_t>(getDimension());
    std::vector<double> g(n, 0.0);
    for (std::size_t i = 0; i < n; i++) {
        const double a = x.at(i);
        // d/da (a^2 - 10 cos(2 pi a)) = 2a + 20 pi sin(2 pi a)
        g[i] = (a + a) + (twentyPi * sine(twoPi * a));
    }
    return g;
}

} // namespace adamopt
