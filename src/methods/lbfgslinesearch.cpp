// LBFGSMethod's strong-Wolfe line search, torch's _strong_wolfe and its
// cubic interpolation, each operation rounded on its own as Python's float
// arithmetic (and torch's 0-dimensional tensors) round it.
#include "detail/exactness.h"
#include "lbfgsmethod.h"

#include <cmath>
#include <utility>
#include <vector>

namespace adamopt {

namespace {

// Python's max(a, b) and min(a, b): a unless b is greater (smaller).
double pythonMax(double a, double b)
{
    return b > a ? b : a;
}

double pythonMin(double a, double b)
{
    return b < a ? b : a;
}

// torch's _cubic_interpolate: the minimiser of the cubic through (x1, f1)
// and (x2, f2) with slopes g1 and g2, kept within [low, high]; their middle
// where the cubic has none.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
double cubicInterpolate(double x1, double f1, double g1, double x2, double f2, double g2, double low,
                        double high)
{
    const double d1 = (g1 + g2) - ((3.0 * (f1 - f2)) / (x1 - x2));
    const double d2Square = (d1 * d1) - (g1 * g2);
    if (d2Square >= 0.0) {
        const double d2 = std::sqrt(d2Square);
        const double at = x1 <= x2 ? x2 - ((x2 - x1) * (((g2 + d2) - d1) / ((g2 - g1) + (2.0 * d2))))
                                   : x1 - ((x1 - x2) * (((g1 + d2) - d1) / ((g1 - g2) + (2.0 * d2))));
        return pythonMin(pythonMax(at, low), high);
    }
    return (low + high) / 2.0;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
double cubicInterpolate(double x1, double f1, double g1, double x2, double f2, double g2)
{
    const bool ordered = x1 <= x2;
    return cubicInterpolate(x1, f1, g1, x2, f2, g2, ordered ? x1 : x2, ordered ? x2 : x1);
}

// The line search's constants, torch's: the sufficient decrease c1, the
// curvature c2, the bracket's least width and the evaluations it may make.
constexpr double c1 = 1e-4;
constexpr double c2 = 0.9;
constexpr double tolerance = 1e-9;
constexpr int maxSearch = 25;

// A point of the search: its step length, value, gradient and slope along d.
struct Trial {
    double t;
    double f;
    std::vector<double> g;
    double gtd;
};

// The search so far: the bracket (one point where it is done), and the
// evaluations after the first.
struct Search {
    std::vector<Trial> bracket;
    bool done;
    int searched;
};

// Armijo's condition fails at trial: f above f0 + ((c1 * t) * gtd0).
bool tooHigh(const Trial& trial, const Trial& start)
{
    return trial.f > (start.f + ((c1 * trial.t) * start.gtd));
}

// The first phase: a bracket holding a point that meets the conditions,
// or the point itself, from the step length length on.
template <typename Evaluate>
Search bracketing(const Evaluate& evaluateAt, const Trial& start, double length)
{
    const double sufficient = -c2 * start.gtd;
    Trial now = evaluateAt(length);
    Trial previous = start;
    for (int searched = 0; searched < maxSearch; searched++) {
        if (tooHigh(now, start) || (searched > 1 && now.f >= previous.f)) {
            return {{previous, now}, false, searched};
        }
        if (std::fabs(now.gtd) <= sufficient) {
            return {{now}, true, searched};
        }
        if (now.gtd >= 0.0) {
            return {{previous, now}, false, searched};
        }
        const double least = now.t + (0.01 * (now.t - previous.t));
        const double most = now.t * 10.0;
        const double next =
            cubicInterpolate(previous.t, previous.f, previous.gtd, now.t, now.f, now.gtd, least, most);
        previous = now;
        now = evaluateAt(next);
    }
    // torch keeps no slopes here, and the zoom does not run.
    return {{Trial{0.0, start.f, start.g, 0.0}, now}, false, maxSearch};
}

// The next trial's step length in the bracket, moved 0.1 of its width from
// an end it comes too close to (insufficient says whether the latest one did).
double zoomLength(const std::vector<Trial>& bracket, bool& insufficient)
{
    const double at = cubicInterpolate(bracket[0].t, bracket[0].f, bracket[0].gtd, bracket[1].t, bracket[1].f,
                                       bracket[1].gtd);
    const double top = bracket[1].t > bracket[0].t ? bracket[1].t : bracket[0].t;
    const double bottom = bracket[1].t < bracket[0].t ? bracket[1].t : bracket[0].t;
    const double eps = 0.1 * (top - bottom);
    const double nearer = (at - bottom) < (top - at) ? at - bottom : top - at;
    if (!(nearer < eps)) {
        insufficient = false;
        return at;
    }
    if (insufficient || at >= top || at <= bottom) {
        insufficient = false;
        return std::fabs(at - top) < std::fabs(at - bottom) ? top - eps : bottom + eps;
    }
    insufficient = true;
    return at;
}

// The zoom: the bracket narrowed until a point meets the conditions; the
// position of its lowest point.
template <typename Evaluate>
std::size_t zoom(const Evaluate& evaluateAt, Search& search, const Trial& start, double dNorm)
{
    std::vector<Trial>& bracket = search.bracket;
    const double sufficient = -c2 * start.gtd;
    std::size_t low = bracket.size() == 1 || bracket[0].f <= bracket.back().f ? 0 : 1;
    bool insufficient = false;
    while (!search.done && search.searched < maxSearch) {
        if (std::fabs(bracket[1].t - bracket[0].t) * dNorm < tolerance) {
            break;
        }
        Trial trial = evaluateAt(zoomLength(bracket, insufficient));
        search.searched++;
        const std::size_t high = 1 - low;
        if (tooHigh(trial, start) || trial.f >= bracket[low].f) {
            bracket[high] = std::move(trial);
            low = bracket[0].f <= bracket[1].f ? 0 : 1;
            continue;
        }
        if (std::fabs(trial.gtd) <= sufficient) {
            search.done = true;
        } else if (trial.gtd * (bracket[high].t - bracket[low].t) >= 0.0) {
            bracket[high] = bracket[low];
        }
        bracket[low] = std::move(trial);
    }
    return low;
}

} // namespace

double LBFGSMethod::strongWolfe(double& length, double f, std::vector<double>& g, double gtd,
                                int& evaluations)
{
    evaluations = 0;
    const auto evaluateAt = [&](double at) {
        Evaluation e = evaluate(x, at, d);
        evaluations++;
        Trial trial{at, e.value, std::move(e.gradient), 0.0};
        trial.gtd = dot(trial.g, d);
        return trial;
    };
    const Trial start{0.0, f, g, gtd};
    Search search = bracketing(evaluateAt, start, length);
    const std::size_t low = zoom(evaluateAt, search, start, largestMagnitude(d));
    length = search.bracket[low].t;
    g = std::move(search.bracket[low].g);
    return search.bracket[low].f;
}

} // namespace adamopt
