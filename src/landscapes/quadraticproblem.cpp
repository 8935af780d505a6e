#include "quadraticproblem.h"
#include "detail/exactness.h"
#include "portablemaths.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace adamopt {

namespace {

int quadraticDimension(int n)
{
    if (n < 2) {
        throw std::invalid_argument("QuadraticProblem: the dimension must be 2 or more");
    }
    return n;
}

} // namespace

// A dimension and a condition number: an int and a double, the order the
// header's and the classes' of its kind (n first).
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
QuadraticProblem::QuadraticProblem(int n, double kappa) : Problem(quadraticDimension(n))
{
    if (!(kappa >= 1.0 && std::isfinite(kappa))) {
        throw std::invalid_argument("QuadraticProblem: the condition number must be finite and 1 or more");
    }
    const auto size = static_cast<std::size_t>(n);
    lambda.resize(size);
    for (std::size_t i = 0; i < size; i++) {
        lambda[i] = i == 0 ? 1.0
                    : i + 1 == size
                        ? kappa
                        : portable::pow(kappa, static_cast<double>(i) / static_cast<double>(size - 1));
    }
    std::vector<double> left(size, -1.0);
    std::vector<double> right(size, 1.0);
    setLeftMargin(left);
    setRightMargin(right);
}

double QuadraticProblem::funmin(std::vector<double>& x)
{
    double f = 0.0;
    for (std::size_t i = 0; i < lambda.size(); i++) {
        const double a = x.at(i);
        f = f + (lambda[i] * (a * a));
    }
    return f * 0.5;
}

std::vector<double> QuadraticProblem::gradient(std::vector<double>& x)
{
    std::vector<double> g(lambda.size(), 0.0);
    for (std::size_t i = 0; i < lambda.size(); i++) {
        g[i] = lambda[i] * x.at(i);
    }
    return g;
}

const std::vector<double>& QuadraticProblem::getEigenvalues() const
{
    return lambda;
}

double QuadraticProblem::getCondition() const
{
    return lambda.back();
}

} // namespace adamopt
