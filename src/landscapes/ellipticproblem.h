// EllipticProblem: f(x, y) = 0.1x^2 + 2y^2 on [-5, 5]^2.
//
// An ill-conditioned bowl, twenty times steeper across than along: plain
// gradient descent zig-zags across the valley. Its minimum is 0 at the origin.
#ifndef ADAMOPT_ELLIPTICPROBLEM_H
#define ADAMOPT_ELLIPTICPROBLEM_H

#include "problem.h"

#include <vector>

namespace adamopt {

class EllipticProblem : public Problem {
public:
    // Dimension 2, bounds {-5.0, -5.0} and {5.0, 5.0}.
    EllipticProblem();

    // funmin and gradient at a const point or a temporary (Problem's).
    using Problem::funmin;
    using Problem::gradient;

    // f = (0.1 * (a * a)) + (2.0 * (b * b)), with a = x[0], b = x[1].
    // Throws std::out_of_range if x has fewer than two coordinates.
    double funmin(std::vector<double>& x) override;

    // {0.2 * a, 4.0 * b}.
    // Throws std::out_of_range if x has fewer than two coordinates.
    std::vector<double> gradient(std::vector<double>& x) override;

    // f and its gradient at (a, b) in the number type T (double here, a
    // vector of lanes in the atlas): the formulas above, each once.
    template <typename T>
    static T value(T a, T b)
    {
        return (T(0.1) * (a * a)) + (T(2.0) * (b * b));
    }
    template <typename T>
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    static void slope(T a, T b, T& da, T& db)
    {
        da = T(0.2) * a;
        db = T(4.0) * b;
    }
};

} // namespace adamopt

#endif
