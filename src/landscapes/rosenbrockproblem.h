// RosenbrockProblem: f(x, y) = (1 - x)^2 + 100(y - x^2)^2 on [-2, 2] x [-1, 3].
//
// A curved, narrow valley with a flat floor: easy to reach, slow to follow.
// Its minimum is 0 at (1, 1).
#ifndef ADAMOPT_ROSENBROCKPROBLEM_H
#define ADAMOPT_ROSENBROCKPROBLEM_H

#include "problem.h"

#include <vector>

namespace adamopt {

class RosenbrockProblem : public Problem {
public:
    // Dimension 2, bounds {-2.0, -1.0} and {2.0, 3.0}.
    RosenbrockProblem();

    // funmin and gradient at a const point or a temporary (Problem's).
    using Problem::funmin;
    using Problem::gradient;

    // with p = 1 - a, q = b - a*a: f = (p * p) + (100 * (q * q)),
    // with a = x[0], b = x[1].
    // Throws std::out_of_range if x has fewer than two coordinates.
    double funmin(std::vector<double>& x) override;

    // {((-2) * p) - ((400 * a) * q), 200 * q}.
    // Throws std::out_of_range if x has fewer than two coordinates.
    std::vector<double> gradient(std::vector<double>& x) override;

    // f and its gradient at (a, b) in the number type T (double here, a
    // vector of lanes in the atlas): the formulas above, each once.
    template <typename T>
    static T value(T a, T b)
    {
        const T p = T(1.0) - a;
        const T q = b - (a * a);
        return (p * p) + (T(100.0) * (q * q));
    }
    template <typename T>
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    static void slope(T a, T b, T& da, T& db)
    {
        const T p = T(1.0) - a;
        const T q = b - (a * a);
        da = (T(-2.0) * p) - ((T(400.0) * a) * q);
        db = T(200.0) * q;
    }
};

} // namespace adamopt

#endif
