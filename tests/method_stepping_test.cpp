// Stepping a method from outside (Method::begin and iterate) and its saved
// state (getState, setState), for every method of the catalogue: iterating
// with the gradients Solve asks its problem for gives Solve's iterations bit
// for bit, and a run saved after N iterations and loaded into a method built
// afresh goes on as the uninterrupted one does. The expected values are the
// other path's own: Solve's iterations (whose bits the expected file, the
// reference transcription and PyTorch's runs hold elsewhere) and the run that
// was not interrupted.
#include "row_values.h"
#include "stub_problem.h"
#include <app/catalogue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using row_values::alphaOf;

using adamopt::Maths;
using adamopt::Method;
using adamopt::Problem;
using adamopt::Schedule;
using adamopt::app::MethodRow;
using Vector = std::vector<double>;

bool sameBits(const Vector& a, const Vector& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

bool sameBits(const std::vector<Method::StateEntry>& a, const std::vector<Method::StateEntry>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); i++) {
        if (a[i].name != b[i].name || a[i].scalar != b[i].scalar || !sameBits(a[i].values, b[i].values)) {
            return false;
        }
    }
    return true;
}

// How each method is set: its defaults; or every flag on, an L2 or
// decoupled weight decay, ASGD averaging from its third iteration,
// RMSProp's momentum, a cosine schedule that turns at iteration 8 and
// noisy gradients, so that every branch of the iteration and every entry of
// the state take part.
struct Setting {
    const char* name;
    bool flags;
    std::vector<std::pair<const char*, double>> values; // where the row takes the option
    bool scheduled;
    double noise;
};

const Setting settings[] = {
    {"defaults", false, {}, false, 0.0},
    {"everything",
     true,
     {{"--weight-decay", 0.01}, {"--t0", 2.0}, {"--momentum", 0.5}, {"--alpha", 0.01}},
     true,
     0.1},
};

std::unique_ptr<Method> made(const MethodRow& row, Problem& problem, const Setting& setting)
{
    std::unique_ptr<Method> method = row.make(&problem, Maths::System);
    method->setObserver(nullptr);
    for (const adamopt::app::Parameter& p : row.parameters) {
        if (p.flag && setting.flags) {
            p.set(*method, 1.0);
        }
        for (const auto& [option, value] : setting.values) {
            if (p.option == std::string(option)) {
                p.set(*method, value);
            }
        }
    }
    if (setting.scheduled) {
        method->setSchedule(Schedule::cosine(7, 0.0001));
    }
    method->setNoise(setting.noise);
    method->setSeed(3);
    return method;
}

const Vector start{0.3, -0.7};

TEST(MethodStepping, IteratingWithSolvesGradientsIsSolvesIterations)
{
    const auto problem = adamopt::app::landscapeRows().front().make(Maths::System);
    for (const MethodRow& row : adamopt::app::methodRows()) {
        for (const Setting& setting : settings) {
            SCOPED_TRACE(std::string(row.name) + ", " + setting.name);
            const int count = 20;
            const std::unique_ptr<Method> solved = made(row, *problem, setting);
            solved->setIterationLimit(count);
            std::vector<Vector> points;
            Vector sizes;
            solved->setObserver([&](int, double, const Vector& x) {
                points.push_back(x);
                sizes.push_back(solved->getStepSize());
                return true;
            });
            solved->Solve(start);

            const std::unique_ptr<Method> stepped = made(row, *problem, setting);
            const double alpha = alphaOf(row, *stepped);
            stepped->begin(start);
            ASSERT_EQ(stepped->getIterations(), 0);
            for (std::size_t k = 0; k < points.size(); k++) {
                Vector x = stepped->gradientPoint();
                stepped->iterate(problem->gradient(x));
                ASSERT_TRUE(sameBits(stepped->point(), points[k])) << "iteration " << k + 1;
                ASSERT_TRUE(sameBits(Vector{stepped->getStepSize()}, Vector{sizes[k]}))
                    << "iteration " << k + 1;
                // The method's own alpha between iterations, as after a Solve.
                ASSERT_EQ(alphaOf(row, *stepped), alpha);
            }
            EXPECT_EQ(stepped->getIterations(), solved->getIterations());
            EXPECT_TRUE(sameBits(stepped->getState(), solved->getState()));
            EXPECT_TRUE(sameBits(stepped->getGradient(), solved->getGradient()));
            EXPECT_TRUE(sameBits(stepped->getStep(), solved->getStep()));
            EXPECT_EQ(stepped->getStopReason(), Method::StopReason::NotRun);
            EXPECT_TRUE(std::isnan(stepped->getBestValue()));
        }
    }
}

TEST(MethodStepping, ASavedRunLoadedIntoANewMethodGoesOnAsTheUninterruptedOne)
{
    const auto problem = adamopt::app::landscapeRows().front().make(Maths::System);
    for (const MethodRow& row : adamopt::app::methodRows()) {
        for (const Setting& setting : settings) {
            SCOPED_TRACE(std::string(row.name) + ", " + setting.name);
            const auto steps = [&problem](Method& method, int n) {
                for (int k = 0; k < n; k++) {
                    Vector x = method.gradientPoint();
                    method.iterate(problem->gradient(x));
                }
            };
            const std::unique_ptr<Method> uninterrupted = made(row, *problem, setting);
            uninterrupted->begin(start);
            steps(*uninterrupted, 7);
            const std::vector<Method::StateEntry> saved = uninterrupted->getState();
            steps(*uninterrupted, 13);

            const std::unique_ptr<Method> resumed = made(row, *problem, setting);
            resumed->setState(saved);
            EXPECT_TRUE(sameBits(resumed->getState(), saved));
            EXPECT_EQ(resumed->getIterations(), 7);
            steps(*resumed, 13);
            EXPECT_EQ(resumed->getIterations(), 20);
            EXPECT_TRUE(sameBits(resumed->point(), uninterrupted->point()));
            EXPECT_TRUE(sameBits(resumed->getState(), uninterrupted->getState()));
        }
    }
}

// A Solve that stops at its limit goes on through iterate as a longer one.
TEST(MethodStepping, IteratingAfterASolveGoesOnFromWhereItStopped)
{
    const auto problem = adamopt::app::landscapeRows().front().make(Maths::System);
    for (const MethodRow& row : adamopt::app::methodRows()) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<Method> longer = made(row, *problem, settings[1]);
        longer->setIterationLimit(15);
        longer->Solve(start);
        const std::unique_ptr<Method> shorter = made(row, *problem, settings[1]);
        shorter->setIterationLimit(10);
        shorter->Solve(start);
        // As many as the longer took beyond it: a method that converges
        // within 15 (L-BFGS) stops the longer run early.
        for (int k = shorter->getIterations(); k < longer->getIterations(); k++) {
            Vector x = shorter->gradientPoint();
            shorter->iterate(problem->gradient(x));
        }
        EXPECT_TRUE(sameBits(shorter->getState(), longer->getState()));
    }
}

TEST(MethodStepping, MisuseThrowsAndChangesNothing)
{
    StubProblem problem(2);
    const MethodRow& row = *adamopt::app::findMethod("adamw");
    const std::unique_ptr<Method> method = row.make(&problem, Maths::System);
    EXPECT_THROW(method->iterate({1.0, 1.0}), std::logic_error);
    EXPECT_THROW(method->begin({1.0}), std::invalid_argument);
    EXPECT_THROW(method->begin({1.0, std::nan("")}), std::invalid_argument);
    EXPECT_THROW(method->iterate({1.0, 1.0}), std::logic_error);
    method->begin({1.0, 2.0});
    method->iterate({0.5, -0.5});
    const std::vector<Method::StateEntry> before = method->getState();
    EXPECT_THROW(method->iterate({1.0}), std::invalid_argument);
    EXPECT_THROW(method->iterate({1.0, 1.0, 1.0}), std::invalid_argument);
    EXPECT_TRUE(sameBits(method->getState(), before));

    // Each broken state, and the words that name what is wrong in it.
    struct Broken {
        const char* words;
        void (*breaks)(std::vector<Method::StateEntry>&);
    };
    const Broken cases[] = {
        {"m is missing", [](auto& s) { s.erase(s.begin() + 3); }},
        {"m is given twice", [](auto& s) { s.push_back(s[3]); }},
        {"moment is not in this method's state",
         [](auto& s) {
             s.push_back({"moment", {0.0}, true});
         }},
        {"m takes 2 numbers, not 3 numbers", [](auto& s) { s[3].values.push_back(0.0); }},
        {"m takes 2 numbers, not a number",
         [](auto& s) {
             s[3] = {"m", {0.0}, true};
         }},
        {"step_size takes a number, not 2 numbers",
         [](auto& s) {
             s[2] = {"step_size", {0.0, 0.0}, false};
         }},
        {"iteration takes a whole number", [](auto& s) { s[0].values = {-1.0}; }},
        {"iteration takes a whole number", [](auto& s) { s[0].values = {1.5}; }},
        {"iteration takes a whole number", [](auto& s) { s[0].values = {std::nan("")}; }},
        {"iteration takes a whole number", [](auto& s) { s[0].values = {2147483648.0}; }},
    };
    ASSERT_EQ(before[3].name, "m");
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.words);
        std::vector<Method::StateEntry> state = before;
        state[1].values = {9.0, 9.0};
        c.breaks(state);
        try {
            method->setState(state);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
        }
        EXPECT_TRUE(sameBits(method->getState(), before));
    }

    // The largest count goes no further.
    std::vector<Method::StateEntry> last = before;
    last[0].values = {2147483647.0};
    method->setState(last);
    EXPECT_THROW(method->iterate({1.0, 1.0}), std::overflow_error);
    EXPECT_TRUE(sameBits(method->getState(), last));
}

// A method without a state of its own still saves and loads Method's.
TEST(MethodStepping, GradientDescentsStateIsMethodsAlone)
{
    StubProblem problem(3);
    const std::unique_ptr<Method> method = adamopt::app::findMethod("gd")->make(&problem, Maths::System);
    method->begin({1.0, 2.0, 3.0});
    const std::vector<Method::StateEntry> state = method->getState();
    ASSERT_EQ(state.size(), 3U);
    EXPECT_EQ(state[0].name, "iteration");
    EXPECT_EQ(state[1].name, "point");
    EXPECT_EQ(state[2].name, "step_size");
    EXPECT_TRUE(sameBits(state[1].values, Vector{1.0, 2.0, 3.0}));
    EXPECT_TRUE(std::isnan(state[2].values[0]));
}

} // namespace
