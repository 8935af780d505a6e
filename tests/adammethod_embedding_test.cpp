// AdamMethod inside a larger program: where the progress goes, an observer
// that watches and stops the run, a given start, the tolerance, why a run
// stopped, and runs in parallel threads.
#include "special_doubles.h"
#include "stub_problem.h"
#include "text_files.h"
#include <adamopt/adammethod.h>
#include <adamopt/rastriginproblem.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using adamopt::AdamMethod;
using adamopt::RastriginProblem;

namespace {

using Vector = std::vector<double>;
using Reason = AdamMethod::StopReason;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

using special_doubles::infinity;
using special_doubles::nan;

// The fixed run's start, srand(100) and two draws of glibc's rand scaled to
// [-1, 1]: printed by tests/reference/glibc_rand.py's transcription of glibc's
// generator, (2 * (rand() / 2147483647.0)) + -1 for each coordinate.
const Vector fixedStart{-0x1.79a7d47af34fap-2, -0x1.b86f97ab70df2p-2};

TEST(AdamMethodEmbedding, PrintingToAStreamWritesTheFixedRunThereAndNothingToStdout)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    method.setObserver(AdamMethod::printingTo(stream));
    std::srand(100);
    CaptureStdout();
    method.Solve();
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(contents(stream), expectedOutput());
    std::fclose(stream);
    EXPECT_THROW(AdamMethod::printingTo(nullptr), std::invalid_argument);
}

TEST(AdamMethodEmbedding, GivenStartRunsTheFixedRunWithoutDrawing)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    std::srand(7);
    const int firstDraw = std::rand();
    std::srand(7);
    CaptureStdout();
    method.Solve(fixedStart);
    EXPECT_EQ(GetCapturedStdout(), expectedOutput());
    EXPECT_EQ(std::rand(), firstDraw) << "Solve(start) drew from the generator";
    EXPECT_EQ(method.getStopReason(), Reason::Converged);
    EXPECT_EQ(method.getIterations(), 1239);
}

// The observer sees every iteration's number, value and point, exactly where
// the progress line would be printed; an empty one is silence. The last
// point and value are the fixed run's, as tests/reference/adam_reference.py
// --path printed them (-1.7578013002419652 is also its last line's VALUE).
TEST(AdamMethodEmbedding, ObserverSeesEveryIterationAndSilenceChangesNothing)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    std::vector<int> iterations;
    Vector values;
    Vector last;
    method.setObserver([&](int iteration, double value, const Vector& point) {
        iterations.push_back(iteration);
        values.push_back(value);
        last = point;
        return true;
    });
    CaptureStdout();
    method.Solve(fixedStart);
    EXPECT_EQ(GetCapturedStdout(), "");
    ASSERT_EQ(iterations.size(), 1239u);
    for (std::size_t i = 0; i < iterations.size(); i++) {
        ASSERT_EQ(iterations[i], static_cast<int>(i) + 1);
    }
    EXPECT_EQ(last, method.getBest());
    EXPECT_EQ(last, (Vector{-0.34692381467912675, -0.34692797450878332}));
    EXPECT_EQ(values.back(), -1.7578013002419652);
    EXPECT_EQ(method.getBestValue(), values.back());

    AdamMethod silent(&problem);
    silent.setObserver(nullptr);
    CaptureStdout();
    silent.Solve(fixedStart);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(silent.getBest(), last);
    EXPECT_EQ(silent.getBestValue(), values.back());
    EXPECT_EQ(silent.getIterations(), 1239);
}

// A start that is not a point of the problem is refused before anything is
// printed, drawn or changed: the earlier run's point, value, count and reason
// stay.
TEST(AdamMethodEmbedding, BadStartIsRefusedAndChangesNothing)
{
    const Vector badStarts[] = {{},          {0.5},           {0.5, 0.5, 0.5}, {nan, 0.5},
                                {0.5, -nan}, {infinity, 0.5}, {0.5, -infinity}};
    StubProblem problem(2);
    problem.value = 3.0;
    AdamMethod method(&problem);
    method.setObserver(nullptr);
    method.Solve(Vector{0.25, 0.75});
    method.setObserver(AdamMethod::printingTo(stdout));
    for (const Vector& start : badStarts) {
        SCOPED_TRACE(testing::Message() << "start of size " << start.size());
        std::srand(3);
        const int firstDraw = std::rand();
        std::srand(3);
        CaptureStdout();
        EXPECT_THROW(method.Solve(start), std::invalid_argument);
        EXPECT_EQ(GetCapturedStdout(), "");
        EXPECT_EQ(std::rand(), firstDraw);
        EXPECT_EQ(method.getBest(), (Vector{0.25, 0.75}));
        EXPECT_EQ(method.getBestValue(), 3.0);
        EXPECT_EQ(method.getIterations(), 1);
        EXPECT_EQ(method.getStopReason(), Reason::Converged);
    }
}

// How a run ends, on a one-coordinate stub whose gradient has a constant
// slope for slopedCalls calls and is zero after; each iteration calls the
// gradient at its start and once more in the convergence test. The expected
// iteration counts and reasons are worked out by hand from those rules.
struct StopCase {
    const char* name;
    double slope;
    long slopedCalls;   // -1: always sloped
    int limit;          // 0: none
    int observerStops;  // the iteration whose observer call returns false; 0: never
    double tolerance;   // 0: the default
    int iterations;     // expected
    Reason reason;      // expected
    long gradientCalls; // expected
};

const StopCase stopCases[] = {
    {"zero gradient converges at once", 0.0, -1, 0, 0, 0, 1, Reason::Converged, 2},
    {"NaN gradient", nan, -1, 0, 0, 0, 1, Reason::NotANumber, 2},
    {"slope until iteration 3's test", 1.0, 5, 0, 0, 0, 3, Reason::Converged, 6},
    {"limit", 1.0, -1, 4, 0, 0, 4, Reason::IterationLimit, 8},
    {"observer stops, no convergence test", 1.0, -1, 0, 2, 0, 2, Reason::Observer, 3},
    {"observer wins over convergence", 0.0, -1, 0, 1, 0, 1, Reason::Observer, 1},
    {"observer wins over the limit", 1.0, -1, 3, 3, 0, 3, Reason::Observer, 5},
    {"convergence wins over the limit", 1.0, 5, 3, 0, 0, 3, Reason::Converged, 6},
    {"NaN wins over the limit", nan, -1, 1, 0, 0, 1, Reason::NotANumber, 2},
    {"tolerance above the slope", 1.0, -1, 0, 0, 2.0, 1, Reason::Converged, 2},
    {"tolerance equal to the slope continues", 0.25, 3, 0, 0, 0.25, 2, Reason::Converged, 4},
    {"infinite tolerance stops after one", 1e150, -1, 0, 0, infinity, 1, Reason::Converged, 2},
};

TEST(AdamMethodEmbedding, StopReasonFollowsItsPrecedence)
{
    for (const StopCase& c : stopCases) {
        SCOPED_TRACE(c.name);
        StubProblem problem(1);
        problem.slope = c.slope;
        problem.slopedCalls = c.slopedCalls;
        AdamMethod method(&problem);
        EXPECT_EQ(method.getStopReason(), Reason::NotRun);
        EXPECT_TRUE(std::isnan(method.getBestValue()));
        if (c.limit > 0) {
            method.setIterationLimit(c.limit);
        }
        if (c.tolerance > 0) {
            method.setTolerance(c.tolerance);
        }
        int seen = 0;
        method.setObserver([&](int iteration, double, const Vector&) {
            seen = iteration;
            return iteration != c.observerStops;
        });
        method.Solve(Vector{0.5});
        EXPECT_EQ(method.getIterations(), c.iterations);
        EXPECT_EQ(seen, c.iterations);
        EXPECT_EQ(method.getStopReason(), c.reason);
        EXPECT_EQ(problem.getGradientCalls(), c.gradientCalls);
        EXPECT_EQ(method.getBestValue(), 0.0) << "the stub's funmin";
    }
}

// A NaN value is never a convergence: whatever its gradient, the run ends
// NotANumber after its line, unless the observer stopped it first; an
// infinite value is a number and converges where the gradient is flat. The
// stub's gradient is a constant slope (0: flat), tested twice an iteration.
// A limit of 5 keeps a run that missed the rule from looping for ever.
struct ValueCase {
    const char* name;
    double value;
    double slope;
    int limit;
    int observerStops; // 0: never
    const char* line;  // the first line, as printf's %20.10lg writes the value
    Reason reason;     // expected, after one iteration
};

const ValueCase valueCases[] = {
    {"NaN value, flat", nan, 0.0, 5, 0, "ADAM. ITER=   1 VALUE=                 nan\n", Reason::NotANumber},
    {"-NaN value, flat", -nan, 0.0, 5, 0, "ADAM. ITER=   1 VALUE=                -nan\n", Reason::NotANumber},
    {"NaN value, steep", nan, 1.0, 5, 0, "ADAM. ITER=   1 VALUE=                 nan\n", Reason::NotANumber},
    {"NaN wins over the limit", nan, 1.0, 1, 0, "ADAM. ITER=   1 VALUE=                 nan\n",
     Reason::NotANumber},
    {"the observer wins over NaN", nan, 0.0, 5, 1, "ADAM. ITER=   1 VALUE=                 nan\n",
     Reason::Observer},
    {"infinite value, flat", infinity, 0.0, 5, 0, "ADAM. ITER=   1 VALUE=                 inf\n",
     Reason::Converged},
    {"-infinite value, flat", -infinity, 0.0, 5, 0, "ADAM. ITER=   1 VALUE=                -inf\n",
     Reason::Converged},
};

TEST(AdamMethodEmbedding, NaNValueNeverConverges)
{
    for (const ValueCase& c : valueCases) {
        SCOPED_TRACE(c.name);
        StubProblem problem(2);
        problem.value = c.value;
        problem.slope = c.slope;
        AdamMethod method(&problem);
        method.setIterationLimit(c.limit);
        const auto print = AdamMethod::printingTo(stdout);
        method.setObserver([&](int iteration, double value, const Vector& point) {
            print(iteration, value, point);
            return iteration != c.observerStops;
        });
        CaptureStdout();
        method.Solve(Vector{0.5, 0.5});
        EXPECT_EQ(GetCapturedStdout(), c.line);
        EXPECT_EQ(method.getIterations(), 1);
        EXPECT_EQ(method.getStopReason(), c.reason);
        EXPECT_EQ(std::isnan(method.getBestValue()), std::isnan(c.value));
    }
}

// An exception from the observer leaves the method usable: its reason says no
// run finished, and the next Solve is the run a fresh method makes.
TEST(AdamMethodEmbedding, ObserverThatThrowsPropagatesAndTheMethodStaysUsable)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    method.setObserver([](int iteration, double, const Vector&) -> bool {
        if (iteration == 5) {
            throw std::runtime_error("observer gives up");
        }
        return true;
    });
    EXPECT_THROW(method.Solve(fixedStart), std::runtime_error);
    EXPECT_EQ(method.getStopReason(), Reason::NotRun);
    EXPECT_EQ(method.getIterations(), 5);

    method.setObserver(nullptr);
    method.Solve(fixedStart);
    AdamMethod fresh(&problem);
    fresh.setObserver(nullptr);
    fresh.Solve(fixedStart);
    EXPECT_EQ(method.getBest(), fresh.getBest());
    EXPECT_EQ(method.getIterations(), fresh.getIterations());
    EXPECT_EQ(method.getStopReason(), Reason::Converged);
}

// What one run leaves: its values and final state, to compare bit for bit.
struct RunOutcome {
    Vector values;
    Vector best;
    int iterations = 0;
    Reason reason = Reason::NotRun;
};

RunOutcome solveSilently(const Vector& start, double alpha)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    method.setAlpha(alpha);
    method.setIterationLimit(100000);
    RunOutcome outcome;
    method.setObserver([&](int, double value, const Vector&) {
        outcome.values.push_back(value);
        return true;
    });
    method.Solve(start);
    outcome.best = method.getBest();
    outcome.iterations = method.getIterations();
    outcome.reason = method.getStopReason();
    return outcome;
}

// Methods on different problems share no state: runs in parallel threads are
// bit for bit the runs made one after the other.
TEST(AdamMethodEmbedding, ParallelRunsEqualTheirSequentialRuns)
{
    constexpr int runs = 12;
    RastriginProblem sampler;
    std::srand(2026);
    std::vector<Vector> starts;
    for (int i = 0; i < runs; i++) {
        starts.push_back(sampler.getSample());
    }
    const auto alphaOf = [](int i) { return i % 2 == 0 ? 0.0001 : 0.01; };

    std::vector<RunOutcome> sequential;
    for (int i = 0; i < runs; i++) {
        sequential.push_back(solveSilently(starts[i], alphaOf(i)));
    }
    std::vector<RunOutcome> parallel(runs);
    std::vector<std::thread> threads;
    for (int i = 0; i < runs; i++) {
        threads.emplace_back([&, i] { parallel[i] = solveSilently(starts[i], alphaOf(i)); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < runs; i++) {
        SCOPED_TRACE(testing::Message() << "run " << i);
        EXPECT_EQ(parallel[i].reason, Reason::Converged);
        EXPECT_EQ(parallel[i].iterations, sequential[i].iterations);
        EXPECT_EQ(parallel[i].values, sequential[i].values);
        EXPECT_EQ(parallel[i].best, sequential[i].best);
    }
}

} // namespace
