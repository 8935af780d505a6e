// The methods beside Adam, and what every method shares through Method:
// defaults and the setters' rule, each method's progress line, and the
// gradient and step that every iteration reports (the first steps worked by
// hand are in method_steps_test.cpp).
#include "special_doubles.h"
#include "stub_problem.h"
#include <adamopt/adadeltamethod.h>
#include <adamopt/adagradmethod.h>
#include <adamopt/adamaxmethod.h>
#include <adamopt/adammethod.h>
#include <adamopt/adamwmethod.h>
#include <adamopt/asgdmethod.h>
#include <adamopt/gradientdescentmethod.h>
#include <adamopt/lbfgsmethod.h>
#include <adamopt/lionmethod.h>
#include <adamopt/momentummethod.h>
#include <adamopt/nadammethod.h>
#include <adamopt/radammethod.h>
#include <adamopt/rastriginproblem.h>
#include <adamopt/rmspropmethod.h>
#include <adamopt/rpropmethod.h>
#include <adamopt/schedulefreemethod.h>
#include <adamopt/torchadammethod.h>
#include <app/catalogue.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using adamopt::AdadeltaMethod;
using adamopt::AdaGradMethod;
using adamopt::AdamaxMethod;
using adamopt::AdamMethod;
using adamopt::AdamWMethod;
using adamopt::ASGDMethod;
using adamopt::GradientDescentMethod;
using adamopt::LBFGSMethod;
using adamopt::LionMethod;
using adamopt::Method;
using adamopt::MomentumMethod;
using adamopt::NAdamMethod;
using adamopt::RAdamMethod;
using adamopt::RMSPropMethod;
using adamopt::RpropMethod;
using adamopt::ScheduleFreeMethod;
using adamopt::TorchAdamMethod;
using Vector = std::vector<double>;

using special_doubles::nan;

// Every method of the catalogue, the one list that explore, multistart and
// the page read: a method added there is covered here.
const std::vector<adamopt::app::MethodRow>& kinds = adamopt::app::methodRows();

// Each method once, the program's Adam first (its run is adamopt's), each
// name a word of lower-case letters, digits and dashes, as --method and
// the page's addresses take it. That each has its rows in the tables of
// documented defaults below is checked there.
TEST(Methods, TheCatalogueHoldsEachMethodOnce)
{
    ASSERT_FALSE(kinds.empty());
    EXPECT_STREQ(kinds.front().name, "adam");
    std::set<std::string> names;
    for (const auto& k : kinds) {
        const std::string name = k.name;
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos) << name;
    }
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
// are the headers': each --method's name in capitals ("TORCH-ADAM").
TEST(Methods, EachPrintsItsOwnNameInTheProgressLine)
{
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        std::string capitals = k.name;
        for (char& c : capitals) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(k.lineName, capitals);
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

// Every parameter's default as the headers document it (from AdamW on,
// torch.optim's signatures': AdamW's and Adam's lr=1e-3, betas=(0.9, 0.999), eps=1e-8;
// NAdam's lr=2e-3; Adadelta's lr=1.0, rho=0.9, eps=1e-6; Rprop's and
// ASGD's lr=1e-2),
// and the setters' rule: only a value greater than zero is stored. Every
// numeric parameter of the catalogue without a rule of its own must be in
// this table.
struct ParameterCase {
    const char* method;
    const char* option;
    double initial;
};

const ParameterCase parameterCases[] = {
    {"adam", "--alpha", 0.0001},
    {"adam", "--beta1", 0.9},
    {"adam", "--beta2", 0.99},
    {"adam", "--epsilon", 0.01},
    {"gd", "--alpha", 0.0001},
    {"momentum", "--alpha", 0.0001},
    {"momentum", "--momentum", 0.9},
    {"rmsprop", "--alpha", 0.0001},
    {"rmsprop", "--decay", 0.99},
    {"rmsprop", "--epsilon", 0.01},
    {"adagrad", "--alpha", 0.0001},
    {"adagrad", "--epsilon", 0.01},
    {"adamw", "--alpha", 0.001},
    {"adamw", "--beta1", 0.9},
    {"adamw", "--beta2", 0.999},
    {"adamw", "--epsilon", 1e-8},
    {"torch-adam", "--alpha", 0.001},
    {"torch-adam", "--beta1", 0.9},
    {"torch-adam", "--beta2", 0.999},
    {"torch-adam", "--epsilon", 1e-8},
    {"adamax", "--alpha", 0.002},
    {"adamax", "--beta1", 0.9},
    {"adamax", "--beta2", 0.999},
    {"adamax", "--epsilon", 1e-8},
    {"radam", "--alpha", 0.001},
    {"radam", "--beta1", 0.9},
    {"radam", "--beta2", 0.999},
    {"radam", "--epsilon", 1e-8},
    {"nadam", "--alpha", 0.002},
    {"nadam", "--beta1", 0.9},
    {"nadam", "--beta2", 0.999},
    {"nadam", "--epsilon", 1e-8},
    {"adadelta", "--alpha", 1.0},
    {"adadelta", "--decay", 0.9},
    {"adadelta", "--epsilon", 1e-6},
    {"rprop", "--alpha", 0.01},
    {"asgd", "--alpha", 0.01},
    // lion-pytorch's Lion: lr=1e-4, betas=(0.9, 0.99); the Schedule-Free
    // references': AdamW's lr=0.0025, betas=(0.9, 0.999), eps=1e-8, SGD's
    // lr=1.0; ADOPT's lr=1e-3, betas=(0.9, 0.9999), eps=1e-6; torch's LBFGS
    // lr=1.
    {"lion", "--alpha", 0.0001},
    {"lion", "--beta1", 0.9},
    {"lion", "--beta2", 0.99},
    {"adamw-schedulefree", "--alpha", 0.0025},
    {"adamw-schedulefree", "--beta1", 0.9},
    {"adamw-schedulefree", "--beta2", 0.999},
    {"adamw-schedulefree", "--epsilon", 1e-8},
    {"sgd-schedulefree", "--alpha", 1.0},
    {"adopt", "--alpha", 0.001},
    {"adopt", "--beta1", 0.9},
    {"adopt", "--beta2", 0.9999},
    {"adopt", "--epsilon", 1e-6},
    {"lbfgs", "--alpha", 1.0},
#ifdef ADAMOPT_TEST_ROW
    // The test build's own row (tests/testrow/probe.cpp): gradient descent's.
    {"probe", "--alpha", 0.0001},
#endif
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
    // torch.optim.Adam's weight_decay=0.
    {"torch-adam", "--weight-decay", 0.0, 0.5, {-1e-300, -1.0, nan}},
    {"adamax", "--weight-decay", 0.0, 0.5, {-1e-300, nan}},
    {"radam", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    // NAdam's momentum_decay=4e-3; Rprop's etas=(0.5, 1.2) and
    // step_sizes=(1e-6, 50); ASGD's lambd=1e-4, alpha=0.75, t0=1e6.
    {"nadam", "--momentum-decay", 0.004, 0.0, {-1e-300, nan}},
    {"nadam", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    {"adadelta", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    {"rprop", "--eta-minus", 0.5, 0.999, {0.0, 1.0, -0.5, 2.0, nan}},
    {"rprop", "--eta-plus", 1.2, 1.0000001, {1.0, 0.5, -2.0, nan}},
    {"rprop", "--step-min", 1e-6, 0.0, {-1e-300, -1.0, nan}},
    {"rprop", "--step-max", 50.0, 1e-300, {0.0, -1.0, nan}},
    {"asgd", "--lambd", 0.0001, 0.0, {-1.0, nan}},
    {"asgd", "--power", 0.75, 0.0, {-0.5, nan}},
    {"asgd", "--t0", 1e6, 0.0, {-5.0, nan}},
    {"asgd", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    // The five methods' options, off by default: torch.optim's
    // weight_decay=0, SGD's dampening=0, RMSprop's momentum=0, Adagrad's
    // lr_decay=0 and initial_accumulator_value=0.
    {"adam", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    {"gd", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    {"momentum", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    {"momentum", "--dampening", 0.0, 0.5, {-1e-300, nan}},
    {"rmsprop", "--momentum", 0.0, 0.5, {-0.5, nan}},
    {"rmsprop", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    {"adagrad", "--lr-decay", 0.0, 0.5, {-1.0, nan}},
    {"adagrad", "--initial-accumulator", 0.0, 0.5, {-1.0, nan}},
    {"adagrad", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    // Lion's weight_decay=0; the Schedule-Free references' weight_decay=0,
    // warmup_steps=0, r=0, weight_lr_power=2 and SGD's momentum=0.9 (which
    // it requires between 0 and 1); ADOPT's weight_decay=0; torch's LBFGS
    // max_iter=20, max_eval=None (0 here), tolerance_grad=1e-7,
    // tolerance_change=1e-9, history_size=100.
    {"lion", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    {"adamw-schedulefree", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    {"adamw-schedulefree", "--warmup-steps", 0.0, 2147483647.0, {-1.0, 0.5, 2147483648.0, nan}},
    {"adamw-schedulefree", "--r", 0.0, 0.5, {-1e-300, nan}},
    {"adamw-schedulefree", "--weight-lr-power", 2.0, 0.0, {-1.0, nan}},
    {"sgd-schedulefree", "--momentum", 0.9, 0.999, {0.0, 1.0, -0.5, nan}},
    {"sgd-schedulefree", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    {"sgd-schedulefree", "--warmup-steps", 0.0, 3.0, {-2.0, 1.5, nan}},
    {"sgd-schedulefree", "--r", 0.0, 1.0, {-1.0, nan}},
    {"sgd-schedulefree", "--weight-lr-power", 2.0, 0.0, {-1.0, nan}},
    {"adopt", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
    {"lbfgs", "--max-iter", 20.0, 1.0, {0.0, -1.0, 2.5, 2147483648.0, nan}},
    {"lbfgs", "--max-eval", 0.0, 7.0, {-1.0, 0.5, nan}},
    {"lbfgs", "--tolerance-grad", 1e-7, 0.0, {-1e-300, nan}},
    {"lbfgs", "--tolerance-change", 1e-9, 0.0, {-1.0, nan}},
    {"lbfgs", "--history-size", 100.0, 10000.0, {0.0, 1.5, 10001.0, nan}},
#ifdef ADAMOPT_TEST_ROW
    {"probe", "--weight-decay", 0.0, 0.5, {-1.0, nan}},
#endif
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
    // Every method of the catalogue has its rows here, and no other does.
    std::set<std::string> covered;
    std::set<std::string> listed;
    for (const ParameterCase& c : parameterCases) {
        covered.insert(c.method);
    }
    for (const auto& k : kinds) {
        listed.insert(k.name);
    }
    EXPECT_EQ(covered, listed);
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

// The point a method's step starts from, the point before as the headers
// say the method changes it before the step: AdamW's decoupled decay scales
// it by 1 - alpha*lambda, Lion's too, ASGD's by 1 - (lambda*eta), NAdam
// moves it by ((-alpha * (1 - mu)) / (1 - prod)) * g / denom; the others
// (torch's Adam, whose decay goes into the gradient, among them) leave it.
// ADOPT's decoupled decay is off by default.
Vector startOfStep(const Method& method, const Vector& x, const Vector& g)
{
    Vector start = x;
    for (std::size_t i = 0; i < x.size(); i++) {
        if (dynamic_cast<const TorchAdamMethod*>(&method) != nullptr) {
            break;
        }
        if (const auto* adamw = dynamic_cast<const AdamWMethod*>(&method)) {
            start[i] = x[i] * (1.0 - (adamw->getAlpha() * adamw->getWeightDecay()));
        } else if (const auto* lion = dynamic_cast<const LionMethod*>(&method)) {
            start[i] = x[i] * (1.0 - (lion->getAlpha() * lion->getWeightDecay()));
        } else if (const auto* asgd = dynamic_cast<const ASGDMethod*>(&method)) {
            start[i] = x[i] * (1.0 - (asgd->getLambda() * asgd->getEta()[i]));
        } else if (const auto* nadam = dynamic_cast<const NAdamMethod*>(&method)) {
            const double factor = (-nadam->getAlpha() * (1.0 - nadam->getMomentum()[i])) /
                                  (1.0 - nadam->getMomentumProduct()[i]);
            start[i] = x[i] + ((factor * g[i]) / nadam->getDenominator()[i]);
        }
    }
    return start;
}

// On the Rastrigin problem, every iteration of every method: the point
// the step starts from less getStep() is the point after, bit for bit, and
// getGradient() is the gradient at the gradient point before (the point
// itself but for Schedule-Free's y). Schedule-Free's step is what z takes
// (z after = z before - step, without a decay), and its point the average
// the header gives; L-BFGS's is its last move's, from getMoveStart().
TEST(Methods, StepAndGradientDescribeEveryIteration)
{
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        adamopt::RastriginProblem problem;
        const auto method = k.make(&problem, adamopt::Maths::System);
        const auto* free = dynamic_cast<const ScheduleFreeMethod*>(method.get());
        const auto* lbfgs = dynamic_cast<const LBFGSMethod*>(method.get());
        Vector before{0.3, -0.7};
        Vector gradientAt = before;
        Vector z = before;
        int checked = 0;
        method->setObserver([&](int, double, const Vector& after) {
            const Vector step = method->getStep();
            const Vector g = method->getGradient();
            EXPECT_EQ(g, problem.gradient(gradientAt));
            if (free != nullptr) {
                const Vector& c = free->getAverageWeight();
                for (std::size_t i = 0; i < 2; i++) {
                    EXPECT_EQ(free->getZ()[i], z[i] - step[i]);
                    EXPECT_EQ(after[i], (before[i] * (1.0 - c[i])) + (c[i] * free->getZ()[i]));
                }
                z = free->getZ();
            } else {
                const Vector start =
                    lbfgs != nullptr ? lbfgs->getMoveStart() : startOfStep(*method, before, g);
                EXPECT_EQ(after, (Vector{start[0] - step[0], start[1] - step[1]}));
            }
            before = after;
            gradientAt = method->gradientPoint();
            checked++;
            return true;
        });
        method->setIterationLimit(50);
        method->Solve(before);
        EXPECT_EQ(checked, method->getIterations());
    }
}

// Torch's Adam is AdamW's kernel with the decay moved into the gradient:
// without a decay the two runs are the same bits (torch.optim.Adam and
// AdamW with weight_decay=0 are); with one, AdamW's setter on a torch Adam
// sets the L2 decay, and the run is AdamW's on the gradient g + (lambda * x)
// (its first step worked by hand in method_steps_test.cpp), so not AdamW's.
TEST(Methods, TorchAdamIsAdamWsKernelWithAnL2Decay)
{
    adamopt::RastriginProblem problem;
    const auto run = [&](AdamWMethod& method, double decay) {
        method.setObserver(nullptr);
        method.setIterationLimit(200);
        method.setAlpha(0.01);
        method.setWeightDecay(decay);
        method.Solve({0.3, -0.7});
        return method.getBest();
    };
    TorchAdamMethod torch(&problem);
    AdamWMethod adamw(&problem);
    EXPECT_EQ(run(torch, 0.0), run(adamw, 0.0));
    AdamWMethod& asAdamW = torch;
    const Vector decayed = run(asAdamW, 0.5);
    EXPECT_EQ(torch.getWeightDecay(), 0.5);
    EXPECT_NE(decayed, run(adamw, 0.5));
    EXPECT_THROW(asAdamW.setWeightDecay(-1.0), std::invalid_argument);
    EXPECT_EQ(torch.getWeightDecay(), 0.5);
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
