// Step-size schedules: each form's recursion worked by hand, the refused
// values, and a method's alpha changed during a run and put back after it.
#include "stub_problem.h"
#include <adamopt/gradientdescentmethod.h>
#include <adamopt/schedule.h>
#include <app/catalogue.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using adamopt::Schedule;
using Vector = std::vector<double>;

// From alpha = 1: the step size of iterations 1, 2, 3, 4, 5, worked by hand
// from torch's get_lr and checked with a short Python transcription of it.
// step(2, 0.5): halved after iterations 2 and 4. exponential(0.5): halved
// after each. linear(0.5, 1, 2): 0.5 at once, then 0.5 * (1 + 0.5 / (2 *
// 0.5)) = 0.75, then 0.75 * (1 + 0.5 / 1.5), where 1 + 0.5/1.5 rounds to
// 1.3333333333333333, just below 4/3, and 0.75 times it rounds to 1;
// unchanged after iteration 2. cosine(2): (1 + cos(pi/2)) / 2 = 0.5
// (cos(pi/2) = 6.1e-17 is lost in 1 +), then 1 + cos(pi) = 0 makes it 0,
// then after iteration 3, (3 - 1 - 2) % 4 == 0: 0 + (1 - cos(pi/2)) / 2,
// where 1 - 6.1e-17 rounds to 1 - 2^-53, so 0.5 - 2^-54 =
// 0.49999999999999994; then (1 + cos(2pi)) / (1 + cos(3pi/2)) = 2 / (1 -
// 2^-52), rounded to 2 + 2^-51, times 0.49999999999999994 rounds to 1.
struct ScheduleCase {
    const char* name;
    Schedule schedule;
    Vector alphas;
};

const ScheduleCase scheduleCases[] = {
    {"constant", Schedule(), {1.0, 1.0, 1.0, 1.0, 1.0}},
    {"step", Schedule::step(2, 0.5), {1.0, 1.0, 0.5, 0.5, 0.25}},
    {"exponential", Schedule::exponential(0.5), {1.0, 0.5, 0.25, 0.125, 0.0625}},
    {"linear", Schedule::linear(0.5, 1.0, 2), {0.5, 0.75, 1.0, 1.0, 1.0}},
    {"cosine", Schedule::cosine(2, 0.0), {1.0, 0.5, 0.0, 0.49999999999999994, 1.0}},
};

TEST(Schedule, EachFormFollowsTorchsRecursion)
{
    for (const ScheduleCase& c : scheduleCases) {
        SCOPED_TRACE(c.name);
        Vector alphas{c.schedule.first(1.0)};
        for (long e = 1; alphas.size() < c.alphas.size(); e++) {
            alphas.push_back(c.schedule.next(alphas.back(), 1.0, e));
        }
        EXPECT_EQ(alphas, c.alphas);
    }
}

TEST(Schedule, ValuesOutsideTorchsRangesAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(Schedule::step(0, 0.5), std::invalid_argument);
    EXPECT_THROW(Schedule::step(3, 0.0), std::invalid_argument);
    EXPECT_THROW(Schedule::exponential(-1.0), std::invalid_argument);
    EXPECT_THROW(Schedule::exponential(nan), std::invalid_argument);
    EXPECT_THROW(Schedule::cosine(0, 0.0), std::invalid_argument);
    EXPECT_THROW(Schedule::cosine(5, -0.1), std::invalid_argument);
    EXPECT_THROW(Schedule::linear(0.0, 1.0, 5), std::invalid_argument);
    EXPECT_THROW(Schedule::linear(1.5, 1.0, 5), std::invalid_argument);
    EXPECT_THROW(Schedule::linear(0.5, 1.5, 5), std::invalid_argument);
    EXPECT_THROW(Schedule::linear(0.5, 1.0, 0), std::invalid_argument);
}

// Gradient descent with the gradient 1 everywhere moves by alpha exactly:
// the observer sees each iteration's step size as getAlpha() and
// getStepSize(), and the method's alpha is back after the run, even one the
// observer ends by throwing.
TEST(Schedule, AMethodsAlphaFollowsItDuringTheRunAndIsPutBack)
{
    StubProblem problem(1);
    problem.slope = 1.0;
    adamopt::GradientDescentMethod method(&problem);
    method.setAlpha(1.0);
    method.setSchedule(Schedule::step(2, 0.5));
    method.setIterationLimit(5);
    Vector seen;
    method.setObserver([&](int, double, const Vector&) {
        EXPECT_EQ(method.getStepSize(), method.getAlpha());
        seen.push_back(method.getAlpha());
        return true;
    });
    method.Solve({0.0});
    EXPECT_EQ(seen, (Vector{1.0, 1.0, 0.5, 0.5, 0.25}));
    EXPECT_EQ(method.getBest(), (Vector{-3.25}));
    EXPECT_EQ(method.getAlpha(), 1.0);
    method.setObserver([](int iteration, double, const Vector&) -> bool {
        if (iteration == 3) {
            throw std::runtime_error("stop");
        }
        return true;
    });
    EXPECT_THROW(method.Solve({0.0}), std::runtime_error);
    EXPECT_EQ(method.getAlpha(), 1.0);
    // Every method of the catalogue has a step size to schedule.
    for (const auto& k : adamopt::app::methodRows()) {
        const auto m = k.make(&problem, adamopt::Maths::System);
        EXPECT_NO_THROW(m->setSchedule(Schedule::exponential(0.9))) << k.name;
    }
}

} // namespace
