#include "rosenbrocknproblem.h"
#include "detail/exactness.h"

#include <cstddef>
#include <stdexcept>

namespace adamopt {

namespace {

int chainedDimension(int n)
{
    if (n < 2) {
        throw std::invalid_argument("RosenbrockNProblem: the dimension must be 2 or more");
    }
    return n;
}

} // namespace

RosenbrockNProblem::RosenbrockNProblem(int n) : Problem(chainedDimension(n))
{
    std::vector<double> left(static_cast<std::size_t>(n), -2.0);
    std::vector<double> right(static_cast<std::size_t>(n), 2.0);
    setLeftMargin(left);
    setRightMargin(right);
}

double RosenbrockNProblem::funmin(std::vector<double>& x)
{
    const auto n = static_cast<std::size_t>(getDimension());
    double f = 0.0;
    for (std::size_t i = 0; i + 1 < n; i++) {
        const double a = x.at(i);
        const double p = 1.0 - a;
        const double q = x.at(i + 1) - (a * a);
        const double term = (p * p) + (100.0 * (q * q));
        f = i == 0 ? term : f + term;
    }
    return f;
}

std::vector<double> RosenbrockNProblem::gradient(std::vector<double>& x)
{
    const auto n = static_cast<std::size_t>(getDimension());
    std::vector<double> g(n, 0.0);
    for (std::size_t i = 0; i < n; i++) {
        const double a = x.at(i);
        if (i + 1 < n) {
            const double p = 1.0 - a;
            const double q = x.at(i + 1) - (a * a);
            g[i] = ((-2.0) * p) - ((400.0 * a) * q);
        }
        if (i > 0) {
            const double previous = x.at(i - 1);
            const double q = a - (previous * previous);
            g[i] = i + 1 < n ? g[i] + (200.0 * q) : 200.0 * q;
        }
    }
    return g;
}

} // namespace adamopt
