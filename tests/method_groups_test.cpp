// A step size per coordinate group (Method::setGroupStepSize), for every
// method of the catalogue: a group with a step size of its own steps as the
// same method with that alpha would, and every other coordinate as the
// method with its own alpha, as torch.optim's parameter groups do. The
// problem's coordinates are independent of one another (each term of the
// objective holds one coordinate), so the expected values are those of two
// runs without groups, one with each alpha, coordinate for coordinate (the
// other path's own bits, which the methods' tables and PyTorch's runs check
// elsewhere).
#include "row_values.h"
#include <app/catalogue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using row_values::alphaOf;

using adamopt::CoordinateGroup;
using adamopt::Maths;
using adamopt::Method;
using adamopt::Schedule;
using adamopt::app::MethodRow;
using Vector = std::vector<double>;

const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The sum over i of (c[i] * x[i]^2) + (0.5 * x[i]): each gradient component,
// (2 * c[i] * x[i]) + 0.5, is its own coordinate's alone.
class Separable : public adamopt::Problem {
public:
    explicit Separable(std::vector<CoordinateGroup> g) : Problem(5), groups(std::move(g)) {}
    using Problem::funmin;
    using Problem::gradient;
    double funmin(Vector& x) override
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < x.size(); i++) {
            sum = sum + ((c[i] * (x[i] * x[i])) + (0.5 * x[i]));
        }
        return sum;
    }
    Vector gradient(Vector& x) override
    {
        Vector g(x.size());
        for (std::size_t i = 0; i < x.size(); i++) {
            g[i] = ((2.0 * c[i]) * x[i]) + 0.5;
        }
        return g;
    }
    std::vector<CoordinateGroup> getGroups() const override { return groups; }
    std::vector<CoordinateGroup> groups;

private:
    Vector c{1.0, 3.0, 0.5, 2.0, 7.0};
};

// "a" holds coordinates 0 and 1, "b" 2 to 4.
const std::vector<CoordinateGroup> twoGroups{{"a", 0, 2}, {"b", 2, 3}};
const Vector groupedStart{0.3, -0.7, 1.1, 0.05, -2.0};

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The row's method on problem, silent, with a cosine schedule, an L2 or
// decoupled weight decay where it takes one and noise, its alpha times
// scale.
std::unique_ptr<Method> made(const MethodRow& row, adamopt::Problem& problem, double scale)
{
    std::unique_ptr<Method> method = row.make(&problem, Maths::Portable);
    method->setObserver(nullptr);
    if (const adamopt::app::Parameter* decay = adamopt::app::findParameter(row, "--weight-decay")) {
        decay->set(*method, 0.01);
    }
    const adamopt::app::Parameter* alpha = adamopt::app::findParameter(row, "--alpha");
    alpha->set(*method, alpha->get(*method) * scale);
    method->setSchedule(Schedule::cosine(7, 0.00001));
    method->setNoise(0.1);
    method->setSeed(5);
    return method;
}

// Whether the row's method takes a step size per group: L-BFGS, whose
// direction is the whole point's (torch's LBFGS takes one parameter group),
// refuses one with std::logic_error.
bool takesGroups(const MethodRow& row)
{
    Separable grouped(twoGroups);
    const std::unique_ptr<Method> method = row.make(&grouped, Maths::System);
    try {
        method->setGroupStepSize("a", 0.5);
    } catch (const std::invalid_argument&) {
        throw; // a logic_error too, but not a refusal of groups
    } catch (const std::logic_error&) {
        return false;
    }
    return true;
}

TEST(MethodGroups, AGroupsOwnStepSizeStepsItAsThatAlphaWould)
{
    for (const MethodRow& row : adamopt::app::methodRows()) {
        if (!takesGroups(row)) {
            continue;
        }
        SCOPED_TRACE(row.name);
        Separable plain({});
        Separable grouped(twoGroups);
        const int count = 25;
        const std::unique_ptr<Method> slow = made(row, plain, 1.0);
        const std::unique_ptr<Method> fast = made(row, plain, 3.0);
        const std::unique_ptr<Method> both = made(row, grouped, 1.0);
        both->setGroupStepSize("a", alphaOf(row, *fast));
        for (Method* method : {slow.get(), fast.get(), both.get()}) {
            method->setIterationLimit(count);
            method->setTolerance(1e-300);
            method->Solve(groupedStart);
            ASSERT_EQ(method->getIterations(), count);
        }
        for (std::size_t i = 0; i < groupedStart.size(); i++) {
            const Method& expected = i < 2 ? *fast : *slow;
            EXPECT_TRUE(sameBits(both->getBest()[i], expected.getBest()[i]))
                << "coordinate " << i << ": " << both->getBest()[i] << " " << expected.getBest()[i];
            EXPECT_TRUE(sameBits(both->getStep()[i], expected.getStep()[i])) << "coordinate " << i;
        }
        // The schedule's latest step size for each group, and the method's
        // own alpha put back.
        const auto state = both->getState();
        const auto entry = [&state](const std::string& name) {
            for (const Method::StateEntry& e : state) {
                if (e.name == name) {
                    return e.values.at(0);
                }
            }
            return notANumber;
        };
        EXPECT_TRUE(sameBits(entry("step_size:a"), fast->getStepSize()));
        EXPECT_TRUE(sameBits(entry("step_size:b"), slow->getStepSize()));
        EXPECT_TRUE(sameBits(both->getStepSize(), slow->getStepSize()));
        EXPECT_EQ(alphaOf(row, *both), alphaOf(row, *slow));
    }
}

TEST(MethodGroups, GroupsWithoutStepSizesOfTheirOwnStepAsOne)
{
    for (const MethodRow& row : adamopt::app::methodRows()) {
        SCOPED_TRACE(row.name);
        Separable plain({});
        Separable grouped(twoGroups);
        const std::unique_ptr<Method> one = made(row, plain, 1.0);
        const std::unique_ptr<Method> two = made(row, grouped, 1.0);
        if (takesGroups(row)) {
            // Set and taken off again.
            two->setGroupStepSize("b", 0.5);
            two->setGroupStepSize("b", notANumber);
        }
        for (Method* method : {one.get(), two.get()}) {
            method->setIterationLimit(15);
            method->Solve(groupedStart);
        }
        for (std::size_t i = 0; i < groupedStart.size(); i++) {
            EXPECT_TRUE(sameBits(one->getBest()[i], two->getBest()[i])) << "coordinate " << i;
        }
    }
}

TEST(MethodGroups, ASavedGroupedRunGoesOnAsTheUninterruptedOne)
{
    for (const MethodRow& row : adamopt::app::methodRows()) {
        if (!takesGroups(row)) {
            continue;
        }
        SCOPED_TRACE(row.name);
        Separable grouped(twoGroups);
        const std::unique_ptr<Method> whole = made(row, grouped, 1.0);
        const std::unique_ptr<Method> saved = made(row, grouped, 1.0);
        const std::unique_ptr<Method> resumed = made(row, grouped, 1.0);
        for (Method* method : {whole.get(), saved.get(), resumed.get()}) {
            method->setGroupStepSize("b", alphaOf(row, *method) / 4.0);
        }
        whole->begin(groupedStart);
        saved->begin(groupedStart);
        const auto iterate = [&grouped](Method& method, int n) {
            for (int k = 0; k < n; k++) {
                method.iterate(grouped.gradient(method.point()));
            }
        };
        iterate(*whole, 12);
        iterate(*saved, 5);
        resumed->setState(saved->getState());
        iterate(*resumed, 7);
        for (std::size_t i = 0; i < groupedStart.size(); i++) {
            EXPECT_TRUE(sameBits(resumed->point()[i], whole->point()[i])) << "coordinate " << i;
        }
    }
}

// A method with no step size, for the refusals.
class Fixed : public Method {
public:
    explicit Fixed(adamopt::Problem* p) : Method(p, nullptr) {}

protected:
    void restart(std::size_t /*n*/) override {}
    void listState(StateList& /*list*/) override {}
    void step(int /*t*/, const Vector& g, Vector& step, Range range) override
    {
        for (std::size_t i = range.first; i < range.end; i++) {
            step[i] = g[i];
        }
    }
};

TEST(MethodGroups, MisuseThrowsAndChangesNothing)
{
    Separable grouped(twoGroups);
    const MethodRow& adam = *adamopt::app::findMethod("adam");
    const std::unique_ptr<Method> method = made(adam, grouped, 1.0);
    const double alpha = alphaOf(adam, *method);
    // Unset: the method's alpha.
    EXPECT_EQ(method->getGroupStepSize("a"), alpha);
    method->setGroupStepSize("a", 0.25);
    EXPECT_EQ(method->getGroupStepSize("a"), 0.25);
    EXPECT_EQ(method->getGroupStepSize("b"), alpha);
    for (const double bad : {0.0, -1.0, -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(method->setGroupStepSize("a", bad), std::invalid_argument) << bad;
    }
    EXPECT_THROW(method->setGroupStepSize("c", 0.5), std::invalid_argument);
    EXPECT_THROW(method->getGroupStepSize("c"), std::invalid_argument);
    EXPECT_EQ(method->getGroupStepSize("a"), 0.25);

    const std::unique_ptr<Method> lbfgs = made(*adamopt::app::findMethod("lbfgs"), grouped, 1.0);
    try {
        lbfgs->setGroupStepSize("a", 0.5);
        ADD_FAILURE() << "L-BFGS took a group's step size";
    } catch (const std::logic_error& e) {
        // torch's own words for its refusal of parameter groups.
        EXPECT_NE(std::strstr(e.what(), "doesn't support per-parameter options (parameter groups)"), nullptr)
            << e.what();
    }
    EXPECT_EQ(lbfgs->getGroupStepSize("a"), alphaOf(*adamopt::app::findMethod("lbfgs"), *lbfgs));
    Fixed fixed(&grouped);
    EXPECT_THROW(fixed.setGroupStepSize("a", 0.5), std::logic_error);
    EXPECT_THROW(fixed.getGroupStepSize("a"), std::logic_error);

    // Groups that do not cover the point in order are refused once a group
    // has a step size of its own.
    Separable gappy({{"a", 0, 2}, {"b", 3, 2}});
    const std::unique_ptr<Method> gapped = made(adam, gappy, 1.0);
    gapped->setIterationLimit(3);
    gapped->Solve(groupedStart); // no step size of a group's own: one group
    gapped->setGroupStepSize("a", 0.5);
    EXPECT_THROW(gapped->Solve(groupedStart), std::invalid_argument);
    EXPECT_EQ(gapped->getStopReason(), Method::StopReason::NotRun);
}

} // namespace
