// The landscapes that teach the methods: their boxes, their known minima
// (exact zeros), their values and gradients against an exact computation,
// and short points refused.
#include <adamopt/bealeproblem.h>
#include <adamopt/ellipticproblem.h>
#include <adamopt/himmelblauproblem.h>
#include <adamopt/rosenbrockproblem.h>

#include "exact_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vector = std::vector<double>;

// One landscape, built afresh for each use.
struct Landscape {
    const char* name;
    std::function<std::shared_ptr<adamopt::Problem>()> make;
    Vector left, right;
};

// Destroyed as a final type: Problem's destructor is not virtual.
template <class P>
struct Owned final : P {
};

template <class P>
std::shared_ptr<adamopt::Problem> make()
{
    return std::make_shared<Owned<P>>();
}

const Landscape landscapes[] = {
    {"elliptic", make<adamopt::EllipticProblem>, {-5.0, -5.0}, {5.0, 5.0}},
    {"rosenbrock", make<adamopt::RosenbrockProblem>, {-2.0, -1.0}, {2.0, 3.0}},
    {"himmelblau", make<adamopt::HimmelblauProblem>, {-5.0, -5.0}, {5.0, 5.0}},
    {"beale", make<adamopt::BealeProblem>, {-4.5, -4.5}, {4.5, 4.5}},
};

const Landscape& landscape(const std::string& name)
{
    return *std::find_if(std::begin(landscapes), std::end(landscapes),
                         [&](const Landscape& l) { return name == l.name; });
}

TEST(Landscapes, AreTwoDimensionalOnTheirPlottingBoxes)
{
    for (const Landscape& l : landscapes) {
        SCOPED_TRACE(l.name);
        const auto problem = l.make();
        EXPECT_EQ(problem->getDimension(), 2);
        EXPECT_EQ(problem->getLeftMargin(), l.left);
        EXPECT_EQ(problem->getRightMargin(), l.right);
    }
}

// Worked by hand: at each of these minima every bracket of the formula is
// exactly zero in binary floating point (for Beale at (3, 0.5):
// (1.5 - 3) + 1.5, (2.25 - 3) + 0.75 and (2.625 - 3) + 0.375), so f and both
// gradient components are exactly 0.
struct Minimum {
    const char* name;
    double a, b;
};

const Minimum minima[] = {
    {"elliptic", 0.0, 0.0},
    {"rosenbrock", 1.0, 1.0},
    {"himmelblau", 3.0, 2.0},
    {"beale", 3.0, 0.5},
};

TEST(Landscapes, KnownMinimaAreExactZeros)
{
    for (const Minimum& m : minima) {
        SCOPED_TRACE(m.name);
        const auto problem = landscape(m.name).make();
        Vector x{m.a, m.b};
        EXPECT_EQ(problem->funmin(x), 0.0);
        EXPECT_EQ(problem->gradient(x), (Vector{0.0, 0.0}));
        EXPECT_EQ(problem->grms(x), 0.0);
    }
}

// f and the gradient at exactly representable points, rounded to the nearest
// double from mpmath at 100 digits: printed by tests/reference/landscapes.py,
// which a test runs to check that these rows are still what it prints. The
// classes round each operation on their own, so they may differ from the
// exact values in the last bits: a relative 1e-14 is allowed.
struct ExactValue {
    const char* name;
    double a, b;
    double f, ga, gb;
};

const ExactValue exactValues[] = {
    {"elliptic", 1.5, -0.75, 0x1.599999999999ap+0, 0x1.3333333333333p-2, -0x1.8000000000000p+1},
    {"elliptic", -4.25, 3.125, 0x1.5566666666666p+4, -0x1.b333333333333p-1, 0x1.9000000000000p+3},
    {"rosenbrock", -1.25, 2.5, 0x1.73d0000000000p+6, 0x1.d040000000000p+8, 0x1.7700000000000p+7},
    {"rosenbrock", 0.5, -0.5, 0x1.c400000000000p+5, 0x1.2a00000000000p+7, -0x1.2c00000000000p+7},
    {"himmelblau", -2.5, 3.25, 0x1.b080000000000p+1, 0x1.1200000000000p+4, 0x1.5a00000000000p+3},
    {"himmelblau", 1.75, -4.0, 0x1.0211000000000p+8, -0x1.f080000000000p+5, -0x1.87c0000000000p+7},
    {"beale", 2.5, 0.75, 0x1.bf42000000000p+1, -0x1.6818000000000p+1, 0x1.7002000000000p+4},
    {"beale", -1.5, 1.25, 0x1.2b01000000000p+2, 0x1.1b14000000000p+2, -0x1.ebb2000000000p+4},
};

TEST(Landscapes, ValuesAndGradientsMatchAnExactComputation)
{
    for (const ExactValue& v : exactValues) {
        SCOPED_TRACE(testing::Message() << v.name << " at (" << v.a << ", " << v.b << ")");
        const auto problem = landscape(v.name).make();
        Vector x{v.a, v.b};
        expectClose(problem->funmin(x), v.f);
        const Vector g = problem->gradient(x);
        ASSERT_EQ(g.size(), 2u);
        expectClose(g[0], v.ga);
        expectClose(g[1], v.gb);
    }
}

TEST(Landscapes, PointsWithFewerThanTwoCoordinatesAreRejected)
{
    for (const Landscape& l : landscapes) {
        SCOPED_TRACE(l.name);
        const auto problem = l.make();
        for (Vector x : {Vector{}, Vector{1.0}}) {
            EXPECT_THROW(problem->funmin(x), std::out_of_range);
            EXPECT_THROW(problem->gradient(x), std::out_of_range);
        }
    }
}

} // namespace
