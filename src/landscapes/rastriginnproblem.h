// RastriginNProblem: Rastrigin's function in n coordinates, as the
// literature states it,
//   f(x) = 10 n + sum for i = 0 .. n-1 of (x[i]^2 - 10 cos(2 pi x[i])),
// on [-5.12, 5.12]^n. Its global minimum is 0 at the origin, among a grid
// of local minima near the integer points. (RastriginProblem, the
// program's landscape, is another function: two coordinates, frequency 18,
// no constant term.)
#ifndef ADAMOPT_RASTRIGINNPROBLEM_H
#define ADAMOPT_RASTRIGINNPROBLEM_H

#include "portablemaths.h"
#include "problem.h"

#include <vector>

namespace adamopt {

class RastriginNProblem : public Problem {
public:
    // Dimension n, bounds -5.12 and 5.12 in every coordinate; sin and cos
    // from the system's maths library or from adamopt::portable. n below 1
    // throws std::invalid_argument.
    explicit RastriginNProblem(int n, Maths maths = Maths::System);

    // funmin and gradient at a const point or a temporary (Problem's).
    using Problem::funmin;
    using Problem::gradient;

    // With w = 2pi (the double nearest it, 0x1.921fb54442d18p+2): starting
    // from f = 10 * n, f = f + ((x[i] * x[i]) - (10 * cos(w * x[i]))) for
    // i = 0 upwards.
    // Throws std::out_of_range if x has fewer than n coordinates.
    double funmin(std::vector<double>& x) override;

    // g[i] = (x[i] + x[i]) + (W * sin(w * x[i])), W = 20pi (the double
    // nearest it, 0x1.f6a7a2955385ep+5, which is also 10 * w rounded).
    // Throws std::out_of_range if x has fewer than n coordinates.
    std::vector<double> gradient(std::vector<double>& x) override;

private:
    double (*sine)(double);
    double (*cosine)(double);
};

} // namespace adamopt

#endif
