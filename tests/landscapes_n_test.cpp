// The landscapes of any dimension: their boxes, their minima (exact zeros),
// their values and gradients against an exact computation, the chained
// Rosenbrock function of two coordinates against the two-dimensional one,
// the quadratic's eigenvalues, and the refused dimensions and short points.
#include <adamopt/quadraticproblem.h>
#include <adamopt/rastriginnproblem.h>
#include <adamopt/rosenbrocknproblem.h>
#include <adamopt/rosenbrockproblem.h>

#include "exact_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vector = std::vector<double>;

// Destroyed as a final type: Problem's destructor is not virtual.
template <class P>
struct OwnedN final : P {
    using P::P;
};

// The landscape of that name in n coordinates; number is the quadratic's
// condition number.
std::shared_ptr<adamopt::Problem> make(const std::string& name, int n, double number,
                                       adamopt::Maths maths = adamopt::Maths::System)
{
    if (name == "rosenbrock-n") {
        return std::make_shared<OwnedN<adamopt::RosenbrockNProblem>>(n);
    }
    if (name == "rastrigin-n") {
        return std::make_shared<OwnedN<adamopt::RastriginNProblem>>(n, maths);
    }
    return std::make_shared<OwnedN<adamopt::QuadraticProblem>>(n, number);
}

// Each landscape's box in every coordinate, as its header states it.
TEST(LandscapesN, HaveTheirDimensionAndBox)
{
    struct Box {
        const char* name;
        double low, high;
    };
    for (const Box& box :
         {Box{"rosenbrock-n", -2.0, 2.0}, {"rastrigin-n", -5.12, 5.12}, {"quadratic", -1.0, 1.0}}) {
        for (const int n : {2, 3, 10}) {
            SCOPED_TRACE(testing::Message() << box.name << " n=" << n);
            const auto problem = make(box.name, n, 100.0);
            EXPECT_EQ(problem->getDimension(), n);
            EXPECT_EQ(problem->getLeftMargin(), Vector(static_cast<std::size_t>(n), box.low));
            EXPECT_EQ(problem->getRightMargin(), Vector(static_cast<std::size_t>(n), box.high));
        }
    }
}

// Worked by hand: at (1, ..., 1) every p and q of the chained Rosenbrock
// function is exactly 0; at the origin Rastrigin's f is 10n - 10 - ... - 10
// (cos 0 = 1 exactly) and its gradient 0 + W sin 0; the quadratic's terms
// are 0.
TEST(LandscapesN, MinimaAreExactZeros)
{
    for (const int n : {1, 2, 7, 50}) {
        for (const char* name : {"rosenbrock-n", "rastrigin-n", "quadratic"}) {
            if (n == 1 && std::string(name) != "rastrigin-n") {
                continue;
            }
            for (const adamopt::Maths maths : {adamopt::Maths::System, adamopt::Maths::Portable}) {
                SCOPED_TRACE(testing::Message() << name << " n=" << n);
                const auto problem = make(name, n, 1e8, maths);
                Vector x(static_cast<std::size_t>(n), std::string(name) == "rosenbrock-n" ? 1.0 : 0.0);
                EXPECT_EQ(problem->funmin(x), 0.0);
                EXPECT_EQ(problem->gradient(x), Vector(static_cast<std::size_t>(n), 0.0));
            }
        }
    }
}

// f and the gradient at exactly representable points, rounded to the nearest
// double from mpmath at 100 digits: printed by
// tests/reference/landscapes_n.py (written from the formulas alone), which a
// test runs to check that these rows are still what it prints. The classes
// round each operation on their own, so a relative 1e-14 is allowed.
struct ExactNValue {
    const char* name;
    double number;
    Vector x;
    double f;
    Vector g;
};

const ExactNValue exactNValues[] = {
    // clang-format off
    {"rosenbrock-n", 0.0, {-1.25, 2.5, 0.75}, 0x1.8606800000000p+11, {0x1.d040000000000p+8, 0x1.63a8000000000p+12, -0x1.1300000000000p+10}},
    {"rosenbrock-n", 0.0, {0.5, -0.5, 1.5, -1.75, 0.125}, 0x1.4fb6800000000p+11, {0x1.2a00000000000p+7, 0x1.8400000000000p+6, 0x1.4b60000000000p+11, -0x1.65b8000000000p+11, -0x1.25c0000000000p+9}},
    {"rastrigin-n", 0.0, {0.375, -1.625, 2.2}, 0x1.8562bee705663p+5, {0x1.696e3e194bb9dp+5, 0x1.496e3e194bb9dp+5, 0x1.00a0671991bffp+6}},
    {"rastrigin-n", 0.0, {4.5, -0.1, 1.0, 3.75}, 0x1.0cede7ee25e54p+6, {0x1.2000000000000p+3, -0x1.290d977eb0b14p+5, 0x1.0000000000000p+1, -0x1.baa7a2955385ep+5}},
    {"quadratic", 1000000.0, {0.5, -0.25, 0.75, -1.0}, 0x1.eb07f00000000p+18, {0x1.0000000000000p-1, -0x1.9000000000000p+4, 0x1.d4c0000000000p+12, -0x1.e848000000000p+19}},
    {"quadratic", 10.0, {0.9, -0.3, 0.6, 0.2, -0.7}, 0x1.cef00d68e738fp+1, {0x1.ccccccccccccdp-1, -0x1.1124caa98f76fp-1, 0x1.e5b9d136c6d96p+0, 0x1.1feb33c1c381ep+0, -0x1.c000000000000p+2}},
    // clang-format on
};

TEST(LandscapesN, ValuesAndGradientsMatchAnExactComputation)
{
    for (const ExactNValue& v : exactNValues) {
        for (const adamopt::Maths maths : {adamopt::Maths::System, adamopt::Maths::Portable}) {
            SCOPED_TRACE(testing::Message() << v.name << " at x[0] = " << v.x[0]);
            const auto problem = make(v.name, static_cast<int>(v.x.size()), v.number, maths);
            Vector x = v.x;
            expectClose(problem->funmin(x), v.f);
            const Vector g = problem->gradient(x);
            ASSERT_EQ(g.size(), v.g.size());
            for (std::size_t i = 0; i < g.size(); i++) {
                expectClose(g[i], v.g[i]);
            }
        }
    }
}

// In two coordinates the chained form is Rosenbrock's function itself, with
// the same grouping: the same bits at random points.
TEST(LandscapesN, ChainedRosenbrockOfTwoIsRosenbrockBitForBit)
{
    OwnedN<adamopt::RosenbrockNProblem> chained(2);
    OwnedN<adamopt::RosenbrockProblem> plain;
    std::srand(7);
    for (int k = 0; k < 1000; k++) {
        Vector x{4.0 * std::rand() / RAND_MAX - 2.0, 4.0 * std::rand() / RAND_MAX - 1.0};
        EXPECT_EQ(chained.funmin(x), plain.funmin(x));
        EXPECT_EQ(chained.gradient(x), plain.gradient(x));
    }
}

// lambda[0] = 1 and lambda[n-1] = kappa exactly; between them each ratio is
// kappa^(1/(n-1)) (here 10, for kappa = 1e9 over ten eigenvalues) to within
// pow's rounding.
TEST(LandscapesN, QuadraticEigenvaluesAreGeometricFromOneToKappa)
{
    const OwnedN<adamopt::QuadraticProblem> q(10, 1e9);
    const Vector& lambda = q.getEigenvalues();
    ASSERT_EQ(lambda.size(), 10u);
    EXPECT_EQ(lambda.front(), 1.0);
    EXPECT_EQ(lambda.back(), 1e9);
    EXPECT_EQ(q.getCondition(), 1e9);
    for (std::size_t i = 0; i + 1 < lambda.size(); i++) {
        EXPECT_NEAR(lambda[i + 1] / lambda[i], 10.0, 1e-13);
    }
    const OwnedN<adamopt::QuadraticProblem> flat(3, 1.0);
    EXPECT_EQ(flat.getEigenvalues(), (Vector{1.0, 1.0, 1.0}));
}

TEST(LandscapesN, RefuseDimensionsAndConditionNumbersOutsideTheirRange)
{
    EXPECT_THROW(OwnedN<adamopt::RosenbrockNProblem>(1), std::invalid_argument);
    EXPECT_THROW(OwnedN<adamopt::RosenbrockNProblem>(-3), std::invalid_argument);
    EXPECT_THROW(OwnedN<adamopt::RastriginNProblem>(0), std::invalid_argument);
    EXPECT_THROW(OwnedN<adamopt::QuadraticProblem>(1, 10.0), std::invalid_argument);
    for (const double kappa : {0.5, 0.0, -2.0, std::nan(""), HUGE_VAL}) {
        EXPECT_THROW(OwnedN<adamopt::QuadraticProblem>(4, kappa), std::invalid_argument);
    }
}

TEST(LandscapesN, PointsShorterThanTheDimensionAreRejected)
{
    for (const char* name : {"rosenbrock-n", "rastrigin-n", "quadratic"}) {
        SCOPED_TRACE(name);
        const auto problem = make(name, 5, 10.0);
        for (Vector x : {Vector{}, Vector{1.0, 2.0, 3.0, 4.0}}) {
            EXPECT_THROW(problem->funmin(x), std::out_of_range);
            EXPECT_THROW(problem->gradient(x), std::out_of_range);
        }
    }
}

} // namespace
