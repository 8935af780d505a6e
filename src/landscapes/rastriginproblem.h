// RastriginProblem: f(x, y) = x^2 + y^2 - cos(18x) - cos(18y) on [-1, 1]^2.
//
// Its global minimum is -2 at the origin; the cosines put many local minima
// inside the square.
#ifndef ADAMOPT_RASTRIGINPROBLEM_H
#define ADAMOPT_RASTRIGINPROBLEM_H

#include "portablemaths.h"
#include "problem.h"

#include <vector>

namespace adamopt {

class RastriginProblem : public Problem {
public:
    // Dimension 2, bounds {-1, -1} and {1, 1}; sin and cos from the system's
    // maths library (the program's) or from adamopt::portable.
    explicit RastriginProblem(Maths library = Maths::System);

    // funmin and gradient at a const point or a temporary (Problem's).
    using Problem::funmin;
    using Problem::gradient;

    // f = ((a*a + b*b) - cos(18a)) - cos(18b), with a = x[0], b = x[1].
    // Throws std::out_of_range if x has fewer than two coordinates.
    double funmin(std::vector<double>& x) override;

    // {(a + a) + sin(18a) * 18, (b + b) + sin(18b) * 18}.
    // Throws std::out_of_range if x has fewer than two coordinates.
    std::vector<double> gradient(std::vector<double>& x) override;

    // The maths library of its sin and cos.
    Maths getMaths() const { return maths; }

    // f and its gradient at (a, b) in the number type T (double here, a
    // vector of lanes in the atlas) with that cosine and sine: the formulas
    // above, each once.
    template <typename T, typename Cosine>
    static T value(T a, T b, Cosine cosine)
    {
        return ((a * a + b * b) - cosine(T(18.0) * a)) - cosine(T(18.0) * b);
    }
    template <typename T, typename Sine>
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    static void slope(T a, T b, T& da, T& db, Sine sine)
    {
        // d/da (a^2 - cos(18a)) = 2a + 18 sin(18a)
        da = (a + a) + sine(T(18.0) * a) * T(18.0);
        db = (b + b) + sine(T(18.0) * b) * T(18.0);
    }

private:
    Maths maths;
    double (*sine)(double);
    double (*cosine)(double);
};

} // namespace adamopt

#endif
