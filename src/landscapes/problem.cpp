#include "problem.h"
#include "detail/exactness.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace adamopt {

Problem::Problem(int n)
    : dimension(n),
      // A negative n converts to a size beyond max_size(): std::length_error.
      leftMargin(static_cast<std::size_t>(n), 0.0),
      rightMargin(static_cast<std::size_t>(n), 0.0)
{
}

int Problem::getDimension() const
{
    return dimension;
}

void Problem::setLeftMargin(std::vector<double>& b)
{
    leftMargin = b;
}

void Problem::setRightMargin(std::vector<double>& b)
{
    rightMargin = b;
}

void Problem::setLeftMargin(const std::vector<double>& b)
{
    leftMargin = b;
}

void Problem::setRightMargin(const std::vector<double>& b)
{
    rightMargin = b;
}

std::vector<double> Problem::getLeftMargin() const
{
    return leftMargin;
}

std::vector<double> Problem::getRightMargin() const
{
    return rightMargin;
}

std::vector<double> Problem::getSample()
{
    const auto n = static_cast<std::size_t>(dimension);
    // Checked before the first draw, so a misuse leaves the generator alone.
    if (leftMargin.size() < n || rightMargin.size() < n) {
        throw std::out_of_range("Problem::getSample: a bound vector is shorter than the dimension");
    }
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; i++) {
        // u in [0, 1] whatever the C library's RAND_MAX; on glibc the divisor
        // is 2147483647.0.
        const double u = static_cast<double>(std::rand()) / static_cast<double>(RAND_MAX);
        // x = (right - left) * u + left
        x[i] = (rightMargin[i] - leftMargin[i]) * u + leftMargin[i];
    }
    return x;
}

double Problem::grms(std::vector<double>& x)
{
    const std::vector<double> g = gradient(x);
    const std::size_t k = x.size();
    if (g.size() < k) {
        throw std::out_of_range("Problem::grms: the gradient has fewer components than the point");
    }
    return rootMeanSquare<double>(g.data(), k, [](double s) { return std::sqrt(s); });
}

double Problem::grms(const std::vector<double>& x)
{
    std::vector<double> copy = x;
    return grms(copy);
}

double Problem::funmin(const std::vector<double>& x)
{
    std::vector<double> copy = x;
    return funmin(copy);
}

std::vector<double> Problem::gradient(const std::vector<double>& x)
{
    std::vector<double> copy = x;
    return gradient(copy);
}

std::vector<CoordinateGroup> Problem::getGroups() const
{
    return {};
}

} // namespace adamopt
