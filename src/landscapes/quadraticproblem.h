// QuadraticProblem: an ill-conditioned quadratic bowl in n coordinates with
// a chosen condition number kappa,
//   f(x) = 1/2 sum for i = 0 .. n-1 of lambda[i] x[i]^2,
//   lambda[i] = kappa^(i / (n - 1)),
// on [-1, 1]^n: its Hessian is diagonal, its eigenvalues spaced
// geometrically from lambda[0] = 1 to lambda[n-1] = kappa, so that kappa is
// its condition number. Its minimum is 0 at the origin.
#ifndef ADAMOPT_QUADRATICPROBLEM_H
#define ADAMOPT_QUADRATICPROBLEM_H

#include "problem.h"

#include <vector>

namespace adamopt {

class QuadraticProblem : public Problem {
public:
    // Dimension n, bounds -1.0 and 1.0 in every coordinate. lambda[0] is 1
    // and lambda[n-1] is kappa exactly; between them lambda[i] =
    // portable::pow(kappa, double(i) / double(n - 1)), the same bits on
    // every machine. n below 2, or a kappa below 1 or not finite, throws
    // std::invalid_argument.
    QuadraticProblem(int n, double kappa);

    // funmin and gradient at a const point or a temporary (Problem's).
    using Problem::funmin;
    using Problem::gradient;

    // Starting from f = 0, f = f + (lambda[i] * (x[i] * x[i])) for i = 0
    // upwards, then f * 0.5.
    // Throws std::out_of_range if x has fewer than n coordinates.
    double funmin(std::vector<double>& x) override;

    // g[i] = lambda[i] * x[i].
    // Throws std::out_of_range if x has fewer than n coordinates.
    std::vector<double> gradient(std::vector<double>& x) override;

    // The eigenvalues lambda, and kappa.
    const std::vector<double>& getEigenvalues() const;
    double getCondition() const;

private:
    std::vector<double> lambda;
};

} // namespace adamopt

#endif
