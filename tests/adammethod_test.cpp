#include "special_doubles.h"
#include "stub_problem.h"
#include <adamopt/adammethod.h>
#include <adamopt/rastriginproblem.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using adamopt::AdamMethod;
using adamopt::RastriginProblem;

namespace {

using Vector = std::vector<double>;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

using special_doubles::infinity;
using special_doubles::nan;

// Runs Solve and returns what it printed. Without a limit of the test's own,
// a guard of 100000 iterations keeps a fault that makes Solve loop from
// filling the capture file: the test then fails on the output instead.
std::string solvePrinting(AdamMethod& method)
{
    if (method.getIterationLimit() == 0) {
        method.setIterationLimit(100000);
    }
    CaptureStdout();
    method.Solve();
    return GetCapturedStdout();
}

int countLines(const std::string& text)
{
    int lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

TEST(AdamMethod, StartsWithItsDefaultParameters)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    EXPECT_EQ(method.getAlpha(), 0.0001);
    EXPECT_EQ(method.getBeta1(), 0.9);
    EXPECT_EQ(method.getBeta2(), 0.99);
    EXPECT_EQ(method.getEpsilon(), 0.01);
    EXPECT_EQ(method.getTolerance(), 0.001);
    EXPECT_EQ(method.getIterationLimit(), 0) << "no iteration limit";
    EXPECT_EQ(method.getIterations(), 0);
    EXPECT_TRUE(method.getBest().empty());
}

TEST(AdamMethod, NullProblemIsRejected)
{
    EXPECT_THROW(AdamMethod(nullptr), std::invalid_argument);
}

// Every setter stores a value greater than zero and ignores any other.
struct Parameter {
    const char* name;
    void (AdamMethod::*set)(double);
    double (AdamMethod::*get)() const;
};

const Parameter parameters[] = {
    {"alpha", &AdamMethod::setAlpha, &AdamMethod::getAlpha},
    {"beta1", &AdamMethod::setBeta1, &AdamMethod::getBeta1},
    {"beta2", &AdamMethod::setBeta2, &AdamMethod::getBeta2},
    {"epsilon", &AdamMethod::setEpsilon, &AdamMethod::getEpsilon},
    {"tolerance", &AdamMethod::setTolerance, &AdamMethod::getTolerance},
};

struct SetterCase {
    double value;
    bool accepted;
};

const SetterCase setterCases[] = {
    {0.5, true},
    {1.5, true},
    {1.0, true},
    {infinity, true},
    {std::numeric_limits<double>::denorm_min(), true},
    {0.0, false},
    {-0.0, false},
    {-1.0, false},
    {-infinity, false},
    {nan, false},
};

TEST(AdamMethod, SettersAcceptOnlyPositiveValues)
{
    RastriginProblem problem;
    for (const Parameter& parameter : parameters) {
        for (const SetterCase& c : setterCases) {
            AdamMethod method(&problem);
            const double before = (method.*parameter.get)();
            (method.*parameter.set)(c.value);
            const double after = (method.*parameter.get)();
            if (c.accepted) {
                EXPECT_EQ(after, c.value) << parameter.name << " should accept " << c.value;
            } else {
                EXPECT_EQ(after, before) << parameter.name << " should ignore " << c.value;
            }
        }
    }
}

TEST(AdamMethod, SettersChangeOnlyTheirOwnParameter)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    method.setAlpha(0.25);
    method.setBeta1(0.5);
    method.setBeta2(0.75);
    method.setEpsilon(0.125);
    method.setTolerance(0.0625);
    EXPECT_EQ(method.getAlpha(), 0.25);
    EXPECT_EQ(method.getBeta1(), 0.5);
    EXPECT_EQ(method.getBeta2(), 0.75);
    EXPECT_EQ(method.getEpsilon(), 0.125);
    EXPECT_EQ(method.getTolerance(), 0.0625);
}

// With a zero gradient Solve stops after one iteration, so the single line
// printed shows the objective value as the progress line formats it. The
// expected lines are written out by hand: "ADAM. ITER=" and the iteration in
// four columns, " VALUE=" and the value in twenty columns with ten
// significant digits, trailing zeros dropped.
struct LineCase {
    double value;
    const char* line;
};

const LineCase lineCases[] = {
    {-1.5, "ADAM. ITER=   1 VALUE=                -1.5\n"},
    {0.0, "ADAM. ITER=   1 VALUE=                   0\n"},
    {2.0 / 3.0, "ADAM. ITER=   1 VALUE=        0.6666666667\n"},
    {-1.757801299449, "ADAM. ITER=   1 VALUE=        -1.757801299\n"},
    {123456789012.0, "ADAM. ITER=   1 VALUE=      1.23456789e+11\n"},
    {1e-20, "ADAM. ITER=   1 VALUE=               1e-20\n"},
    {0.0001, "ADAM. ITER=   1 VALUE=              0.0001\n"},
    {0.00001, "ADAM. ITER=   1 VALUE=               1e-05\n"},
    {-infinity, "ADAM. ITER=   1 VALUE=                -inf\n"},
};

TEST(AdamMethod, PrintsOneProgressLinePerIteration)
{
    for (const LineCase& c : lineCases) {
        StubProblem problem(2);
        problem.value = c.value;
        AdamMethod method(&problem);
        EXPECT_EQ(solvePrinting(method), c.line);
    }
    EXPECT_EQ(std::string(lineCases[0].line).size(), 43u) << "42 characters and the newline";
}

TEST(AdamMethod, StopsAfterPrintingTheLineWhenTheRmsGradientIsNaN)
{
    StubProblem problem(2);
    problem.slope = nan;
    problem.value = nan;
    AdamMethod method(&problem);
    EXPECT_EQ(solvePrinting(method), "ADAM. ITER=   1 VALUE=                 nan\n");
}

TEST(AdamMethod, AnRmsGradientOfExactlyTheToleranceContinues)
{
    // sqrt(0.001 * 0.001) is exactly 0.001 in binary floating point, so grms
    // is exactly the tolerance until the gradient turns to zero at its third
    // call (the first of the second iteration).
    StubProblem problem(1);
    problem.slope = 0.001;
    problem.slopedCalls = 2;
    AdamMethod method(&problem);
    const std::string output = solvePrinting(method);
    EXPECT_EQ(output, "ADAM. ITER=   1 VALUE=                   0\n"
                      "ADAM. ITER=   2 VALUE=                   0\n");
}

TEST(AdamMethod, DimensionZeroIsRefusedBeforeAnything)
{
    // A problem without coordinates has nothing to minimise: both Solves
    // refuse it before a draw, a line or a change of the method's record.
    StubProblem problem(0);
    problem.value = 4.0;
    AdamMethod method(&problem);
    std::srand(5);
    const int firstDraw = std::rand();
    std::srand(5);
    CaptureStdout();
    EXPECT_THROW(method.Solve(), std::invalid_argument);
    EXPECT_THROW(method.Solve(Vector{}), std::invalid_argument);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(std::rand(), firstDraw);
    EXPECT_TRUE(method.getBest().empty());
    EXPECT_EQ(method.getIterations(), 0);
    EXPECT_EQ(problem.getGradientCalls(), 0);
}

TEST(AdamMethod, GradientShorterThanTheDimensionIsRejectedBeforeAStep)
{
    // Solve must refuse the short gradient before the step reads past its end:
    // nothing is printed and the starting point is left as it was drawn.
    StubProblem problem(3);
    problem.gradientSize = 2;
    problem.slope = 1.0;
    Vector left{-1.0, -2.0, -3.0};
    Vector right{1.0, 2.0, 3.0};
    problem.setLeftMargin(left);
    problem.setRightMargin(right);
    std::srand(11);
    const Vector start = problem.getSample();

    AdamMethod method(&problem);
    std::srand(11);
    CaptureStdout();
    EXPECT_THROW(method.Solve(), std::out_of_range);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(method.getBest(), start);
}

TEST(AdamMethod, GradientLongerThanTheDimensionIsRejectedBeforeAStep)
{
    // Thirteen components for ten coordinates: refused as the short one is,
    // before the step and its line, from a drawn start and from a given one.
    StubProblem problem(10);
    problem.gradientSize = 13;
    problem.slope = 1.0;
    const Vector start(10, 0.5);
    AdamMethod method(&problem);
    method.setIterationLimit(3); // a run that took the gradient ends all the same
    CaptureStdout();
    EXPECT_THROW(method.Solve(), std::out_of_range);
    EXPECT_THROW(method.Solve(start), std::out_of_range);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(method.getBest(), start);
    EXPECT_EQ(method.getStopReason(), AdamMethod::StopReason::NotRun);
}

// A problem whose gradient never falls below the tolerance runs exactly to
// the limit; one that converges earlier stops on its own test.
struct LimitCase {
    long slopedCalls; // gradient calls with slope 1 before it turns to zero (-1: never)
    int limit;        // 0: no setIterationLimit call
    int iterations;   // lines printed, counted by hand from the two stopping rules
};

const LimitCase limitCases[] = {
    {-1, 1, 1}, {-1, 3, 3}, {3, 5, 2}, // grms of iteration 1 sees the second call, of iteration 2 the fourth
    {3, 2, 2},  {0, 4, 1},  {3, 0, 2},
};

TEST(AdamMethod, IterationLimitStopsAfterThatManyLines)
{
    for (const LimitCase& c : limitCases) {
        SCOPED_TRACE(testing::Message() << "slopedCalls " << c.slopedCalls << ", limit " << c.limit);
        StubProblem problem(2);
        problem.slope = 1.0;
        problem.slopedCalls = c.slopedCalls;
        AdamMethod method(&problem);
        if (c.limit > 0) {
            method.setIterationLimit(c.limit);
        }
        const std::string output = solvePrinting(method);
        EXPECT_EQ(countLines(output), c.iterations);
        EXPECT_EQ(method.getIterations(), c.iterations);
        std::string last = "ADAM. ITER=   " + std::to_string(c.iterations) + " VALUE=                   0\n";
        EXPECT_EQ(output.substr(output.size() - last.size()), last);
    }
}

TEST(AdamMethod, IterationLimitIgnoresValuesThatAreNotPositive)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    method.setIterationLimit(0);
    method.setIterationLimit(-5);
    EXPECT_EQ(method.getIterationLimit(), 0);
    method.setIterationLimit(7);
    method.setIterationLimit(std::numeric_limits<int>::min());
    EXPECT_EQ(method.getIterationLimit(), 7);
    method.setIterationLimit(std::numeric_limits<int>::max());
    EXPECT_EQ(method.getIterationLimit(), std::numeric_limits<int>::max());
}

TEST(AdamMethod, IterationsCountTheLatestSolveOnly)
{
    StubProblem problem(1);
    problem.slope = 1.0;
    AdamMethod method(&problem);
    method.setIterationLimit(6);
    solvePrinting(method);
    EXPECT_EQ(method.getIterations(), 6);
    method.setIterationLimit(2);
    solvePrinting(method);
    EXPECT_EQ(method.getIterations(), 2);
}

TEST(AdamMethod, FollowsAProblemWhoseDimensionChangedAfterConstruction)
{
    StubProblem problem(1);
    AdamMethod method(&problem);
    problem = StubProblem(3);
    Vector bounds{2.0, 3.0, 4.0};
    problem.setLeftMargin(bounds);
    problem.setRightMargin(bounds);
    solvePrinting(method);
    // A zero gradient leaves the starting point where it is.
    EXPECT_EQ(method.getBest(), bounds);
}

// Reference runs on the Rastrigin problem started in the box [-bound, bound]^2:
// iteration count and final point as printed by `tests/reference/
// adam_reference.py --final ALPHA BETA1 BETA2 EPSILON SEED BOUND`, a
// separately rounded Python transcription of the method. Bit-equal final
// points catch a change of operands, grouping or fusing in the iteration,
// which the ten printed digits hide. In the last run the steps are as large as
// the point itself, so no last-bit change of a step is rounded away.
struct ReferenceRun {
    double alpha, beta1, beta2, epsilon;
    unsigned seed;
    double bound;
    int iterations;
    Vector best;
};

const ReferenceRun referenceRuns[] = {
    {0.0001, 0.9, 0.99, 0.01, 100, 1.0, 1239, {-0x1.633fff19006c9p-2, -0x1.6341164254bb6p-2}},
    {0.002, 0.8, 0.999, 0.001, 7, 1.0, 78, {-0x1.a51a04786b476p-21, 0x1.6340212004852p-1}},
    {0.01, 0.9, 0.99, 0.01, 5, 0.01, 134, {-0x1.87ee3c903316dp-19, -0x1.3fa69a9402f30p-19}},
};

TEST(AdamMethod, RastriginRunsMatchTheReferenceBitForBit)
{
    for (const ReferenceRun& run : referenceRuns) {
        SCOPED_TRACE(testing::Message() << "alpha " << run.alpha << ", seed " << run.seed);
        RastriginProblem problem;
        Vector left(2, -run.bound);
        Vector right(2, run.bound);
        problem.setLeftMargin(left);
        problem.setRightMargin(right);
        AdamMethod method(&problem);
        method.setAlpha(run.alpha);
        method.setBeta1(run.beta1);
        method.setBeta2(run.beta2);
        method.setEpsilon(run.epsilon);
        std::srand(run.seed);
        const std::string output = solvePrinting(method);

        EXPECT_EQ(countLines(output), run.iterations);
        EXPECT_EQ(method.getIterations(), run.iterations);
        EXPECT_EQ(output.rfind("ADAM. ITER=   1 VALUE=", 0), 0u) << output.substr(0, 43);
        Vector best = method.getBest();
        EXPECT_EQ(best, run.best);
        EXPECT_LT(problem.grms(best), 0.001);
    }
}

TEST(AdamMethod, SolvingAgainFromTheSameSeedRepeatsTheRun)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    std::srand(2024);
    const std::string first = solvePrinting(method);
    const Vector firstBest = method.getBest();
    std::srand(2024);
    const std::string second = solvePrinting(method);
    EXPECT_EQ(first, second);
    EXPECT_EQ(method.getBest(), firstBest);
}

} // namespace
