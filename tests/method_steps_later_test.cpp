// The first steps of Lion, Schedule-Free AdamW and SGD, ADOPT and L-BFGS,
// worked by hand from their headers' formulas, as method_steps_test.cpp
// works the others': from (1, 1), the gradient 2 everywhere (the value 0),
// with parameters chosen so that every operation is exact.
//
// Lion, alpha 0.25, beta1 0.5, beta2 0.75, decay 2: c = 0 + (0.5 * 2) = 1,
// step 0.25, x = (1 * (1 - 0.5)) - 0.25 = 0.25, m = 0 + (0.25 * 2) = 0.5;
// then c = 0.25 + 1 = 1.25, step 0.25, x = (0.25 * 0.5) - 0.25 = -0.125,
// m = 0.375 + 0.5 = 0.875.
// ADOPT, alpha 0.25, beta1 0.5, beta2 0.75, epsilon 1: at t = 1, v = 4 and
// the point stays; at t = 2, denom = max(2, 1) = 2, n = 1 (the clip
// pow(1, 0.25) = 1 leaves it), m = lerp(0, 1, 0.5) = 1 - (1 * 0.5) = 0.5
// (0.5 is not below 0.5: torch's second form), step 0.125, v = 3 + 1 = 4.
// Decoupled, decay 2: at t = 2 the point 1 + ((-0.25 * 2) * 1) = 0.5 first,
// x = 0.375. With beta1 0.75 and an L2 decay 0.5: g = 2.5, v = 6.25 at t =
// 1; at t = 2, n = 2.5 / 2.5 = 1, m = 0 + (0.25 * 1) = 0.25 (the first
// form), step 0.0625, x = 0.9375, v = 4.6875 + 1.5625 = 6.25.
// Schedule-Free AdamW, alpha 0.25, beta1 0.5, beta2 0.75, epsilon 2,
// weight-lr-power 0 (every weight 1), warm-up 2: at t = 1, lr = 0.25 *
// (1 / 2) = 0.125, c = 1 / 1 = 1, v = 1, denom = sqrt(1 / 0.25) + 2 = 4,
// step = 0.25 / 4 = 0.0625, z = x = y = 0.9375; at t = 2, lr = 0.25, c =
// 1 / 2, v = 0.75 + 1 = 1.75, denom = sqrt(1.75 / 0.4375) + 2 = 4, step =
// 0.125, z = 0.8125, x = 0.46875 + 0.40625 = 0.875, y = 0.4375 + 0.40625 =
// 0.84375. Without the warm-up and with its weights (power 2): lr 0.25, the
// weights 0.0625 each, c = 1, then 0.5, the same steps 0.125: z = 0.875,
// then 0.75, x = 0.875, then 0.8125, y = 0.78125.
// Schedule-Free SGD, alpha 0.25, momentum 0.5: step 0.5, z = x = y = 0.5;
// then c = 0.5, z = 0, x = 0.25, y = 0.125. With an L2 decay 1 at y: g = 2
// + 1 = 3, step 0.75, z = x = y = 0.25; then g = 2.25, step 0.5625, z =
// -0.3125, x = 0.125 - 0.15625 = -0.03125, y = -0.015625 - 0.15625 =
// -0.171875 (getGradient() the gradient without the decay).
// L-BFGS, torch's defaults: d = -2, t = min(1, 1 / 4) * 1 = 0.25, the move
// to 0.5, an evaluation (2 in all), and the value's change 0 ends the
// iteration; then s = -0.5, y = 0, ys = 0 keeps no history, d = -2, t = 1,
// the move to -1.5 (4 evaluations). Its step is -(t * d), 0.5 then 2.
#include "step_cases.h"
#include "stub_problem.h"

#include <adamopt/rastriginproblem.h>

#include <adamopt/adoptmethod.h>
#include <adamopt/lbfgsmethod.h>
#include <adamopt/lionmethod.h>
#include <adamopt/schedulefreemethod.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using step_cases::configured;
using step_cases::expectFirstSteps;
using step_cases::joined;
using step_cases::StepCase;

using adamopt::AdamWScheduleFreeMethod;
using adamopt::ADOPTMethod;
using adamopt::LBFGSMethod;
using adamopt::LionMethod;
using adamopt::Method;
using adamopt::SGDScheduleFreeMethod;
using Vector = std::vector<double>;

Vector lionState(const LionMethod& m)
{
    return joined({&m.getMomentum(), &m.getInterpolation()});
}

Vector adoptState(const ADOPTMethod& m)
{
    return joined({&m.getFirstMoment(), &m.getSecondMoment(), &m.getNormalisedGradient()});
}

Vector adamwFreeState(const AdamWScheduleFreeMethod& m)
{
    return joined({&m.getZ(), &m.getY(), &m.getSecondMoment(), &m.getAverageWeight()});
}

Vector sgdFreeState(const SGDScheduleFreeMethod& m)
{
    return joined({&m.getZ(), &m.getY(), &m.getAverageWeight()});
}

Vector lbfgsState(const LBFGSMethod& m)
{
    return joined({&m.getDirection(), &m.getStepLength(), &m.getHessianScale(), &m.getEvaluations(),
                   &m.getMoveStart()});
}

void handWorkedAdopt(ADOPTMethod& m)
{
    m.setAlpha(0.25);
    m.setBeta1(0.5);
    m.setBeta2(0.75);
    m.setEpsilon(1.0);
}

void handWorkedAdamWFree(AdamWScheduleFreeMethod& m)
{
    m.setAlpha(0.25);
    m.setBeta1(0.5);
    m.setBeta2(0.75);
    m.setEpsilon(2.0);
}

const StepCase laterStepCases[] = {
    {"lion",
     2,
     configured<LionMethod>(
         [](LionMethod& m) {
             m.setAlpha(0.25);
             m.setBeta1(0.5);
             m.setBeta2(0.75);
             m.setWeightDecay(2.0);
         },
         lionState),
     -0.125,
     0.25,
     {0.875, 0.875, 1.25, 1.25}},
    {"adopt first", 1, configured<ADOPTMethod>(handWorkedAdopt, adoptState), 1.0, 0.0, {0, 0, 4, 4, 0, 0}},
    {"adopt", 2, configured<ADOPTMethod>(handWorkedAdopt, adoptState), 0.875, 0.125, {0.5, 0.5, 4, 4, 1, 1}},
    {"adopt decoupled",
     2,
     configured<ADOPTMethod>(
         [](ADOPTMethod& m) {
             handWorkedAdopt(m);
             m.setWeightDecay(2.0);
             m.setDecouple(true);
         },
         adoptState),
     0.375,
     0.125,
     {0.5, 0.5, 4, 4, 1, 1}},
    {"adopt l2",
     2,
     configured<ADOPTMethod>(
         [](ADOPTMethod& m) {
             handWorkedAdopt(m);
             m.setBeta1(0.75);
             m.setWeightDecay(0.5);
         },
         adoptState),
     0.9375,
     0.0625,
     {0.25, 0.25, 6.25, 6.25, 1, 1}},
    {"adamw-schedulefree warm-up",
     2,
     configured<AdamWScheduleFreeMethod>(
         [](AdamWScheduleFreeMethod& m) {
             handWorkedAdamWFree(m);
             m.setWarmupSteps(2.0);
             m.setWeightLrPower(0.0);
         },
         adamwFreeState),
     0.875,
     0.125,
     {0.8125, 0.8125, 0.84375, 0.84375, 1.75, 1.75, 0.5, 0.5}},
    {"adamw-schedulefree",
     2,
     configured<AdamWScheduleFreeMethod>(handWorkedAdamWFree, adamwFreeState),
     0.8125,
     0.125,
     {0.75, 0.75, 0.78125, 0.78125, 1.75, 1.75, 0.5, 0.5}},
    {"sgd-schedulefree",
     2,
     configured<SGDScheduleFreeMethod>(
         [](SGDScheduleFreeMethod& m) {
             m.setAlpha(0.25);
             m.setMomentum(0.5);
         },
         sgdFreeState),
     0.25,
     0.5,
     {0, 0, 0.125, 0.125, 0.5, 0.5}},
    {"sgd-schedulefree decay",
     2,
     configured<SGDScheduleFreeMethod>(
         [](SGDScheduleFreeMethod& m) {
             m.setAlpha(0.25);
             m.setMomentum(0.5);
             m.setWeightDecay(1.0);
         },
         sgdFreeState),
     -0.03125,
     0.5625,
     {-0.3125, -0.3125, -0.171875, -0.171875, 0.5, 0.5}},
    {"lbfgs",
     1,
     configured<LBFGSMethod>([](LBFGSMethod&) {}, lbfgsState),
     0.5,
     0.5,
     {-2, -2, 0.25, 0.25, 1, 1, 2, 2, 1, 1}},
    {"lbfgs twice",
     2,
     configured<LBFGSMethod>([](LBFGSMethod&) {}, lbfgsState),
     -1.5,
     2.0,
     {-2, -2, 1, 1, 1, 1, 4, 4, 0.5, 0.5}},
};

TEST(Methods, LaterMethodsFirstStepsFollowTheirFormulas)
{
    for (const StepCase& c : laterStepCases) {
        expectFirstSteps(c);
    }
}

// Schedule-Free takes its gradient at y and reports x: on a problem whose
// gradient depends on the point, the gradient of each iteration is the
// problem's at the y the iteration before left (the start at the first),
// while the observer sees x.
TEST(Methods, ScheduleFreeTakesItsGradientAtYAndReportsX)
{
    StubProblem problem(2);
    problem.slope = 2.0;
    SGDScheduleFreeMethod method(&problem);
    method.setAlpha(0.25);
    method.setMomentum(0.5);
    std::vector<Vector> seen;
    method.setObserver([&](int, double, const Vector& x) {
        seen.push_back(x);
        EXPECT_EQ(&method.gradientPoint(), &method.getY());
        return true;
    });
    method.setIterationLimit(2);
    method.Solve({1.0, 1.0});
    // x after the second iteration 0.25, y 0.125 (worked above): they part.
    EXPECT_EQ(seen.back(), (Vector{0.25, 0.25}));
    EXPECT_EQ(method.getY(), (Vector{0.125, 0.125}));
    EXPECT_EQ(method.point(), seen.back());
}

// L-BFGS's history in its state: the count kept and a slot for each pair
// up to history-size, oldest first; a smaller history-size drops the oldest
// pairs at once, the newest staying in order.
TEST(Methods, LBFGSKeepsAtMostItsHistorySizeOldestFirst)
{
    adamopt::RastriginProblem problem;
    LBFGSMethod method(&problem);
    method.setObserver(nullptr);
    method.setHistorySize(5.0);
    method.setMaxIter(1.0);
    method.setIterationLimit(30);
    method.setTolerance(1e-300);
    method.Solve({0.3, -0.7});
    const auto entry = [](const std::vector<Method::StateEntry>& state, const std::string& name) {
        for (const auto& e : state) {
            if (e.name == name) {
                return e.values;
            }
        }
        return Vector{};
    };
    const auto before = method.getState();
    ASSERT_EQ(entry(before, "history"), Vector{5.0});
    EXPECT_TRUE(entry(before, "old_dirs_5").empty());
    method.setHistorySize(2.0);
    const auto after = method.getState();
    EXPECT_EQ(entry(after, "history"), Vector{2.0});
    EXPECT_EQ(entry(after, "old_dirs_0"), entry(before, "old_dirs_3"));
    EXPECT_EQ(entry(after, "old_stps_1"), entry(before, "old_stps_4"));
    EXPECT_TRUE(entry(after, "old_dirs_2").empty());
    EXPECT_THROW(method.setHistorySize(10001.0), std::invalid_argument);
    EXPECT_EQ(method.getHistorySize(), 2.0);
}

} // namespace
