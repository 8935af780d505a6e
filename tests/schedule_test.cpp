// Step-size schedules: each form's recursion worked by hand, the refused
// values, and a method's alpha changed during a run and put back after it.
#include "stub_problem.h"
#include <adamopt/gradientdescentmethod.h>
#include <adamopt/schedule.h>
#include <app/catalogue.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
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
//
// The later forms, from alpha = 1 too, worked by hand from torch's get_lr
// (and the cosines and quotients that round checked with a short Python
// transcription of it): multiStep({2, 2, 4}, 0.5): 2 is there twice, so
// times 0.5^2 after iteration 2, times 0.5 after 4. constantFactor(0.5, 2):
// 0.5 until iteration 2, then 0.5 * (1 / 0.5). polynomial(4, 1): times
// (1 - e/4) / (1 - (e-1)/4): 0.75, then 0.75 * (0.5 / 0.75) = 0.75 *
// 0.6666666666666666, which rounds to 0.5, then halved, then 0 from iteration
// 4 on. restarts(2, 2, 0): (1 + cos(pi Tcur / Ti)) / 2 with (Tcur, Ti) =
// (0, 2), (1, 2), (0, 4), (1, 4), (2, 4): 1, 0.5, 1, (1 + 0.7071067811865476)
// / 2, 0.5. cyclic(3, 2, 2) from 1 to 3 and back over 4 iterations:
// triangular 1, 2, 3, 2, 1, 2; triangular2 halves the second cycle's
// height (1.5 after iteration 5); exp_range(0.5) scales the height by
// 0.5^e: 1 + 1 * 0.5, 1 + 2 * 0.25, 1 + 1 * 0.125, 1 + 0 * 0.0625.
// oneCycle(4, 0.5, div 4, final 2): E = 1, from 0.25 up to 1 at e = 1, then
// down to 0.125 at e = 3 by (e - 1) / 2, the cosine's cos(pi/2) lost in +1,
// so its points are the line's; after the cycle it stays at 0.125.
// multiplicative(0.5) halves each time. sequential: linear(0.5, 1, 2) for
// 2 iterations (0.5, 0.5 * 1.5), then exponential(0.5) restarted at its
// closed form (alpha * 1) and on from there; constantFactor(0.5, 5) then
// cosine(2, 0.25) restarted at 0.25 + ((1 - 0.25) * 2) / 2 = 1, then (1 +
// cos(pi/2)) / 2 * 0.75 + 0.25 and 0 * 0.75 + 0.25; exponential(0.5) then
// restarts(2, 1, 0) restarted at (Tcur, Ti) = (0, 2). chained: constantFactor
// (0.5, 2) and exponential(0.5), each on the other's step size: 0.5, then
// 0.5 * 0.5, then (0.25 * 2) * 0.5, then halved.
struct ScheduleCase {
    const char* name;
    Schedule schedule;
    Vector alphas;
};

using C = Schedule::Cycle;

const ScheduleCase scheduleCases[] = {
    {"constant", Schedule(), {1.0, 1.0, 1.0, 1.0, 1.0}},
    {"step", Schedule::step(2, 0.5), {1.0, 1.0, 0.5, 0.5, 0.25}},
    {"exponential", Schedule::exponential(0.5), {1.0, 0.5, 0.25, 0.125, 0.0625}},
    {"linear", Schedule::linear(0.5, 1.0, 2), {0.5, 0.75, 1.0, 1.0, 1.0}},
    {"cosine", Schedule::cosine(2, 0.0), {1.0, 0.5, 0.0, 0.49999999999999994, 1.0}},
    {"multistep", Schedule::multiStep({2, 2, 4}, 0.5), {1.0, 1.0, 0.25, 0.25, 0.125, 0.125}},
    {"constant factor", Schedule::constantFactor(0.5, 2), {0.5, 0.5, 1.0, 1.0, 1.0}},
    {"polynomial", Schedule::polynomial(4, 1.0), {1.0, 0.75, 0.5, 0.25, 0.0, 0.0}},
    {"multiplicative", Schedule::multiplicative(0.5), {1.0, 0.5, 0.25, 0.125}},
    {"restarts", Schedule::restarts(2, 2, 0.0), {1.0, 0.5, 1.0, 0.8535533905932737, 0.5}},
    {"triangular", Schedule::cyclic(3.0, 2, 2, C::Triangular, 1.0), {1.0, 2.0, 3.0, 2.0, 1.0, 2.0}},
    {"triangular2", Schedule::cyclic(3.0, 2, 2, C::Triangular2, 1.0), {1.0, 2.0, 3.0, 2.0, 1.0, 1.5, 2.0}},
    {"exp_range", Schedule::cyclic(3.0, 2, 2, C::ExpRange, 0.5), {1.0, 1.5, 1.5, 1.125, 1.0}},
    {"one cycle linear",
     Schedule::oneCycle(4, 0.5, false, 4.0, 2.0),
     {0.25, 1.0, 0.5625, 0.125, 0.125, 0.125}},
    {"one cycle cos", Schedule::oneCycle(4, 0.5, true, 4.0, 2.0), {0.25, 1.0, 0.5625, 0.125, 0.125, 0.125}},
    {"linear then exponential",
     Schedule::sequential({Schedule::linear(0.5, 1.0, 2), Schedule::exponential(0.5)}, {2}),
     {0.5, 0.75, 1.0, 0.5, 0.25}},
    {"constant then cosine",
     Schedule::sequential({Schedule::constantFactor(0.5, 5), Schedule::cosine(2, 0.25)}, {2}),
     {0.5, 0.5, 1.0, 0.625, 0.25}},
    {"exponential then restarts",
     Schedule::sequential({Schedule::exponential(0.5), Schedule::restarts(2, 1, 0.0)}, {2}),
     {1.0, 0.5, 1.0, 0.5, 1.0, 0.5}},
    {"chained",
     Schedule::chained({Schedule::constantFactor(0.5, 2), Schedule::exponential(0.5)}),
     {0.5, 0.25, 0.25, 0.125, 0.0625}},
};

// The step sizes of the first iterations, the state stepped between them
// on value (the same at every iteration).
Vector stepSizes(const Schedule& schedule, std::size_t count, double value = 0.0)
{
    Schedule::State state = schedule.initialState();
    Vector alphas{schedule.first(1.0)};
    for (long e = 1; alphas.size() < count; e++) {
        schedule.update(state, e, value);
        alphas.push_back(schedule.next(alphas.back(), 1.0, e, state));
    }
    return alphas;
}

TEST(Schedule, EachFormFollowsTorchsRecursion)
{
    for (const ScheduleCase& c : scheduleCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stepSizes(c.schedule, c.alphas.size()), c.alphas);
    }
}

// ReduceLROnPlateau(mode="min", factor=0.5, patience=1, threshold=0,
// threshold_mode="abs", min_lr=0.1, eps=0), worked by hand: the first value
// is the best so far; the second and third are no better, so after the
// third (two bad ones, more than the patience) lr is halved; then 2 is a
// new best and two more 2s halve it again; from there every second
// iteration cuts, to 0.125, then to the floor 0.1, where 0.1 - 0.1 is not
// above eps and it stays. With cooldown 2 the two iterations after a cut
// count no bad ones, and a threshold of 1.5 (abs) makes 2 no better than 3.
TEST(Schedule, APlateauCutsAfterMoreBadValuesThanItsPatience)
{
    const Vector values{3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    const auto run = [&values](const Schedule& schedule) {
        Schedule::State state = schedule.initialState();
        Vector alphas{schedule.first(1.0)};
        for (long e = 1; e <= static_cast<long>(values.size()); e++) {
            schedule.update(state, e, values[static_cast<std::size_t>(e - 1)]);
            alphas.push_back(schedule.next(alphas.back(), 1.0, e, state));
        }
        return alphas;
    };
    EXPECT_EQ(run(Schedule::plateau(0.5, 1, 0.0, false, 0, 0.1, 0.0)),
              (Vector{1, 1, 1, 0.5, 0.5, 0.5, 0.5, 0.25, 0.25, 0.125, 0.125, 0.1, 0.1, 0.1, 0.1}));
    EXPECT_EQ(run(Schedule::plateau(0.5, 1, 0.0, false, 2, 0.0, 0.0)),
              (Vector{1, 1, 1, 0.5, 0.5, 0.5, 0.5, 0.25, 0.25, 0.25, 0.25, 0.125, 0.125, 0.125, 0.125}));
    EXPECT_EQ(run(Schedule::plateau(0.5, 1, 1.5, false, 0, 0.0, 0.0)),
              (Vector{1, 1, 1, 0.5, 0.5, 0.25, 0.25, 0.125, 0.125, 0.0625, 0.0625, 0.03125, 0.03125, 0.015625,
                      0.015625}));
    EXPECT_TRUE(Schedule::plateau(0.1, 10, 1e-4, true, 0, 0.0, 1e-8).readsValue());
    EXPECT_FALSE(Schedule::cosine(5, 0.0).readsValue());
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
    EXPECT_THROW(Schedule::multiStep({}, 0.5), std::invalid_argument);
    EXPECT_THROW(Schedule::multiStep({3, 2}, 0.5), std::invalid_argument);
    EXPECT_THROW(Schedule::multiStep({0, 2}, 0.5), std::invalid_argument);
    EXPECT_THROW(Schedule::constantFactor(0.0, 5), std::invalid_argument);
    EXPECT_THROW(Schedule::constantFactor(1.5, 5), std::invalid_argument);
    EXPECT_THROW(Schedule::polynomial(5, 0.0), std::invalid_argument);
    EXPECT_THROW(Schedule::multiplicative(nan), std::invalid_argument);
    EXPECT_THROW(Schedule::restarts(2, 0, 0.0), std::invalid_argument);
    EXPECT_THROW(Schedule::cyclic(1.0, 0, 2, Schedule::Cycle::Triangular, 1.0), std::invalid_argument);
    EXPECT_THROW(Schedule::cyclic(1.0, 2, 2, Schedule::Cycle::ExpRange, 1.5), std::invalid_argument);
    EXPECT_THROW(Schedule::cyclic(1.0, 2, 2, Schedule::Cycle::Triangular, 0.5), std::invalid_argument);
    // PCT * TOTAL = 1 puts the first phase's end at 0, where torch divides 0 by 0.
    EXPECT_THROW(Schedule::oneCycle(10, 0.1, true, 25.0, 1e4), std::invalid_argument);
    EXPECT_THROW(Schedule::oneCycle(10, 1.5, true, 25.0, 1e4), std::invalid_argument);
    EXPECT_THROW(Schedule::plateau(1.0, 10, 1e-4, true, 0, 0.0, 1e-8), std::invalid_argument);
    const Schedule cosine = Schedule::cosine(5, 0.0);
    const Schedule plateau = Schedule::plateau(0.1, 10, 1e-4, true, 0, 0.0, 1e-8);
    const Schedule cycle = Schedule::oneCycle(10, 0.3, true, 25.0, 1e4);
    EXPECT_THROW(Schedule::sequential({cosine}, {}), std::invalid_argument);
    EXPECT_THROW(Schedule::sequential({cosine, cosine}, {}), std::invalid_argument);
    EXPECT_THROW(Schedule::sequential({cosine, cosine, cosine}, {5, 5}), std::invalid_argument);
    EXPECT_THROW(Schedule::sequential({cosine, plateau}, {5}), std::invalid_argument);
    EXPECT_THROW(Schedule::sequential({cosine, Schedule()}, {5}), std::invalid_argument);
    EXPECT_THROW(Schedule::sequential({cosine, Schedule::chained({cosine})}, {5}), std::invalid_argument);
    EXPECT_THROW(Schedule::chained({}), std::invalid_argument);
    EXPECT_THROW(Schedule::chained({cosine, cycle}), std::invalid_argument);
    EXPECT_NO_THROW(Schedule::chained({cosine, Schedule::sequential({cosine, cosine}, {5})}));
}

// A schedule's own state: a plateau's and a warm restart's, a composite's
// its parts' one after another, and what a saved state may hold.
TEST(Schedule, ItsStateIsItsPartsOneAfterAnother)
{
    const double inf = std::numeric_limits<double>::infinity();
    const Schedule restarts = Schedule::restarts(3, 2, 0.0);
    const Schedule plateau = Schedule::plateau(0.1, 10, 1e-4, true, 2, 0.0, 1e-8);
    EXPECT_EQ(Schedule::cosine(5, 0.0).initialState(), Vector{});
    EXPECT_EQ(restarts.initialState(), (Vector{0.0, 3.0}));
    EXPECT_EQ(plateau.initialState(), (Vector{inf, 0.0, 0.0, 0.0}));
    EXPECT_EQ(Schedule::chained({restarts, Schedule::exponential(0.5), restarts}).initialState(),
              (Vector{0.0, 3.0, 0.0, 3.0}));
    EXPECT_TRUE(restarts.holds({2.0, 3.0}));
    EXPECT_FALSE(restarts.holds({3.0, 3.0}));
    EXPECT_FALSE(restarts.holds({0.5, 3.0}));
    EXPECT_FALSE(restarts.holds({0.0}));
    EXPECT_TRUE(plateau.holds({-inf, 4.0, 2.0, 1.0}));
    EXPECT_FALSE(plateau.holds({1.0, 4.0, 3.0, 1.0}));
    EXPECT_FALSE(plateau.holds({std::nan(""), 4.0, 0.0, 0.0}));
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

// A plateau steps on the objective: in Solve the value where each
// iteration ended (the stub's 3 every time: a best, then bad ones, patience
// 1, so halved after iterations 3 and 5); stepped from outside, the value
// given with the gradient, at the point the iteration starts from, which
// iterate without a value refuses after the first iteration.
TEST(Schedule, APlateauStepsOnTheObjectiveInSolveAndWhenStepped)
{
    StubProblem problem(1);
    problem.slope = 1.0;
    problem.value = 3.0;
    adamopt::GradientDescentMethod method(&problem);
    method.setAlpha(1.0);
    method.setSchedule(Schedule::plateau(0.5, 1, 0.0, false, 0, 0.0, 0.0));
    method.setIterationLimit(6);
    Vector seen;
    method.setObserver([&](int, double, const Vector&) {
        seen.push_back(method.getStepSize());
        return true;
    });
    method.Solve({0.0});
    EXPECT_EQ(seen, (Vector{1.0, 1.0, 1.0, 0.5, 0.5, 0.25}));

    method.begin({0.0});
    seen.clear();
    method.iterate({1.0});
    EXPECT_THROW(method.iterate({1.0}), std::logic_error);
    EXPECT_EQ(method.getIterations(), 1);
    for (int i = 0; i < 5; i++) {
        method.iterate({1.0}, 3.0);
        seen.push_back(method.getStepSize());
    }
    EXPECT_EQ(seen, (Vector{1.0, 1.0, 0.5, 0.5, 0.25}));
    EXPECT_EQ(method.getBest(), (Vector{-4.25}));
}

// A stepped run with a stateful schedule saved and resumed: the schedule's
// state is an entry of its own ("schedule"), which a copy built alike takes
// and goes on from bit for bit; a schedule without one has no such entry,
// and a state it cannot reach is refused with nothing changed.
TEST(Schedule, AStatefulScheduleIsSavedAndResumed)
{
    StubProblem problem(1);
    const Schedule schedule =
        Schedule::sequential({Schedule::linear(0.5, 1.0, 3), Schedule::restarts(2, 2, 0.001)}, {3});
    const auto built = [&problem, &schedule]() {
        auto m = std::make_unique<adamopt::GradientDescentMethod>(&problem);
        m->setAlpha(0.25);
        m->setSchedule(schedule);
        return m;
    };
    const auto saved = built();
    const auto whole = built();
    saved->begin({1.0});
    whole->begin({1.0});
    const auto gradient = [](int k) { return Vector{1.0 / (k + 1.0)}; };
    for (int k = 0; k < 6; k++) {
        saved->iterate(gradient(k));
        whole->iterate(gradient(k));
    }
    const auto state = saved->getState();
    const auto entry =
        std::find_if(state.begin(), state.end(), [](const auto& e) { return e.name == "schedule"; });
    ASSERT_NE(entry, state.end());
    // Iteration 6's step size came after e = 5, the restarts' own 2 (they
    // restarted at e = 3), where Tcur reached Ti = 2: (Tcur, Ti) = (0, 4).
    EXPECT_EQ(entry->values, (Vector{0.0, 4.0}));
    const auto resumed = built();
    resumed->setState(state);
    for (int k = 6; k < 20; k++) {
        resumed->iterate(gradient(k));
        whole->iterate(gradient(k));
        EXPECT_EQ(resumed->getStepSize(), whole->getStepSize()) << k;
        EXPECT_EQ(resumed->getBest(), whole->getBest()) << k;
    }
    auto unreachable = state;
    for (auto& e : unreachable) {
        if (e.name == "schedule") {
            e.values = {4.0, 4.0};
        }
    }
    EXPECT_THROW(resumed->setState(unreachable), std::invalid_argument);
    EXPECT_EQ(resumed->getIterations(), 20);
    adamopt::GradientDescentMethod plain(&problem);
    plain.setSchedule(Schedule::cosine(5, 0.0));
    plain.begin({1.0});
    for (const auto& e : plain.getState()) {
        EXPECT_NE(e.name, "schedule");
    }
    EXPECT_THROW(plain.setState(state), std::invalid_argument);
}

// Step sizes per coordinate group, as torch's parameter groups: one
// schedule state for all (the plateau's), each group's step size from its
// own base. The value stays 3, so (patience 1) both halve after iterations
// 3 and 5, group "b" from its own 0.1 (each half exact).
TEST(Schedule, EachGroupsStepSizeFollowsTheOneStateFromItsOwnBase)
{
    struct TwoGroups final : adamopt::Problem {
        TwoGroups() : Problem(2) {}
        double funmin(Vector& /*x*/) override { return 3.0; }
        Vector gradient(Vector& /*x*/) override { return {1.0, 1.0}; }
        std::vector<adamopt::CoordinateGroup> getGroups() const override
        {
            return {{"a", 0, 1}, {"b", 1, 1}};
        }
    } problem;
    adamopt::GradientDescentMethod method(&problem);
    method.setAlpha(1.0);
    method.setGroupStepSize("b", 0.1);
    method.setSchedule(Schedule::plateau(0.5, 1, 0.0, false, 0, 0.0, 0.0));
    method.begin({0.0, 0.0});
    Vector a;
    Vector b;
    for (int i = 0; i < 6; i++) {
        method.iterate({1.0, 1.0}, 3.0);
        for (const auto& e : method.getState()) {
            if (e.name == "step_size:a") {
                a.push_back(e.values[0]);
            } else if (e.name == "step_size:b") {
                b.push_back(e.values[0]);
            }
        }
    }
    EXPECT_EQ(a, (Vector{1.0, 1.0, 1.0, 0.5, 0.5, 0.25}));
    EXPECT_EQ(b, (Vector{0.1, 0.1, 0.1, 0.05, 0.05, 0.025}));
}

} // namespace
