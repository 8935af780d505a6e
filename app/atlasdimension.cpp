// The box-counting dimension of an atlas's boundary (app/atlas.h).
#include "atlas.h"

#include <adamopt/portablemaths.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace adamopt::app {

namespace {

// The boundary between outcomes: 1 where a pixel's left, right, upper or
// lower neighbour has another outcome.
std::vector<char> boundaryOf(const std::vector<AtlasPixel>& pixels, MapSize size)
{
    const auto outcome = [&pixels, size](int i, int j) {
        return pixels[static_cast<std::size_t>(j) * size.width + i].outcome;
    };
    std::vector<char> boundary(pixels.size(), 0);
    for (int j = 0; j < size.height; j++) {
        for (int i = 0; i < size.width; i++) {
            const Outcome here = outcome(i, j);
            const bool edge =
                (i > 0 && outcome(i - 1, j) != here) || (i + 1 < size.width && outcome(i + 1, j) != here) ||
                (j > 0 && outcome(i, j - 1) != here) || (j + 1 < size.height && outcome(i, j + 1) != here);
            boundary[static_cast<std::size_t>(j) * size.width + i] = edge ? 1 : 0;
        }
    }
    return boundary;
}

// How many boxes of s×s pixels (those at the right and top edges cut short)
// hold a boundary pixel.
long boxesMet(const std::vector<char>& boundary, MapSize size, int s)
{
    long count = 0;
    for (int bj = 0; bj < size.height; bj += s) {
        for (int bi = 0; bi < size.width; bi += s) {
            bool met = false;
            for (int j = bj; j < std::min(bj + s, size.height) && !met; j++) {
                const auto row = boundary.begin() + static_cast<std::ptrdiff_t>(j) * size.width;
                met = std::find(row + bi, row + std::min(bi + s, size.width), 1) !=
                      row + std::min(bi + s, size.width);
            }
            count += met ? 1 : 0;
        }
    }
    return count;
}

// The least-squares slope of y against x, and the root mean square of the
// residuals.
std::pair<double, double> fitLine(const std::vector<double>& x, const std::vector<double>& y)
{
    const auto n = static_cast<double>(x.size());
    double meanX = 0.0;
    double meanY = 0.0;
    for (std::size_t k = 0; k < x.size(); k++) {
        meanX += x[k] / n;
        meanY += y[k] / n;
    }
    double sxy = 0.0;
    double sxx = 0.0;
    for (std::size_t k = 0; k < x.size(); k++) {
        sxy += (x[k] - meanX) * (y[k] - meanY);
        sxx += (x[k] - meanX) * (x[k] - meanX);
    }
    const double slope = sxy / sxx;
    double squares = 0.0;
    for (std::size_t k = 0; k < x.size(); k++) {
        const double miss = y[k] - (meanY + slope * (x[k] - meanX));
        squares += miss * miss;
    }
    return {slope, std::sqrt(squares / n)};
}

} // namespace

BoxDimension boxDimension(const std::vector<AtlasPixel>& pixels, MapSize size)
{
    BoxDimension result;
    const std::vector<char> boundary = boundaryOf(pixels, size);
    result.boundary = static_cast<long>(std::count(boundary.begin(), boundary.end(), 1));
    std::vector<double> logInverse;
    std::vector<double> logCount;
    for (int s = 2; s <= std::min(size.width, size.height) / 8; s *= 2) {
        const long count = boxesMet(boundary, size, s);
        if (count > 0) {
            logInverse.push_back(-portable::log(s));
            logCount.push_back(portable::log(static_cast<double>(count)));
            result.smallest = result.smallest == 0 ? s : result.smallest;
            result.largest = s;
        }
    }
    result.sizes = static_cast<int>(logInverse.size());
    if (result.sizes >= 2) {
        std::tie(result.dimension, result.residual) = fitLine(logInverse, logCount);
        result.measured = true;
    }
    return result;
}

} // namespace adamopt::app
