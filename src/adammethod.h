// AdamMethod: minimises a Problem by the Adam method (adaptive moment
// estimation) with bias-corrected first and second moments.
//
// Solve starts from a random point of the problem's box, prints one progress
// line per iteration to standard output,
//     ADAM. ITER=%4d VALUE=%20.10lg
// and stops as soon as the root mean square of the gradient at the new point
// is below 0.001 (or is NaN), or after the iteration limit if one is set. The
// box only gives the starting point: the iterates are not clamped to it.
#ifndef ADAMOPT_ADAMMETHOD_H
#define ADAMOPT_ADAMMETHOD_H

#include "problem.h"

#include <limits>
#include <vector>

class AdamMethod {
public:
    // Borrows p, which must outlive the method; a null p throws
    // std::invalid_argument. Parameters start at their defaults.
    explicit AdamMethod(Problem* p);

    // Each setter stores a value greater than zero and silently ignores any
    // other (zero, negative, NaN). There is no upper limit: a decay of 1 or
    // more is accepted, but the run then ends in NaN.
    void setAlpha(double a);   // step size, default 0.0001
    void setBeta1(double b);   // first-moment decay, default 0.9
    void setBeta2(double b);   // second-moment decay, default 0.99
    void setEpsilon(double e); // denominator offset, default 0.01

    // The parameters' current values.
    double getAlpha() const;
    double getBeta1() const;
    double getBeta2() const;
    double getEpsilon() const;

    // At most n iterations per Solve: Solve returns after printing the line
    // of iteration n even if the gradient is still above the tolerance. A
    // value that is not positive is ignored. There is no limit by default
    // (getIterationLimit() is then 0).
    void setIterationLimit(int n);
    int getIterationLimit() const;

    // How many iterations (progress lines) the latest Solve took; 0 before
    // the first.
    int getIterations() const;

    // Runs one minimisation from a new random point with zeroed moments; may
    // be called again. Throws std::out_of_range if the problem's gradient has
    // fewer components than its dimension, before the step that would read
    // past it and before that iteration's line is printed; and
    // std::overflow_error if, without an iteration limit, the iteration
    // counter would pass the largest int.
    void Solve();

    // A copy of the current point: after Solve, the point where it stopped;
    // empty before the first Solve.
    std::vector<double> getBest() const;

private:
    Problem* problem;
    std::vector<double> g;    // gradient where the latest iteration began
    std::vector<double> m;    // first-moment estimate
    std::vector<double> v;    // second-moment estimate
    std::vector<double> mhat; // bias-corrected first moment
    std::vector<double> vhat; // bias-corrected second moment
    std::vector<double> bestx;
    double besty = std::numeric_limits<double>::quiet_NaN(); // funmin(bestx); NaN until computed
    double alpha = 0.0001;
    double beta1 = 0.9;
    double beta2 = 0.99;
    double epsilon = 0.01;
    int iterationLimit = 0; // 0: none
    int iterations = 0;     // of the latest Solve
};

#endif
