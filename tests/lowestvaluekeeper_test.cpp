// LowestValueKeeper: the lowest value of a run, its point and iteration,
// kept by an observer that hands every call on to the one it wraps. Through
// the umbrella header, which must offer every public class.
#include "special_doubles.h"
#include "text_files.h"
#include <adamopt/adamopt.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using adamopt::AdamMethod;
using adamopt::LowestValueKeeper;
using adamopt::RastriginProblem;
using Vector = std::vector<double>;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

using special_doubles::infinity;
using special_doubles::nan;

// The values of iterations 1, 2, ... fed to the observer (each at the point
// {iteration}), and what the rule keeps, read off by hand: the least value
// that is a number, the earliest of equals.
struct KeepCase {
    const char* name;
    Vector values;
    int iteration; // expected; 0: nothing kept
    double value;  // expected where something is kept
};

const KeepCase keepCases[] = {
    {"falls, rises, falls back to an equal", {3.0, 1.0, 2.0, 1.0, 5.0}, 2, 1.0},
    {"NaNs never count", {nan, 4.0, -nan, 2.0, nan}, 4, 2.0},
    {"only NaNs", {nan, nan}, 0, nan},
    {"0 then -0: equal, the earliest kept", {0.0, -0.0}, 1, 0.0},
    {"infinities are values", {infinity, 5.0, -infinity, -infinity}, 3, -infinity},
    {"a single iteration", {7.5}, 1, 7.5},
};

TEST(LowestValueKeeper, KeepsTheEarliestLowestNumber)
{
    for (const KeepCase& c : keepCases) {
        SCOPED_TRACE(c.name);
        LowestValueKeeper keeper;
        const auto observe = keeper.observer();
        for (std::size_t i = 0; i < c.values.size(); i++) {
            const int iteration = static_cast<int>(i) + 1;
            EXPECT_TRUE(observe(iteration, c.values[i], Vector{static_cast<double>(iteration)}));
        }
        EXPECT_EQ(keeper.found(), c.iteration != 0);
        EXPECT_EQ(keeper.getIteration(), c.iteration);
        if (c.iteration == 0) {
            EXPECT_TRUE(std::isnan(keeper.getValue()));
            EXPECT_TRUE(keeper.getPoint().empty());
        } else {
            EXPECT_EQ(keeper.getValue(), c.value);
            EXPECT_EQ(std::signbit(keeper.getValue()), std::signbit(c.value));
            EXPECT_EQ(keeper.getPoint(), Vector{static_cast<double>(c.iteration)});
        }
    }
}

TEST(LowestValueKeeper, StartsEmptyAndEachRunAndResetStartAgain)
{
    LowestValueKeeper keeper;
    EXPECT_FALSE(keeper.found());
    EXPECT_TRUE(std::isnan(keeper.getValue()));
    EXPECT_EQ(keeper.getIteration(), 0);
    const auto observe = keeper.observer();
    observe(1, -5.0, {1.0});
    observe(2, -6.0, {2.0});
    // A new run: its own lowest, though the earlier run's was lower.
    observe(1, 3.0, {3.0});
    EXPECT_EQ(keeper.getValue(), 3.0);
    EXPECT_EQ(keeper.getIteration(), 1);
    keeper.reset();
    EXPECT_FALSE(keeper.found());
    EXPECT_TRUE(keeper.getPoint().empty());
    // Every observer of one keeper writes to the same record.
    keeper.observer()(4, 2.0, {4.0});
    EXPECT_EQ(keeper.getValue(), 2.0);
}

// The fixed run through a keeper that wraps the method's own progress line:
// the lines are the expected file's, byte for byte, and the kept iteration's
// line shows the least value that the file shows (the file's lines, read
// back, are the independent record).
TEST(LowestValueKeeper, ChainsThePrintingAndKeepsTheFixedRunsLowest)
{
    std::srand(100);
    RastriginProblem problem;
    AdamMethod method(&problem);
    const LowestValueKeeper keeper(AdamMethod::printingTo(stdout));
    method.setObserver(keeper.observer());
    CaptureStdout();
    method.Solve();
    const std::string printed = GetCapturedStdout();
    ASSERT_EQ(printed, expectedOutput());

    std::istringstream lines(printed);
    std::string line;
    std::vector<std::string> shown;
    double least = infinity;
    while (std::getline(lines, line)) {
        const std::string value = line.substr(line.find("VALUE=") + 6);
        shown.push_back(value);
        least = std::fmin(least, std::strtod(value.c_str(), nullptr));
    }
    ASSERT_TRUE(keeper.found());
    const int kept = keeper.getIteration();
    ASSERT_GE(kept, 1);
    ASSERT_LE(kept, method.getIterations());
    EXPECT_EQ(std::strtod(shown[static_cast<std::size_t>(kept) - 1].c_str(), nullptr), least);
    EXPECT_LE(keeper.getValue(), method.getBestValue());
    EXPECT_EQ(keeper.getValue(), problem.funmin(keeper.getPoint()));
}

// The wrapped observer's word is the keeper's: it stops the run, and an
// exception from it propagates after the iteration is recorded. The record
// outlives the keeper in the observers it gave.
TEST(LowestValueKeeper, PassesOnTheWrappedObserversWordAndOutlivesItsKeeper)
{
    int calls = 0;
    LowestValueKeeper stopping([&](int iteration, double, const Vector&) {
        calls++;
        return iteration < 3;
    });
    const auto observe = stopping.observer();
    EXPECT_TRUE(observe(1, 2.0, {1.0}));
    EXPECT_TRUE(observe(2, 1.0, {2.0}));
    EXPECT_FALSE(observe(3, 0.5, {3.0}));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(stopping.getIteration(), 3);

    LowestValueKeeper throwing([](int, double, const Vector&) -> bool { throw std::runtime_error("full"); });
    EXPECT_THROW(throwing.observer()(1, 4.0, {1.0}), std::runtime_error);
    EXPECT_EQ(throwing.getValue(), 4.0);

    adamopt::Method::Observer orphan;
    {
        const LowestValueKeeper shortLived;
        orphan = shortLived.observer();
    }
    EXPECT_TRUE(orphan(1, 1.0, {1.0}));
}

} // namespace
