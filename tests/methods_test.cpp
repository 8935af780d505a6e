// The methods beside Adam, and what every method shares through Method:
// defaults and the setters' rule, each method's progress line, its first
// steps worked by hand, and the gradient and step that every iteration
// reports.
#include "stub_problem.h"
#include <adamopt/adagradmethod.h>
#include <adamopt/adamaxmethod.h>
#include <adamopt/adammethod.h>
#include <adamopt/adamwmethod.h>
#include <adamopt/gradientdescentmethod.h>
#include <adamopt/momentummethod.h>
#include <adamopt/radammethod.h>
#include <adamopt/rastriginproblem.h>
#include <adamopt/rmspropmethod.h>
#include <app/catalogue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using adamopt::AdaGradMethod;
using adamopt::AdamaxMethod;
using adamopt::AdamMethod;
using adamopt::AdamWMethod;
using adamopt::GradientDescentMethod;
using adamopt::Method;
using adamopt::MomentumMethod;
using adamopt::RAdamMethod;
using adamopt::RMSPropMethod;
using Vector = std::vector<double>;

const double nan = std::numeric_limits<double>::quiet_NaN();

// Every method of the catalogue, the one list that explore, multistart and
// the page read: a method added there is covered here.
const std::vector<adamopt::app::MethodRow>& kinds = adamopt::app::methodRows();

TEST(Methods, TheCatalogueHoldsEachMethodOnce)
{
    std::vector<std::string> names;
    for (const auto& k : kinds) {
        names.emplace_back(k.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"adam", "gd", "momentum", "rmsprop", "adagrad", "adamw",
                                               "adamax", "radam"}));
}

TEST(Methods, NullProblemAndNullStreamAreRejected)
{
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_THROW(k.make(nullptr, adamopt::Maths::System), std::invalid_argument);
        EXPECT_THROW(k.printingTo(nullptr), std::invalid_argument);
    }
}

// The default progress line: the method's name, then adamopt's format, with
// the value of a problem whose gradient is zero (one iteration); the names
// are the headers'.
TEST(Methods, EachPrintsItsOwnNameInTheProgressLine)
{
    const std::vector<std::string> lineNames{"ADAM",    "GD",    "MOMENTUM", "RMSPROP",
                                             "ADAGRAD", "ADAMW", "ADAMAX",   "RADAM"};
    ASSERT_EQ(kinds.size(), lineNames.size());
    for (std::size_t i = 0; i < kinds.size(); i++) {
        const auto& k = kinds[i];
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.lineName, lineNames[i]);
        StubProblem problem(2);
        problem.value = -1.5;
        const auto method = k.make(&problem, adamopt::Maths::System);
        testing::internal::CaptureStdout();
        method->Solve();
        const std::string line = std::string(k.lineName) + ". ITER=   1 VALUE=                -1.5\n";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
        // The row's printingTo writes the same line to another stream.
        method->setObserver(k.printingTo(stdout));
        testing::internal::CaptureStdout();
        method->Solve();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), line);
    }
}

// Every parameter's default as the headers document it (AdamW's are
// torch.optim.AdamW's signature's: lr=1e-3, betas=(0.9, 0.999), eps=1e-8),
// and the setters' rule: only a value greater than zero is stored. Every
// numeric parameter of the catalogue without a rule of its own must be in
// this table.
struct ParameterCase {
    const char* method;
    const char* option;
    double initial;
};

const ParameterCase parameterCases[] = {
    {"adam", "--alpha", 0.0001},     {"adam", "--beta1", 0.9},       {"adam", "--beta2", 0.99},
    {"adam", "--epsilon", 0.01},     {"gd", "--alpha", 0.0001},      {"momentum", "--alpha", 0.0001},
    {"momentum", "--momentum", 0.9}, {"rmsprop", "--alpha", 0.0001}, {"rmsprop", "--decay", 0.99},
    {"rmsprop", "--epsilon", 0.01},  {"adagrad", "--alpha", 0.0001}, {"adagrad", "--epsilon", 0.01},
    {"adamw", "--alpha", 0.001},     {"adamw", "--beta1", 0.9},      {"adamw", "--beta2", 0.999},
    {"adamw", "--epsilon", 1e-8},    {"adamax", "--alpha", 0.002},   {"adamax", "--beta1", 0.9},
    {"adamax", "--beta2", 0.999},    {"adamax", "--epsilon", 1e-8},  {"radam", "--alpha", 0.001},
    {"radam", "--beta1", 0.9},       {"radam", "--beta2", 0.999},    {"radam", "--epsilon", 1e-8},
};

// The parameters with a rule of their own: the default (AdamW's decay is
// torch's weight_decay=1e-2), a value on the rule's edge that is taken, and
// values the class refuses with std::invalid_argument, leaving the default.
struct RuleCase {
    const char* method;
    const char* option;
    double initial;
    double edge;
    std::vector<double> refused;
};

const RuleCase ruleCases[] = {
    {"adamw", "--weight-decay", 0.01, 0.0, {-1e-300, -1.0, nan}},
    {"adamax", "--weight-decay", 0.0, 0.5, {-1e-300, nan}},
    {"radam", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
};

TEST(Methods, ParametersStartAtTheirDefaultsAndTakeOnlyPositiveValues)
{
    std::size_t numeric = 0;
    for (const auto& k : kinds) {
        for (const auto& p : k.parameters) {
            numeric += p.flag || p.accepts != nullptr ? 0 : 1;
        }
    }
    EXPECT_EQ(numeric, std::size(parameterCases));
    for (const ParameterCase& c : parameterCases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.option);
        const auto* row = adamopt::app::findMethod(c.method);
        ASSERT_NE(row, nullptr);
        const auto* parameter = adamopt::app::findParameter(*row, c.option);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(adamopt::app::defaultValue(*row, *parameter), c.initial);
        StubProblem problem(2);
        const auto method = row->make(&problem, adamopt::Maths::System);
        EXPECT_EQ(parameter->get(*method), c.initial);
        for (const double ignored : {0.0, -0.0, -1.0, nan}) {
            parameter->set(*method, ignored);
            EXPECT_EQ(parameter->get(*method), c.initial);
        }
        parameter->set(*method, 1.5);
        EXPECT_EQ(parameter->get(*method), 1.5);
        // Bound to its own method's class: another's is refused.
        const auto* other = adamopt::app::findMethod(std::string(c.method) == "gd" ? "adam" : "gd");
        const auto stranger = other->make(&problem, adamopt::Maths::System);
        EXPECT_THROW(parameter->set(*stranger, 1.5), std::bad_cast);
    }
    for (const RuleCase& c : ruleCases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << c.option);
        const auto* row = adamopt::app::findMethod(c.method);
        const auto* parameter = adamopt::app::findParameter(*row, c.option);
        ASSERT_NE(parameter, nullptr);
        ASSERT_NE(parameter->accepts, nullptr);
        StubProblem problem(2);
        const auto method = row->make(&problem, adamopt::Maths::System);
        EXPECT_EQ(parameter->get(*method), c.initial);
        for (const double refused : c.refused) {
            EXPECT_FALSE(parameter->accepts(refused));
            EXPECT_THROW(parameter->set(*method, refused), std::invalid_argument);
            EXPECT_EQ(parameter->get(*method), c.initial);
        }
        EXPECT_TRUE(parameter->accepts(c.edge));
        parameter->set(*method, c.edge);
        EXPECT_EQ(parameter->get(*method), c.edge);
    }
    StubProblem problem(2);
    MomentumMethod momentum(&problem);
    EXPECT_FALSE(momentum.getNesterov());
    momentum.setNesterov(true);
    EXPECT_TRUE(momentum.getNesterov());
    const auto* nesterov = adamopt::app::findParameter(*adamopt::app::findMethod("momentum"), "--nesterov");
    ASSERT_NE(nesterov, nullptr);
    EXPECT_TRUE(nesterov->flag);
    nesterov->set(momentum, 0.0);
    EXPECT_FALSE(momentum.getNesterov());
    EXPECT_EQ(nesterov->get(momentum), 0.0);
}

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
// 2 * 0.25 = 0.5, x = 0.5.
struct StepCase {
    const char* name;
    int iterations;
    std::function<std::unique_ptr<Method>(adamopt::Problem*, Vector& state)> make;
    double x, step;
    Vector state; // the method's state vectors, each coordinate's value in turn
};

template <class M, class Configure, class State>
std::function<std::unique_ptr<Method>(adamopt::Problem*, Vector&)> configured(Configure configure,
                                                                              State state)
{
    return [configure, state](adamopt::Problem* p, Vector& seen) {
        auto method = std::make_unique<M>(p);
        configure(*method);
        M* raw = method.get();
        method->setObserver([raw, state, &seen](int, double, const Vector&) {
            seen = state(*raw);
            return true;
        });
        return method;
    };
}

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

Vector adamwState(const AdamWMethod& m)
{
    Vector all;
    for (const Vector* part : {&m.getFirstMoment(), &m.getSecondMoment(), &m.getMaxSecondMoment()}) {
        all.insert(all.end(), part->begin(), part->end());
    }
    return all;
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
};

TEST(Methods, FirstStepsFollowTheirFormulas)
{
    for (const StepCase& c : stepCases) {
        SCOPED_TRACE(c.name);
        StubProblem problem(2);
        problem.slope = 2.0;
        Vector state;
        const auto method = c.make(&problem, state);
        method->setIterationLimit(c.iterations);
        method->Solve({1.0, 1.0});
        EXPECT_EQ(method->getIterations(), c.iterations);
        EXPECT_EQ(method->getBest(), (Vector{c.x, c.x}));
        EXPECT_EQ(method->getGradient(), (Vector{2.0, 2.0}));
        EXPECT_EQ(method->getStep(), (Vector{c.step, c.step}));
        EXPECT_EQ(state, c.state) << "the state the observer saw";
    }
}

// On the Rastrigin problem, every iteration of every method: the point
// before the step (with AdamW's decoupled decay, scaled by 1 - alpha*lambda)
// less getStep() is the point after, bit for bit, and getGradient() is the
// gradient at the point before.
TEST(Methods, StepAndGradientDescribeEveryIteration)
{
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        adamopt::RastriginProblem problem;
        const auto method = k.make(&problem, adamopt::Maths::System);
        double factor = 1.0;
        if (std::string(k.name) == "adamw") {
            const auto& adamw = dynamic_cast<const AdamWMethod&>(*method);
            factor = 1.0 - (adamw.getAlpha() * adamw.getWeightDecay());
        }
        Vector before{0.3, -0.7};
        int checked = 0;
        method->setObserver([&](int, double, const Vector& after) {
            const Vector step = method->getStep();
            EXPECT_EQ(method->getGradient(), problem.gradient(before));
            EXPECT_EQ(after, (Vector{(before[0] * factor) - step[0], (before[1] * factor) - step[1]}));
            before = after;
            checked++;
            return true;
        });
        method->setIterationLimit(50);
        method->Solve(before);
        EXPECT_EQ(checked, method->getIterations());
    }
}

TEST(Methods, StateIsZeroedForEveryRun)
{
    // A second Solve from the same start repeats the first exactly: nothing
    // of the earlier run's state carries over.
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        adamopt::RastriginProblem problem;
        const auto method = k.make(&problem, adamopt::Maths::System);
        method->setObserver(nullptr);
        method->setIterationLimit(30);
        method->Solve({0.3, -0.7});
        const Vector first = method->getBest();
        method->Solve({0.3, -0.7});
        EXPECT_EQ(method->getBest(), first);
    }
}

} // namespace
