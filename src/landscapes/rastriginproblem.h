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
    explicit RastriginProblem(Maths maths = Maths::System);

    // funmin and gradient at a const point or a temporary (Problem's).
    using Problem::funmin;
    using Problem::gradient;

    // f = ((a*a + b*b) - cos(18a)) - cos(18b), with a = x[0], b = x[1].
    // Throws std::out_of_range if x has fewer than two coordinates.
    double funmin(std::vector<double>& x) override;

    // {(a + a) + sin(18a) * 18, (b + b) + sin(18b) * 18}.
    // Throws std::out_of_range if x has fewer than two coordinates.
    std::vector<double> gradient(std::vector<double>& x) override;

private:
    double (*sine)(double);
    double (*cosine)(double);
};

} // namespace adamopt

#endif
