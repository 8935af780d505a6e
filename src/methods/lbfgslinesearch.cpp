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

double cubicInterpolate(double x1, double f1, double g1, double x2, double f2, double g2)
{
    const bool ordered = x1 <= x2;
    return cubicInterpolate(x1, f1, g1, x2, f2, g2, ordered ? x1 : x2, ordered ? x2 : x1);
}

} // namespace

double LBFGSMethod::strongWolfe(double& length, double f, std::vector<double>& g, double gtd,
                                int& evaluations)
{
    constexpr double c1 = 1e-4;
    constexpr double c2 = 0.9;
    constexpr double tolerance = 1e-9;
    constexpr int maxSearch = 25;
    const double dNorm = largestMagnitude(d);
    const double sufficient = -c2 * gtd;
    // The points of the bracket: step length, value, gradient and slope.
    struct Trial {
        double t;
        double f;
        std::vector<double> g;
        double gtd;
    };
    const auto armijo = [&](double at, double value) { return value > (f + ((c1 * at) * gtd)); };
    Evaluation e = evaluate(x, length, d);
    evaluations = 1;
    Trial now{length, e.value, std::move(e.gradient), 0.0};
    now.gtd = dot(now.g, d);
    Trial previous{0.0, f, g, gtd};
    std::vector<Trial> bracket;
    bool done = false;
    int searched = 0;
    while (searched < maxSearch) {
        if (armijo(now.t, now.f) || (searched > 1 && now.f >= previous.f)) {
            bracket = {previous, now};
            break;
        }
        if (std::fabs(now.gtd) <= sufficient) {
            bracket = {now};
            done = true;
            break;
        }
        if (now.gtd >= 0.0) {
            bracket = {previous, now};
            break;
        }
        const double least = now.t + (0.01 * (now.t - previous.t));
        const double most = now.t * 10.0;
        const double next =
            cubicInterpolate(previous.t, previous.f, previous.gtd, now.t, now.f, now.gtd, least, most);
        previous = now;
        e = evaluate(x, next, d);
        evaluations++;
        now = Trial{next, e.value, std::move(e.gradient), 0.0};
        now.gtd = dot(now.g, d);
        searched++;
    }
    if (searched == maxSearch) {
        // torch keeps no slopes here, and the zoom below does not run.
        bracket = {Trial{0.0, f, g, 0.0}, now};
    }
    // The zoom: the bracket narrowed until a point meets the conditions.
    std::size_t low = bracket.size() == 1 || bracket[0].f <= bracket.back().f ? 0 : 1;
    std::size_t high = 1 - low;
    bool insufficient = false;
    while (!done && searched < maxSearch) {
        if (std::fabs(bracket[1].t - bracket[0].t) * dNorm < tolerance) {
            break;
        }
        double at = cubicInterpolate(bracket[0].t, bracket[0].f, bracket[0].gtd, bracket[1].t, bracket[1].f,
                                     bracket[1].gtd);
        const double top = pythonMax(bracket[0].t, bracket[1].t);
        const double bottom = pythonMin(bracket[0].t, bracket[1].t);
        const double eps = 0.1 * (top - bottom);
        if (pythonMin(top - at, at - bottom) < eps) {
            if (insufficient || at >= top || at <= bottom) {
                at = std::fabs(at - top) < std::fabs(at - bottom) ? top - eps : bottom + eps;
                insufficient = false;
            } else {
                insufficient = true;
            }
        } else {
            insufficient = false;
        }
        e = evaluate(x, at, d);
        evaluations++;
        Trial trial{at, e.value, std::move(e.gradient), 0.0};
        trial.gtd = dot(trial.g, d);
        searched++;
        if (armijo(trial.t, trial.f) || trial.f >= bracket[low].f) {
            bracket[high] = std::move(trial);
            low = bracket[0].f <= bracket[1].f ? 0 : 1;
            high = 1 - low;
        } else {
            if (std::fabs(trial.gtd) <= sufficient) {
                done = true;
            } else if (trial.gtd * (bracket[high].t - bracket[low].t) >= 0.0) {
                bracket[high] = bracket[low];
            }
            bracket[low] = std::move(trial);
        }
    }
    length = bracket[low].t;
    g = std::move(bracket[low].g);
    return bracket[low].f;
}

} // namespace adamopt
