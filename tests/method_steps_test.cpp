// Each method's first steps, worked by hand: the point, the step and the
// state after one to three iterations of every method and of the five
// methods' options, with parameters chosen so that the arithmetic is exact.
#include "step_cases.h"
#include "stub_problem.h"
#include <adamopt/adadeltamethod.h>
#include <adamopt/adagradmethod.h>
#include <adamopt/adamaxmethod.h>
#include <adamopt/adammethod.h>
#include <adamopt/adamwmethod.h>
#include <adamopt/asgdmethod.h>
#include <adamopt/gradientdescentmethod.h>
#include <adamopt/momentummethod.h>
#include <adamopt/nadammethod.h>
#include <adamopt/radammethod.h>
#include <adamopt/rmspropmethod.h>
#include <adamopt/rpropmethod.h>
#include <adamopt/torchadammethod.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using step_cases::configured;
using step_cases::expectFirstSteps;
using step_cases::joined;
using step_cases::StepCase;

using adamopt::AdadeltaMethod;
using adamopt::AdaGradMethod;
using adamopt::AdamaxMethod;
using adamopt::AdamMethod;
using adamopt::AdamWMethod;
using adamopt::ASGDMethod;
using adamopt::GradientDescentMethod;
using adamopt::Method;
using adamopt::MomentumMethod;
using adamopt::NAdamMethod;
using adamopt::RAdamMethod;
using adamopt::RMSPropMethod;
using adamopt::RpropMethod;
using adamopt::TorchAdamMethod;
using Vector = std::vector<double>;

// The first steps from (1, 1) with the gradient 2 everywhere, worked by hand
// from each method's formulas with parameters chosen so that every
// operation is exact. Gradient descent, alpha 0.25: x = 1 + (-0.25 * 2) =
// 0.5, then 0. Momentum, alpha 0.25, mu 0.5: b = 2, x = 0.5; then
// b = (2 * 0.5) + 2 = 3, x = 0.5 - 0.75 = -0.25. Nesterov: b = 2,
// d = 2 + (0.5 * 2) = 3, x = 0.25; then b = 3, d = 2 + 1.5 = 3.5,
// x = -0.625. RMSProp, alpha 0.25, rho 0.75, epsilon 1: s = (0.25 * 2) * 2 = 1,
// x = 1 + (-0.5 / (1 + 1)) = 0.75. AdaGrad, alpha 0.25, epsilon 2: s = 4,
// x = 1 + (-0.5 / (2 + 2)) = 0.875. Adam, alpha 0.25, beta1 0.5, beta2 0.75,
// epsilon 2: m = 0.5 * 2 = 1, v = (0.25 * 2) * 2 = 1, mhat = 1 / (1 - 0.5) = 2,
// vhat = 1 / (1 - 0.75) = 4, x = 1 - (0.25 * 2) / (2 + 2) = 0.875. AdamW,
// alpha 0.25, beta1 0.5, beta2 0.75, epsilon 2, decay 2: m = 1, v = 1, the
// step size 0.25 / (1 - 0.5) = 0.5, the denominator (1 / sqrt(0.25)) + 2 = 4,
// step = (0.5 * 1) / 4 = 0.125, x = (1 * (1 - 0.5)) - 0.125 = 0.375; with
// AMSGrad vmax = max(0, 1) = 1 and the same step. Adamax, alpha 0.25, beta1
// and beta2 0.5, epsilon 2: m = 1, u = max(0.5 * 0, 2 + 2) = 4, step =
// ((0.25 / (1 - 0.5)) * 1) / 4 = 0.125, x = 0.875. RAdam, alpha 0.25, beta1
// 0.5, beta2 0.75: rhoinf = 2 / 0.25 - 1 = 7, rho = 7 - (2 * 0.75) / 0.25 = 1,
// not above 5, so no rectification: m = 1, v = 1, mhat = 1 / 0.5 = 2, step =
// 2 * 0.25 = 0.5, x = 0.5. NAdam, alpha 0.25, beta1 0.5, beta2 0.75, epsilon
// 2, momentum decay 0 (0.96^0 = 1): mu = munext = 0.5 * (1 - 0.5) = 0.25,
// prod = 0.25, next = 0.25^3 = 0.015625 (all exact in single precision),
// m = 1, v = 1, denom = sqrt(1 / 0.25) + 2 = 4; the first move
// 1 + (((-0.25 * 0.75) / 0.75) * 2) / 4 = 0.875, the second
// ((-0.25 * 0.25) / (1 - 0.015625)) * 1 / 4, written out below as the
// double expression. Adadelta, alpha 0.5, rho 0.25, epsilon 1: s =
// (0.75 * 2) * 2 = 3, delta = (sqrt(0 + 1) / sqrt(3 + 1)) * 2 = 1,
// a = (0.75 * 1) * 1 = 0.75, step 0.5, x = 0.5. Rprop, alpha 0.25, eta+ 3,
// step-max 0.5, two iterations: at the first the previous gradient is 0,
// eta = 1, Delta = 0.25, x = 0.75; at the second g * p = 4 > 0, eta = 3,
// Delta = min(0.75, 0.5) = 0.5, x = 0.25, p = 2. ASGD, alpha 0.25, lambda
// 4, power 1, two iterations: eta = 0.25, the point scaled by 1 - 4 * 0.25
// = 0 less 0.25 * 2, x = -0.5; then eta = 0.25 / (1 + (1 * 1)) = 0.125, x =
// (-0.5 * (1 - 0.5)) - 0.25 = -0.5, mu 1, so the average is the point. With
// lambda 0, power 0 and t0 0, three iterations: eta stays 0.25 and x goes
// 0.5, 0, -0.5; mu is 1, 1 / max(1, 1 - 0) = 1, then 1 / max(1, 2 - 0) =
// 0.5, so the average goes 0.5, 0, then 0 + ((-0.5 - 0) * 0.5) = -0.25.
// The five methods' options: gradient descent, alpha 0.25, weight decay
// 0.5: g = 2 + (0.5 * 1) = 2.5, x = 1 - 0.625 = 0.375. Momentum, alpha
// 0.25, mu 0.5, dampening 0.5: b = 2, x = 0.5, then b = (2 * 0.5) + (0.5 *
// 2) = 2, x = 0. RMSProp centred, alpha 0.25, rho 0.5, epsilon 1: s =
// (0.5 * 2) * 2 = 2, a = 0.5 * 2 = 1, d = sqrt(2 - 1) + 1 = 2, x = 1 -
// 0.5 / 2 = 0.75. RMSProp with momentum 0.5, rho 0.75, epsilon 1: s = 1,
// d = 2, b = (0 * 0.5) + (2 / 2) = 1, x = 1 - 0.25 = 0.75. AdaGrad, alpha
// 0.5, epsilon 1, lr-decay 1, initial accumulator 5, two iterations: s = 9,
// c = 0.5, x = 1 - (1 / 4) = 0.75; then s = 13, c = 0.5 / (1 + 1) = 0.25,
// x = 0.75 + ((-0.25 * 2) / (sqrt(13) + 1)), written below as that double
// expression. Adam with AMSGrad as Adam above (v only grows here, so vmax
// = v = 1). Adam with weight decay 0.5, alpha 0.25, beta1 0.5, beta2 0.75,
// epsilon 1.5: g = 2.5, m = 1.25, v = (0.25 * 2.5) * 2.5 = 1.5625, mhat =
// 2.5, vhat = 6.25, x = 1 - (0.25 * 2.5) / (2.5 + 1.5) = 0.84375. Torch's
// Adam, alpha 0.25, beta1 0.5, beta2 0.75, epsilon 4, its L2 decay 2: d =
// 2 + (2 * 1) = 4, m = 0.5 * 4 = 2, v = (0.25 * 4) * 4 = 4, the step size
// 0.25 / (1 - 0.5) = 0.5, the denominator (2 / sqrt(0.25)) + 4 = 8, step =
// (0.5 * 2) / 8 = 0.125, x = 1 - 0.125 = 0.875 (AdamW's decoupled decay
// would have scaled the point: it stays off); with AMSGrad vmax = 4 and the
// same step.
const auto noState = [](const auto&) { return Vector{}; };

void handWorkedAdamW(AdamWMethod& m, bool amsgrad)
{
    m.setAlpha(0.25);
    m.setBeta1(0.5);
    m.setBeta2(0.75);
    m.setEpsilon(2.0);
    m.setWeightDecay(2.0);
    m.setAmsgrad(amsgrad);
}

void handWorkedTorchAdam(AdamWMethod& m, bool amsgrad)
{
    m.setAlpha(0.25);
    m.setBeta1(0.5);
    m.setBeta2(0.75);
    m.setEpsilon(4.0);
    m.setWeightDecay(2.0); // through AdamW's setter: torch Adam's L2 decay all the same
    m.setAmsgrad(amsgrad);
}

Vector adamwState(const AdamWMethod& m)
{
    Vector all;
    for (const Vector* part : {&m.getFirstMoment(), &m.getSecondMoment(), &m.getMaxSecondMoment()}) {
        all.insert(all.end(), part->begin(), part->end());
    }
    return all;
}

Vector rmspropState(const RMSPropMethod& m)
{
    return joined({&m.getSquareAverage(), &m.getGradientAverage(), &m.getBuffer()});
}

Vector asgdState(const ASGDMethod& m)
{
    return joined({&m.getEta(), &m.getMu(), &m.getAverage()});
}

const StepCase stepCases[] = {
    {"gradient descent",
     2,
     configured<GradientDescentMethod>([](GradientDescentMethod& m) { m.setAlpha(0.25); }, noState),
     0.0,
     0.5,
     {}},
    {"momentum",
     2,
     configured<MomentumMethod>(
         [](MomentumMethod& m) {
             m.setAlpha(0.25);
             m.setMomentum(0.5);
         },
         [](const MomentumMethod& m) { return m.getVelocity(); }),
     -0.25,
     0.75,
     {3.0, 3.0}},
    {"nesterov",
     2,
     configured<MomentumMethod>(
         [](MomentumMethod& m) {
             m.setAlpha(0.25);
             m.setMomentum(0.5);
             m.setNesterov(true);
         },
         [](const MomentumMethod& m) { return m.getVelocity(); }),
     -0.625,
     0.875,
     {3.0, 3.0}},
    {"rmsprop",
     1,
     configured<RMSPropMethod>(
         [](RMSPropMethod& m) {
             m.setAlpha(0.25);
             m.setDecay(0.75);
             m.setEpsilon(1.0);
         },
         [](const RMSPropMethod& m) { return m.getSquareAverage(); }),
     0.75,
     0.25,
     {1.0, 1.0}},
    {"adagrad",
     1,
     configured<AdaGradMethod>(
         [](AdaGradMethod& m) {
             m.setAlpha(0.25);
             m.setEpsilon(2.0);
         },
         [](const AdaGradMethod& m) { return m.getSquareSum(); }),
     0.875,
     0.125,
     {4.0, 4.0}},
    {"adam",
     1,
     configured<AdamMethod>(
         [](AdamMethod& m) {
             m.setAlpha(0.25);
             m.setBeta1(0.5);
             m.setBeta2(0.75);
             m.setEpsilon(2.0);
         },
         [](const AdamMethod& m) {
             Vector all;
             for (const Vector* part : {&m.getFirstMoment(), &m.getSecondMoment(),
                                        &m.getCorrectedFirstMoment(), &m.getCorrectedSecondMoment()}) {
                 all.insert(all.end(), part->begin(), part->end());
             }
             return all;
         }),
     0.875,
     0.125,
     {1.0, 1.0, 1.0, 1.0, 2.0, 2.0, 4.0, 4.0}},
    {"adamw",
     1,
     configured<AdamWMethod>([](AdamWMethod& m) { handWorkedAdamW(m, false); }, adamwState),
     0.375,
     0.125,
     {1.0, 1.0, 1.0, 1.0, 0.0, 0.0}},
    {"adamw amsgrad",
     1,
     configured<AdamWMethod>([](AdamWMethod& m) { handWorkedAdamW(m, true); }, adamwState),
     0.375,
     0.125,
     {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},
    {"torch adam",
     1,
     configured<TorchAdamMethod>([](TorchAdamMethod& m) { handWorkedTorchAdam(m, false); }, adamwState),
     0.875,
     0.125,
     {2.0, 2.0, 4.0, 4.0, 0.0, 0.0}},
    {"torch adam amsgrad",
     1,
     configured<TorchAdamMethod>([](TorchAdamMethod& m) { handWorkedTorchAdam(m, true); }, adamwState),
     0.875,
     0.125,
     {2.0, 2.0, 4.0, 4.0, 4.0, 4.0}},
    {"adamax",
     1,
     configured<AdamaxMethod>(
         [](AdamaxMethod& m) {
             m.setAlpha(0.25);
             m.setBeta1(0.5);
             m.setBeta2(0.5);
             m.setEpsilon(2.0);
         },
         [](const AdamaxMethod& m) {
             Vector all = m.getFirstMoment();
             all.insert(all.end(), m.getInfinityNorm().begin(), m.getInfinityNorm().end());
             return all;
         }),
     0.875,
     0.125,
     {1.0, 1.0, 4.0, 4.0}},
    {"radam",
     1,
     configured<RAdamMethod>(
         [](RAdamMethod& m) {
             m.setAlpha(0.25);
             m.setBeta1(0.5);
             m.setBeta2(0.75);
         },
         [](const RAdamMethod& m) {
             Vector all;
             for (const Vector* part : {&m.getFirstMoment(), &m.getSecondMoment(),
                                        &m.getCorrectedFirstMoment(), &m.getRectification()}) {
                 all.insert(all.end(), part->begin(), part->end());
             }
             return all;
         }),
     0.5,
     0.5,
     {1.0, 1.0, 1.0, 1.0, 2.0, 2.0, 0.0, 0.0}},
    {"nadam",
     1,
     configured<NAdamMethod>(
         [](NAdamMethod& m) {
             m.setAlpha(0.25);
             m.setBeta1(0.5);
             m.setBeta2(0.75);
             m.setEpsilon(2.0);
             m.setMomentumDecay(0.0);
         },
         [](const NAdamMethod& m) {
             return joined({&m.getFirstMoment(), &m.getSecondMoment(), &m.getMomentumProduct(),
                            &m.getNextMomentumProduct(), &m.getDenominator()});
         }),
     0.875 + ((((-0.25 * 0.25) / (1.0 - 0.015625)) * 1.0) / 4.0),
     -((((-0.25 * 0.25) / (1.0 - 0.015625)) * 1.0) / 4.0),
     {1.0, 1.0, 1.0, 1.0, 0.25, 0.25, 0.015625, 0.015625, 4.0, 4.0}},
    {"adadelta",
     1,
     configured<AdadeltaMethod>(
         [](AdadeltaMethod& m) {
             m.setAlpha(0.5);
             m.setDecay(0.25);
             m.setEpsilon(1.0);
         },
         [](const AdadeltaMethod& m) {
             return joined({&m.getSquareAverage(), &m.getDelta(), &m.getDeltaAverage()});
         }),
     0.5,
     0.5,
     {3.0, 3.0, 1.0, 1.0, 0.75, 0.75}},
    {"rprop",
     2,
     configured<RpropMethod>(
         [](RpropMethod& m) {
             m.setAlpha(0.25);
             m.setEtaPlus(3.0);
             m.setStepMax(0.5);
         },
         [](const RpropMethod& m) {
             return joined({&m.getFactor(), &m.getStepSizes(), &m.getPreviousGradient()});
         }),
     0.25,
     0.5,
     {3.0, 3.0, 0.5, 0.5, 2.0, 2.0}},
    {"asgd",
     2,
     configured<ASGDMethod>(
         [](ASGDMethod& m) {
             m.setAlpha(0.25);
             m.setLambda(4.0);
             m.setPower(1.0);
         },
         asgdState),
     -0.5,
     0.25,
     {0.125, 0.125, 1.0, 1.0, -0.5, -0.5}},
    {"asgd averaging",
     3,
     configured<ASGDMethod>(
         [](ASGDMethod& m) {
             m.setAlpha(0.25);
             m.setLambda(0.0);
             m.setPower(0.0);
             m.setAveragingStart(0.0);
         },
         asgdState),
     -0.5,
     0.5,
     {0.25, 0.25, 0.5, 0.5, -0.25, -0.25}},
    {"gd decay",
     1,
     configured<GradientDescentMethod>(
         [](GradientDescentMethod& m) {
             m.setAlpha(0.25);
             m.setWeightDecay(0.5);
         },
         noState),
     0.375,
     0.625,
     {}},
    {"momentum dampening",
     2,
     configured<MomentumMethod>(
         [](MomentumMethod& m) {
             m.setAlpha(0.25);
             m.setMomentum(0.5);
             m.setDampening(0.5);
         },
         [](const MomentumMethod& m) { return m.getVelocity(); }),
     0.0,
     0.5,
     {2.0, 2.0}},
    {"rmsprop centered",
     1,
     configured<RMSPropMethod>(
         [](RMSPropMethod& m) {
             m.setAlpha(0.25);
             m.setDecay(0.5);
             m.setEpsilon(1.0);
             m.setCentered(true);
         },
         rmspropState),
     0.75,
     0.25,
     {2.0, 2.0, 1.0, 1.0, 0.0, 0.0}},
    {"rmsprop momentum",
     1,
     configured<RMSPropMethod>(
         [](RMSPropMethod& m) {
             m.setAlpha(0.25);
             m.setDecay(0.75);
             m.setEpsilon(1.0);
             m.setMomentum(0.5);
         },
         rmspropState),
     0.75,
     0.25,
     {1.0, 1.0, 0.0, 0.0, 1.0, 1.0}},
    {"adagrad options",
     2,
     configured<AdaGradMethod>(
         [](AdaGradMethod& m) {
             m.setAlpha(0.5);
             m.setEpsilon(1.0);
             m.setLearningRateDecay(1.0);
             m.setInitialAccumulator(5.0);
         },
         [](const AdaGradMethod& m) { return m.getSquareSum(); }),
     0.75 + ((-0.25 * 2.0) / (std::sqrt(13.0) + 1.0)),
     -((-0.25 * 2.0) / (std::sqrt(13.0) + 1.0)),
     {13.0, 13.0}},
    {"adam amsgrad",
     1,
     configured<AdamMethod>(
         [](AdamMethod& m) {
             m.setAlpha(0.25);
             m.setBeta1(0.5);
             m.setBeta2(0.75);
             m.setEpsilon(2.0);
             m.setAmsgrad(true);
         },
         [](const AdamMethod& m) {
             return joined({&m.getCorrectedSecondMoment(), &m.getMaxSecondMoment()});
         }),
     0.875,
     0.125,
     {4.0, 4.0, 1.0, 1.0}},
    {"adam decay",
     1,
     configured<AdamMethod>(
         [](AdamMethod& m) {
             m.setAlpha(0.25);
             m.setBeta1(0.5);
             m.setBeta2(0.75);
             m.setEpsilon(1.5);
             m.setWeightDecay(0.5);
         },
         [](const AdamMethod& m) {
             return joined({&m.getFirstMoment(), &m.getSecondMoment(), &m.getCorrectedFirstMoment(),
                            &m.getCorrectedSecondMoment()});
         }),
     0.84375,
     0.15625,
     {1.25, 1.25, 1.5625, 1.5625, 2.5, 2.5, 6.25, 6.25}},
};

TEST(Methods, FirstStepsFollowTheirFormulas)
{
    for (const StepCase& c : stepCases) {
        expectFirstSteps(c);
    }
}

} // namespace
