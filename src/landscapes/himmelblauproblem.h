// HimmelblauProblem: f(x, y) = (x^2 + y - 11)^2 + (x + y^2 - 7)^2 on [-5, 5]^2.
//
// Four minima of value 0: (3, 2) exactly, and about (-2.805118, 3.131313),
// (-3.779310, -3.283186) and (3.584428, -1.848127); which one a run reaches
// depends on its start and its method.
#ifndef ADAMOPT_HIMMELBLAUPROBLEM_H
#define ADAMOPT_HIMMELBLAUPROBLEM_H

#include "problem.h"

#include <vector>

namespace adamopt {

class HimmelblauProblem : public Problem {
public:
    // Dimension 2, bounds {-5.0, -5.0} and {5.0, 5.0}.
    HimmelblauProblem();

    // funmin and gradient at a const point or a temporary (Problem's).
    using Problem::funmin;
    using Problem::gradient;

    // with p = (a*a + b) - 11, q = (a + b*b) - 7: f = (p * p) + (q * q),
    // with a = x[0], b = x[1].
    // Throws std::out_of_range if x has fewer than two coordinates.
    double funmin(std::vector<double>& x) override;

    // {((4 * a) * p) + (2 * q), (2 * p) + ((4 * b) * q)}.
    // Throws std::out_of_range if x has fewer than two coordinates.
    std::vector<double> gradient(std::vector<double>& x) override;

    // f and its gradient at (a, b) in the number type T (double here, a
    // vector of lanes in the atlas): the formulas above, each once.
    template <typename T>
    static T value(T a, T b)
    {
        const T p = ((a * a) + b) - T(11.0);
        const T q = (a + (b * b)) - T(7.0);
        return (p * p) + (q * q);
    }
    template <typename T>
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    static void slope(T a, T b, T& da, T& db)
    {
        const T p = ((a * a) + b) - T(11.0);
        const T q = (a + (b * b)) - T(7.0);
        da = ((T(4.0) * a) * p) + (T(2.0) * q);
        db = (T(2.0) * p) + ((T(4.0) * b) * q);
    }
};

} // namespace adamopt

#endif
