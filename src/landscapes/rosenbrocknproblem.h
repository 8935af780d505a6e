// RosenbrockNProblem: Rosenbrock's function chained over n coordinates,
//   f(x) = sum for i = 0 .. n-2 of (1 - x[i])^2 + 100 (x[i+1] - x[i]^2)^2,
// on [-2, 2]^n. Its minimum is 0 at (1, 1, ..., 1) (for 4 <= n <= 7 there is
// also a local minimum near x[0] = -1). With n = 2 it is RosenbrockProblem's
// f and gradient bit for bit (on another box).
#ifndef ADAMOPT_ROSENBROCKNPROBLEM_H
#define ADAMOPT_ROSENBROCKNPROBLEM_H

#include "problem.h"

#include <vector>

namespace adamopt {

class RosenbrockNProblem : public Problem {
public:
    // Dimension n, bounds -2.0 and 2.0 in every coordinate; n below 2
    // throws std::invalid_argument.
    explicit RosenbrockNProblem(int n);

    // funmin and gradient at a const point or a temporary (Problem's).
    using Problem::funmin;
    using Problem::gradient;

    // With p[i] = 1 - x[i] and q[i] = x[i+1] - (x[i] * x[i]), the terms
    // (p[i] * p[i]) + (100 * (q[i] * q[i])) summed from i = 0 upwards,
    // starting from the first term.
    // Throws std::out_of_range if x has fewer than n coordinates.
    double funmin(std::vector<double>& x) override;

    // g[i] = (((-2) * p[i]) - ((400 * x[i]) * q[i])) + (200 * q[i-1]), where
    // the first bracket is there for i < n-1 only and the second for i > 0
    // only (g[0] and g[n-1] hold one of them, as RosenbrockProblem's do).
    // Throws std::out_of_range if x has fewer than n coordinates.
    std::vector<double> gradient(std::vector<double>& x) override;
};

} // namespace adamopt

#endif
