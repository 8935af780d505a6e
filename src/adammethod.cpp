/*
 * Holds the iteration behind both Solve overloads: each puts its start in bestx under a default
 * floating-point environment and hands over to run. One pass of run takes the gradient, updates
 * the moments, moves the point, computes the value, calls the observer and then tests for
 * stopping, in that order. Moments and results are reset for each run, while the parameters, the
 * iteration limit and the observer persist between runs.
 */
#include "adammethod.h"
#include "exactness.h"
#include "floatingpointenvironment.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace adamopt {

AdamMethod::AdamMethod(Problem* p) : problem(p)
{
    if (problem == nullptr) {
        throw std::invalid_argument("AdamMethod: the problem pointer is null");
    }
    const auto n = static_cast<std::size_t>(problem->getDimension());
    g.resize(n, 0.0);
    m.resize(n, 0.0);
    v.resize(n, 0.0);
    mhat.resize(n, 0.0);
    vhat.resize(n, 0.0);
}

namespace {

// The setters' one rule: store a value greater than zero, ignore any other
// (zero, negative or NaN) without a report.
void storeIfPositive(double& parameter, double value)
{
    if (value > 0) {
        parameter = value;
    }
}

} // namespace

void AdamMethod::setAlpha(double a)
{
    storeIfPositive(alpha, a);
}

void AdamMethod::setBeta1(double b)
{
    storeIfPositive(beta1, b);
}

void AdamMethod::setBeta2(double b)
{
    storeIfPositive(beta2, b);
}

void AdamMethod::setEpsilon(double e)
{
    storeIfPositive(epsilon, e);
}

void AdamMethod::setTolerance(double r)
{
    storeIfPositive(tolerance, r);
}

double AdamMethod::getAlpha() const
{
    return alpha;
}

double AdamMethod::getBeta1() const
{
    return beta1;
}

double AdamMethod::getBeta2() const
{
    return beta2;
}

double AdamMethod::getEpsilon() const
{
    return epsilon;
}

double AdamMethod::getTolerance() const
{
    return tolerance;
}

void AdamMethod::setIterationLimit(int n)
{
    // Zero stands for no limit and is ignored here, so a limit once set can be replaced but not
    // removed by this call.
    if (n > 0) {
        iterationLimit = n;
    }
}

int AdamMethod::getIterationLimit() const
{
    return iterationLimit;
}

void AdamMethod::setObserver(Observer o)
{
    observer = std::move(o);
}

AdamMethod::Observer AdamMethod::printingTo(std::FILE* stream)
{
    if (stream == nullptr) {
        throw std::invalid_argument("AdamMethod::printingTo: the stream is null");
    }
    // The lambda keeps only the pointer, so the stream must stay open for as long as the observer
    // may be called.
    return [stream](int iteration, double value, const std::vector<double>& /*point*/) {
        std::fprintf(stream, "ADAM. ITER=%4d VALUE=%20.10lg\n", iteration, value);
        return true;
    };
}

void AdamMethod::Solve()
{
    // Constructed before the sample is drawn, so the random start is also computed in the default
    // environment.
    const DefaultFloatingPointEnvironment environment;
    bestx = problem->getSample();
    run();
}

void AdamMethod::Solve(const std::vector<double>& start)
{
    // Both checks come before bestx is touched, so a rejected start leaves the previous run's
    // results readable.
    if (start.size() != static_cast<std::size_t>(problem->getDimension())) {
        throw std::invalid_argument("AdamMethod::Solve: the start's size is not the problem's dimension");
    }
    for (const double xi : start) {
        if (std::isnan(xi)) {
            throw std::invalid_argument("AdamMethod::Solve: the start holds a NaN");
        }
    }
    const DefaultFloatingPointEnvironment environment;
    bestx = start;
    run();
}

void AdamMethod::run()
{
    const int n = problem->getDimension();
    const auto size = static_cast<std::size_t>(n);
    // Zeroed moments, sized to the problem as it is now (a problem may have
    // been assigned another dimension since this method was built).
    m.assign(size, 0.0);
    v.assign(size, 0.0);
    // These two need no zeroing: the loop writes each element before reading it.
    mhat.resize(size);
    vhat.resize(size);
    // Cleared up front, so a run that throws in its first gradient does not leave the previous
    // run's value behind.
    besty = std::numeric_limits<double>::quiet_NaN();
    iterations = 0;
    // Stays so if anything below throws.
    stopReason = StopReason::NotRun;

    int iter = 0;
    for (;;) {
        g = problem->gradient(bestx);
        // Checked on every pass because the problem supplies a new vector each time and the loop
        // below indexes without bounds checks. A longer gradient is accepted and its extra
        // components ignored.
        if (g.size() < size || bestx.size() < size) {
            throw std::out_of_range("AdamMethod::Solve: the gradient or point is shorter than the dimension");
        }
        // Tested before the increment, since overflowing a signed int is undefined behaviour.
        if (iter == std::numeric_limits<int>::max()) {
            throw std::overflow_error("AdamMethod::Solve: the iteration counter overflows");
        }
        iter = iter + 1;
        iterations = iter;
        const auto t = static_cast<double>(iter);
        // The bias corrections depend on t alone, so each is computed once
        // per iteration and applied to every coordinate.
        const double firstCorrection = 1.0 / (1.0 - std::pow(beta1, t));
        // Undoes the pull towards zero of moments that start at 0. With beta2 0.99, the first v is
        // 0.01 g² and the factor is 100, giving back g²; at t = 2 the factor is about 50.25.
        const double secondCorrection = 1.0 / (1.0 - std::pow(beta2, t));
        for (std::size_t i = 0; i < size; i++) {
            m[i] = ((1.0 - beta1) * g[i]) + (beta1 * m[i]);
            v[i] = (((1.0 - beta2) * g[i]) * g[i]) + (beta2 * v[i]);
            mhat[i] = firstCorrection * m[i];
            vhat[i] = secondCorrection * v[i];
            // Epsilon is added outside the root and keeps the denominator above zero when vhat is
            // 0. With the default parameters and a first gradient of 2, mhat is 2 and vhat is 4,
            // so the point moves by 0.0001 * 2 / 2.01, about 0.0000995.
            bestx[i] = bestx[i] - (alpha * mhat[i]) / (std::sqrt(vhat[i]) + epsilon);
        }
        // Both bestx and besty follow the latest iterate, even if an earlier one had a lower
        // value.
        besty = problem->funmin(bestx);
        if (observer && !observer(iter, besty, bestx)) {
            stopReason = StopReason::Observer;
            return;
        }
        // A NaN is never less than the tolerance; it ends the run on its own
        // test rather than letting it loop for ever.
        const double rms = problem->grms(bestx);
        // The test looks at the point after the move, whereas g still holds the gradient from
        // before it. The comparison is strict, so an rms equal to the tolerance continues.
        if (rms < tolerance) {
            stopReason = StopReason::Converged;
            return;
        }
        if (std::isnan(rms)) {
            stopReason = StopReason::NotANumber;
            return;
        }
        // Equality is enough because iter rises by one from 1, and an unset limit of 0 never
        // matches.
        if (iter == iterationLimit) {
            stopReason = StopReason::IterationLimit;
            return;
        }
    }
}

std::vector<double> AdamMethod::getBest() const
{
    return bestx;
}

double AdamMethod::getBestValue() const
{
    return besty;
}

int AdamMethod::getIterations() const
{
    return iterations;
}

AdamMethod::StopReason AdamMethod::getStopReason() const
{
    return stopReason;
}

const char* toString(AdamMethod::StopReason reason)
{
    switch (reason) {
    case AdamMethod::StopReason::Converged:
        return "converged";
    case AdamMethod::StopReason::NotANumber:
        return "not a number";
    case AdamMethod::StopReason::IterationLimit:
        return "iteration limit";
    case AdamMethod::StopReason::Observer:
        return "observer";
    case AdamMethod::StopReason::NotRun:
        // Leaves the switch for the shared return below, which also gives a value outside the
        // enumeration a valid string.
        break;
    }
    return "not run";
}

} // namespace adamopt
