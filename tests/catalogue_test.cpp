// The catalogue's landscape rows and the rule for "reached the global
// minimum" that multistart's summary and the page share; what the methods'
// rows give the other layers (their PyTorch counterparts, their Python
// names, their makers). The methods themselves are covered in
// methods_test.cpp, the landscapes' formulas in landscapes_test.cpp.
#include "stub_problem.h"
#include <app/catalogue.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using adamopt::Method;
using adamopt::app::LandscapeRow;
using Vector = std::vector<double>;

// Boxes as the landscapes' headers document them.
struct BoxCase {
    const char* name;
    Vector left, right;
};

const BoxCase boxes[] = {
    {"rastrigin", {-1.0, -1.0}, {1.0, 1.0}},  {"elliptic", {-5.0, -5.0}, {5.0, 5.0}},
    {"rosenbrock", {-2.0, -1.0}, {2.0, 3.0}}, {"himmelblau", {-5.0, -5.0}, {5.0, 5.0}},
    {"beale", {-4.5, -4.5}, {4.5, 4.5}},
};

TEST(Catalogue, EachLandscapeRowBuildsItsProblemInItsBox)
{
    ASSERT_EQ(adamopt::app::landscapeRows().size(), std::size(boxes));
    for (std::size_t i = 0; i < std::size(boxes); i++) {
        const LandscapeRow& row = adamopt::app::landscapeRows()[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(row.name), boxes[i].name);
        const auto problem = row.make(adamopt::Maths::System);
        EXPECT_EQ(problem->getDimension(), 2);
        EXPECT_EQ(problem->getLeftMargin(), boxes[i].left);
        EXPECT_EQ(problem->getRightMargin(), boxes[i].right);
        EXPECT_EQ(adamopt::app::findLandscape(row.name), &row);
    }
    EXPECT_EQ(adamopt::app::findLandscape("sphere"), nullptr);
    EXPECT_EQ(adamopt::app::findMethod("newton"), nullptr);
}

// Every known minimum the page marks is one: f there is the row's minimum
// (exactly at the first, which the literature gives exactly; within 1e-8 at
// Himmelblau's three given to six decimals), and the "reached" threshold
// lies above the minimum.
TEST(Catalogue, KnownMinimaHaveTheRowsMinimumValue)
{
    for (const LandscapeRow& row : adamopt::app::landscapeRows()) {
        SCOPED_TRACE(row.name);
        const auto problem = row.make(adamopt::Maths::System);
        ASSERT_FALSE(row.minima.empty());
        for (std::size_t i = 0; i < row.minima.size(); i++) {
            Vector point{row.minima[i][0], row.minima[i][1]};
            if (i == 0) {
                EXPECT_EQ(problem->funmin(point), row.minimum);
            } else {
                EXPECT_NEAR(problem->funmin(point), row.minimum, 1e-8);
            }
        }
        EXPECT_LT(row.minimum, row.reachedBelow);
    }
}

// Only a converged run reaches the global minimum: a run stopped by its
// limit, a NaN or its observer may be passing through the basin.
TEST(Catalogue, OnlyAConvergedRunBelowTheThresholdReachesTheGlobalMinimum)
{
    using Reason = Method::StopReason;
    const LandscapeRow& rastrigin = *adamopt::app::findLandscape("rastrigin");
    const struct {
        Reason reason;
        double value;
        bool reached;
    } cases[] = {
        {Reason::Converged, -1.995, true},
        {Reason::Converged, -1.99, false},
        {Reason::Converged, -1.88, false},
        {Reason::IterationLimit, -1.995, false},
        {Reason::Observer, -2.0, false},
        {Reason::NotANumber, -2.0, false},
        {Reason::Converged, std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << toString(c.reason) << " " << c.value);
        EXPECT_EQ(adamopt::app::reachedGlobalMinimum(rastrigin, c.reason, c.value), c.reached);
    }
}

// The JSON the page reads names every row in order, with its box and each
// parameter's default (the page's test parses it and builds the page).
TEST(Catalogue, JsonNamesEveryRowInOrder)
{
    const std::string json = adamopt::app::catalogueJson();
    std::size_t at = 0;
    for (const auto& row : adamopt::app::methodRows()) {
        at = json.find(std::string("{\"name\":\"") + row.name + "\"", at);
        EXPECT_NE(at, std::string::npos) << row.name;
    }
    for (const auto& row : adamopt::app::landscapeRows()) {
        at = json.find(std::string("{\"name\":\"") + row.name + "\"", at);
        EXPECT_NE(at, std::string::npos) << row.name;
    }
    EXPECT_NE(json.find("\"left\":[-2,-1],\"right\":[2,3]"), std::string::npos);
    EXPECT_NE(json.find("\"option\":\"--beta2\",\"name\":\"beta2\",\"symbol\":\"β₂\""), std::string::npos);
    EXPECT_NE(json.find("\"default\":0.98999999999999999"), std::string::npos);
    EXPECT_EQ(json.back(), '}');
}

// Each row's PyTorch counterpart gives every parameter of the row once,
// under keywords of its own: torch's optimiser takes each, and nothing the
// row lacks. torch's lr is the step size α in every optimiser.
TEST(Catalogue, EachTorchCounterpartGivesEveryParameterOnce)
{
    for (const auto& row : adamopt::app::methodRows()) {
        SCOPED_TRACE(row.name);
        ASSERT_STRNE(row.torch.optimiser, "");
        std::vector<std::string> given;
        std::vector<std::string> keywords;
        for (const auto& a : row.torch.arguments) {
            EXPECT_TRUE(a.options.size() == 1 || a.options.size() == 2) << a.keyword;
            keywords.emplace_back(a.keyword);
            for (const char* option : a.options) {
                EXPECT_NE(adamopt::app::findParameter(row, option), nullptr) << a.keyword << " " << option;
                given.emplace_back(option);
            }
        }
        std::vector<std::string> own;
        for (const auto& p : row.parameters) {
            own.emplace_back(p.option);
        }
        std::sort(given.begin(), given.end());
        std::sort(own.begin(), own.end());
        EXPECT_EQ(given, own);
        std::sort(keywords.begin(), keywords.end());
        EXPECT_EQ(std::adjacent_find(keywords.begin(), keywords.end()), keywords.end());
        ASSERT_FALSE(row.torch.arguments.empty());
        EXPECT_STREQ(row.torch.arguments.front().keyword, "lr");
        EXPECT_STREQ(row.torch.arguments.front().options.front(), "--alpha");
    }
}

// The Python names: the row's own where it gives them, else the rule
// (catalogue.h), worked by hand: the option in CamelCase, the argument a,
// b or e for α, a β or ε, on for a flag, else the keyword.
struct NameCase {
    const char* option;
    bool flag;
    const char* accessor; // the row's, or nullptr
    const char* argument;
    const char* pythonAccessor;
    const char* pythonArgument;
};

const NameCase nameCases[] = {
    {"--weight-decay", false, nullptr, nullptr, "WeightDecay", "weight_decay"},
    {"--alpha", false, nullptr, nullptr, "Alpha", "a"},
    {"--beta2", false, nullptr, nullptr, "Beta2", "b"},
    {"--epsilon", false, nullptr, nullptr, "Epsilon", "e"},
    {"--amsgrad", true, nullptr, nullptr, "Amsgrad", "on"},
    {"--t0", false, nullptr, nullptr, "T0", "t0"},
    {"--lr-decay", false, "LearningRateDecay", nullptr, "LearningRateDecay", "lr_decay"},
    {"--decay", false, nullptr, "rho", "Decay", "rho"},
};

TEST(Catalogue, PythonNamesAreTheRowsOrTheRules)
{
    for (const NameCase& c : nameCases) {
        SCOPED_TRACE(c.option);
        adamopt::app::Parameter p{c.option, "", "", c.flag, nullptr, nullptr};
        p.accessor = c.accessor;
        p.argument = c.argument;
        EXPECT_EQ(adamopt::app::pythonAccessor(p), c.pythonAccessor);
        EXPECT_EQ(adamopt::app::pythonArgument(p), c.pythonArgument);
    }
    adamopt::app::StateColumn column{"squaresum", "s", true, nullptr};
    EXPECT_EQ(adamopt::app::pythonAccessor(column), "Squaresum");
    column.accessor = "SquareSum";
    EXPECT_EQ(adamopt::app::pythonAccessor(column), "SquareSum");
    column.accessor = "";
    EXPECT_EQ(adamopt::app::pythonAccessor(column), "");
    adamopt::app::MethodRow row = adamopt::app::methodRows().front();
    row.label = "gradient descent";
    row.pythonClass = nullptr;
    EXPECT_EQ(adamopt::app::pythonClass(row), "GradientDescentMethod");
    row.label = "Adam (PyTorch)";
    row.pythonClass = "TorchAdamMethod";
    EXPECT_EQ(adamopt::app::pythonClass(row), "TorchAdamMethod");
}

// A method made with a companion holds it and is of its row's class, as
// one made plainly is; a plain one holds none.
TEST(Catalogue, AMethodMadeWithACompanionHoldsIt)
{
    StubProblem problem(2);
    for (const auto& row : adamopt::app::methodRows()) {
        SCOPED_TRACE(row.name);
        auto companion = std::make_unique<adamopt::app::Companion>();
        const adamopt::app::Companion* held = companion.get();
        const auto made = row.make.accompanied(&problem, adamopt::Maths::System, std::move(companion));
        const auto plain = row.make(&problem, adamopt::Maths::System);
        const adamopt::Method& plainMethod = *plain;
        EXPECT_EQ(adamopt::app::companionOf(*made), held);
        EXPECT_EQ(adamopt::app::companionOf(*plain), nullptr);
        EXPECT_EQ(adamopt::app::madeAs(*made), typeid(plainMethod));
        EXPECT_EQ(adamopt::app::madeAs(*plain), typeid(plainMethod));
        EXPECT_TRUE(row.make.isOf(*made));
        EXPECT_TRUE(row.make.isOf(*plain));
        for (const auto& p : row.parameters) {
            EXPECT_EQ(p.get(*made), p.get(*plain)) << p.option;
        }
    }
}

} // namespace
