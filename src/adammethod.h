// AdamMethod: minimises a Problem by the Adam method (adaptive moment
// estimation) with bias-corrected first and second moments.
//
// Solve starts from a random point of the problem's box (or from a given
// one), reports every iteration to its observer, by default the progress line
//     ADAM. ITER=%4d VALUE=%20.10lg
// on standard output, and stops as soon as the root mean square of the
// gradient at the new point is below the tolerance, 0.001 by default (or is
// NaN), after the iteration limit if one is set, or when the observer asks.
// The box only gives the starting point: the iterates are not clamped to it.
//
// Floating-point environment: Solve computes in the default one (round to
// nearest, no flush-to-zero, no denormals-are-zero, no trap), whatever the
// calling thread had set or -ffast-math's start-up code set for the process,
// so its bits do not depend on the caller. The problem's functions and the
// observer run inside it, in that default environment. On every way out,
// returning or throwing, the caller's environment is restored as it was,
// exception flags included (those raised during the run are not passed on).
//
// Threads: methods on different problems share no state. Two of them may run
// Solve(start) at once in different threads, each silent or reporting to its
// own stream or observer. Solve() draws its start from the process-wide
// rand() and must not run in two threads at once.
#ifndef ADAMOPT_ADAMMETHOD_H
#define ADAMOPT_ADAMMETHOD_H

#include "problem.h"

#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

namespace adamopt {

class AdamMethod {
public:
    // Called once per iteration, after the step, with the iteration number
    // (1, 2, ...), the objective value at the new point and that point (by
    // reference, valid during the call). Returning false ends the run after
    // this iteration, without the convergence test.
    using Observer = std::function<bool(int iteration, double value, const std::vector<double>& point)>;

    // Why the latest Solve returned. When several hold at one iteration, the
    // first in this order wins: Observer, Converged or NotANumber (never
    // both), IterationLimit.
    enum class StopReason {
        NotRun,         // no Solve has returned, or the latest one threw
        Converged,      // the RMS gradient fell below the tolerance
        NotANumber,     // the RMS gradient was NaN
        IterationLimit, // the iteration limit was reached
        Observer,       // the observer returned false
    };

    // Borrows p, which must outlive the method; a null p throws
    // std::invalid_argument. Parameters start at their defaults.
    explicit AdamMethod(Problem* p);

    // Each setter stores a value greater than zero and silently ignores any
    // other (zero, negative, NaN). There is no upper limit: a decay of 1 or
    // more is accepted, but the run then ends in NaN.
    void setAlpha(double a);     // step size, default 0.0001
    void setBeta1(double b);     // first-moment decay, default 0.9
    void setBeta2(double b);     // second-moment decay, default 0.99
    void setEpsilon(double e);   // denominator offset, default 0.01
    void setTolerance(double r); // RMS gradient to stop below, default 0.001;
                                 // +inf: stop at the first finite one

    // The parameters' current values.
    double getAlpha() const;
    double getBeta1() const;
    double getBeta2() const;
    double getEpsilon() const;
    double getTolerance() const;

    // At most n iterations per Solve: Solve returns after iteration n even if
    // the gradient is still above the tolerance. A value that is not
    // positive is ignored. There is no limit by default (getIterationLimit()
    // is then 0).
    void setIterationLimit(int n);
    int getIterationLimit() const;

    // Replaces the observer; an empty one (nullptr) makes Solve silent. The
    // default is printingTo(stdout).
    void setObserver(Observer observer);

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // Runs one minimisation with zeroed moments from a new random point,
    // drawn with the problem's getSample(); may be called again.
    // Solve(start) starts from start instead and draws nothing; a start whose
    // size is not the problem's dimension, or that holds a NaN, throws
    // std::invalid_argument before anything is reported or changed.
    // Both throw std::out_of_range if the problem's gradient has fewer
    // components than its dimension (before the step that would read past it
    // and before that iteration is reported), and std::overflow_error if,
    // without an iteration limit, the iteration counter would pass the
    // largest int. An exception from the observer or the problem propagates;
    // a Solve that throws during the run leaves StopReason::NotRun, and the
    // method stays usable.
    void Solve();
    void Solve(const std::vector<double>& start);

    // A copy of the current point: after Solve, the point where it stopped;
    // empty before the first Solve.
    std::vector<double> getBest() const;

    // funmin at getBest() as the latest iteration computed it (the value its
    // progress line shows); NaN before the first iteration.
    double getBestValue() const;

    // How many iterations the latest Solve took; 0 before the first.
    int getIterations() const;

    // Why the latest Solve returned; NotRun before the first.
    StopReason getStopReason() const;

private:
    void run(); // the iteration, from bestx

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
    double tolerance = 0.001;
    int iterationLimit = 0; // 0: none
    int iterations = 0;     // of the latest Solve
    StopReason stopReason = StopReason::NotRun;
    Observer observer = printingTo(stdout);
};

// The reason's name in words: "not run", "converged", "not a number",
// "iteration limit" or "observer".
const char* toString(AdamMethod::StopReason reason);

} // namespace adamopt

#endif
