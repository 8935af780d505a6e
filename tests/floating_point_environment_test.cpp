// Solve computes in the default floating-point environment whatever the
// caller set, and gives the caller's environment back on every way out: a
// caller in another rounding mode, or with flush-to-zero and
// denormals-are-zero on, still gets the fixed run's bytes, and finds its
// rounding mode, flush bits and exception flags as it left them.
#include "flush_to_zero.h"
#include "text_files.h"
#include <adamopt/adammethod.h>
#include <adamopt/rastriginproblem.h>

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using adamopt::AdamMethod;
using adamopt::RastriginProblem;

struct EnvironmentCase {
    const char* name;
    int rounding;
    unsigned long flush; // flush-to-zero bits the caller sets
};

const EnvironmentCase environmentCases[] = {
    {"upward", FE_UPWARD, 0},
    {"downward", FE_DOWNWARD, 0},
    {"toward zero", FE_TOWARDZERO, 0},
    {"flush-to-zero and denormals-are-zero", FE_TONEAREST, flushToZeroBits},
};

// The caller's side: while one lives, the thread is in the case's
// environment with only FE_DIVBYZERO raised; the test's own environment comes
// back at the end of the scope.
class CallerEnvironment {
public:
    explicit CallerEnvironment(const EnvironmentCase& c)
    {
        std::fegetenv(&saved);
        std::fesetround(c.rounding);
        setFlushToZero(c.flush);
        std::feclearexcept(FE_ALL_EXCEPT);
        std::feraiseexcept(FE_DIVBYZERO);
    }
    ~CallerEnvironment() { std::fesetenv(&saved); }
    CallerEnvironment(const CallerEnvironment&) = delete;
    CallerEnvironment& operator=(const CallerEnvironment&) = delete;

private:
    std::fenv_t saved{};
};

// What a thread's environment is, as far as the tests can see.
struct Seen {
    int rounding;
    unsigned long flush;
    int flags;
};

Seen seeNow()
{
    return {std::fegetround(), flushToZero(), std::fetestexcept(FE_ALL_EXCEPT)};
}

// An observer that prints the progress line to stream, records whether every
// call ran in the default environment, and throws at iteration throwAt
// (never when 0).
AdamMethod::Observer watching(std::FILE* stream, bool& allDefault, int throwAt)
{
    const AdamMethod::Observer print = AdamMethod::printingTo(stream);
    return [=, &allDefault](int iteration, double value, const std::vector<double>& point) {
        allDefault = allDefault && std::fegetround() == FE_TONEAREST && flushToZero() == 0;
        if (iteration == throwAt) {
            throw std::runtime_error("observer stops here");
        }
        return print(iteration, value, point);
    };
}

TEST(FloatingPointEnvironment, SolveRunsInTheDefaultOneAndGivesTheCallersBack)
{
    const std::string expected = expectedOutput();
    ASSERT_FALSE(expected.empty());
    for (const EnvironmentCase& c : environmentCases) {
        SCOPED_TRACE(c.name);
        if (c.flush != 0 && !flushToZeroSupported) {
            continue; // no flush-to-zero control known on this processor
        }
        RastriginProblem problem;
        AdamMethod method(&problem);
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        bool allDefault = true;
        method.setObserver(watching(stream, allDefault, 0));
        std::srand(100);
        Seen after{};
        {
            const CallerEnvironment caller(c);
            method.Solve();
            after = seeNow();
        }
        EXPECT_TRUE(allDefault) << "an iteration ran outside the default environment";
        EXPECT_EQ(after.rounding, c.rounding);
        EXPECT_EQ(after.flush, c.flush);
        EXPECT_EQ(after.flags, FE_DIVBYZERO) << "the caller's exception flags were not given back";
        EXPECT_EQ(contents(stream), expected);
        std::fclose(stream);
    }
}

TEST(FloatingPointEnvironment, CallersEnvironmentComesBackWhenTheObserverThrows)
{
    // The fixed run's start, as the embedding tests give it (glibc's first two
    // draws after srand(100), scaled to [-1, 1] by tests/reference/glibc_rand.py).
    const std::vector<double> start{-0x1.79a7d47af34fap-2, -0x1.b86f97ab70df2p-2};
    for (const EnvironmentCase& c : environmentCases) {
        SCOPED_TRACE(c.name);
        if (c.flush != 0 && !flushToZeroSupported) {
            continue;
        }
        RastriginProblem problem;
        AdamMethod method(&problem);
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        bool allDefault = true;
        method.setObserver(watching(stream, allDefault, 3));
        bool threw = false;
        Seen after{};
        {
            const CallerEnvironment caller(c);
            try {
                method.Solve(start);
            } catch (const std::runtime_error&) {
                threw = true;
            }
            after = seeNow();
        }
        EXPECT_TRUE(threw);
        EXPECT_TRUE(allDefault);
        EXPECT_EQ(after.rounding, c.rounding);
        EXPECT_EQ(after.flush, c.flush);
        EXPECT_EQ(after.flags, FE_DIVBYZERO);
        std::fclose(stream);
    }
}

} // namespace
