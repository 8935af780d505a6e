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

// A step length as torch's line search holds it: a Python float, or a
// 0-dimensional tensor (an interpolation's result, or what follows from
// one). The two round alike but for a number divided by a tensor, which
// torch computes as the tensor's reciprocal times the number.
struct Length {
    double value;
    bool tensor;
};

// Python's max(a, b) and min(a, b): a unless b is greater (smaller).
Length pythonMax(Length a, Length b)
{
    return b.value > a.value ? b : a;
}

Length pythonMin(Length a, Length b)
{
    return b.value < a.value ? b : a;
}

// torch's _cubic_interpolate: the minimiser of the cubic through (x1, f1)
// and (x2, f2) with slopes g1 and g2 (tensors), kept within [low, high];
// their middle where the cubic has none. 3 * (f1 - f2), a float, divided by
// x1 - x2 is the reciprocal's product where either x is a tensor.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
Length cubicInterpolate(Length x1, double f1, double g1, Length x2, double f2, double g2, Length low,
                        Length high)
{
    const double rise = 3.0 * (f1 - f2);
    const double run = x1.value - x2.value;
    const double slope = x1.tensor || x2.tensor ? (1.0 / run) * rise : rise / run;
    const double d1 = (g1 + g2) - slope;
    const double d2Square = (d1 * d1) - (g1 * g2);
    if (d2Square >= 0.0) {
        const double d2 = std::sqrt(d2Square);
        const double a = x1.value;
        const double b = x2.value;
        const double at = a <= b ? b - ((b - a) * (((g2 + d2) - d1) / ((g2 - g1) + (2.0 * d2))))
                                 : a - ((a - b) * (((g1 + d2) - d1) / ((g1 - g2) + (2.0 * d2))));
        return pythonMin(pythonMax(Length{at, true}, low), high);
    }
    return {(low.value + high.value) / 2.0, low.tensor || high.tensor};
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
Length cubicInterpolate(Length x1, double f1, double g1, Length x2, double f2, double g2)
{
    const bool ordered = x1.value <= x2.value;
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
    Length t;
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
    return trial.f > (start.f + ((c1 * trial.t.value) * start.gtd));
}

// The first phase: a bracket holding a point that meets the conditions,
// or the point itself, from the step length length on.
template <typename Evaluate>
Search bracketing(const Evaluate& evaluateAt, const Trial& start, Length length)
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
        const Length least{now.t.value + (0.01 * (now.t.value - previous.t.value)),
                           now.t.tensor || previous.t.tensor};
        const Length most{now.t.value * 10.0, now.t.tensor};
        const Length next =
            cubicInterpolate(previous.t, previous.f, previous.gtd, now.t, now.f, now.gtd, least, most);
        previous = now;
        now = evaluateAt(next);
    }
    // torch keeps no slopes here, and the zoom does not run.
    return {{Trial{{0.0, false}, start.f, start.g, 0.0}, now}, false, maxSearch};
}

// The next trial's step length in the bracket, moved 0.1 of its width from
// an end it comes too close to (insufficient says whether the latest one did).
Length zoomLength(const std::vector<Trial>& bracket, bool& insufficient)
{
    const Length at = cubicInterpolate(bracket[0].t, bracket[0].f, bracket[0].gtd, bracket[1].t, bracket[1].f,
                                       bracket[1].gtd);
    const Length top = pythonMax(bracket[0].t, bracket[1].t);
    const Length bottom = pythonMin(bracket[0].t, bracket[1].t);
    const Length eps{0.1 * (top.value - bottom.value), top.tensor || bottom.tensor};
    const double above = top.value - at.value;
    const double below = at.value - bottom.value;
    const double nearer = below < above ? below : above;
    if (!(nearer < eps.value)) {
        insufficient = false;
        return at;
    }
    if (insufficient || at.value >= top.value || at.value <= bottom.value) {
        insufficient = false;
        return std::fabs(at.value - top.value) < std::fabs(at.value - bottom.value)
                   ? Length{top.value - eps.value, top.tensor || eps.tensor}
                   : Length{bottom.value + eps.value, bottom.tensor || eps.tensor};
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
        if (std::fabs(bracket[1].t.value - bracket[0].t.value) * dNorm < tolerance) {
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
        } else if (trial.gtd * (bracket[high].t.value - bracket[low].t.value) >= 0.0) {
            bracket[high] = bracket[low];
        }
        bracket[low] = std::move(trial);
    }
    return low;
}

} // namespace

double LBFGSMethod::strongWolfe(double& length, bool tensor, double f, std::vector<double>& g, double gtd,
                                int& evaluations)
{
    evaluations = 0;
    const auto evaluateAt = [&](Length at) {
        Evaluation e = evaluate(x, at.value, d);
        evaluations++;
        Trial trial{at, e.value, std::move(e.gradient), 0.0};
        trial.gtd = dot(trial.g, d);
        return trial;
    };
    const Trial start{{0.0, false}, f, g, gtd};
    Search search = bracketing(evaluateAt, start, Length{length, tensor});
    const std::size_t low = zoom(evaluateAt, search, start, largestMagnitude(d));
    length = search.bracket[low].t.value;
    g = std::move(search.bracket[low].g);
    return search.bracket[low].f;
}

} // namespace adamopt
