// The catalogue's landscape rows and the rule for "reached the global
// minimum" that multistart's summary and the page share. The methods' rows
// are covered in methods_test.cpp, the landscapes' formulas in
// landscapes_test.cpp.
#include <app/catalogue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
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

} // namespace
