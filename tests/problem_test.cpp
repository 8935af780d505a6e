#include "stub_problem.h"
#include <adamopt/problem.h>
#include <adamopt/rastriginproblem.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

using adamopt::Problem;
using adamopt::RastriginProblem;

namespace {

using Vector = std::vector<double>;

TEST(RastriginProblem, IsTheSquareOfSideTwoAroundTheOrigin)
{
    RastriginProblem problem;
    EXPECT_EQ(problem.getDimension(), 2);
    // The extra parentheses stop the preprocessor from splitting the braced list at its comma into
    // another macro argument.
    EXPECT_EQ(problem.getLeftMargin(), (Vector{-1.0, -1.0}));
    EXPECT_EQ(problem.getRightMargin(), (Vector{1.0, 1.0}));
}

TEST(RastriginProblem, GlobalMinimumIsMinusTwoAtTheOrigin)
{
    RastriginProblem problem;
    Vector origin{0.0, 0.0};
    EXPECT_EQ(problem.funmin(origin), -2.0);
    // Vectors of doubles compare with ==, so a component of -0.0 would pass too.
    EXPECT_EQ(problem.gradient(origin), (Vector{0.0, 0.0}));
    EXPECT_EQ(problem.grms(origin), 0.0);
}

// At these points a fused multiply-add changes the last bit of funmin (either
// product fused), of both gradient components and of grms, so only a build
// that rounds every operation on its own passes. The expected values were
// printed by `tests/reference/adam_reference.py --points`, which evaluates the
// formulas in Python (separately rounded) with the same libm, and checks the
// fused variants with exact rational arithmetic.
struct ExactPoint {
    double a, b;
    double f, ga, gb, rms;
};

// Hexadecimal literals give each expected double to its last bit, so EXPECT_EQ can compare without
// a tolerance.
const ExactPoint exactPoints[] = {
    {0.924, 0.972, 0x1.17c2a78f1e3acp+1, -0x1.9089117a11c97p+3, -0x1.f440f0a28c6b2p+3, 0x1.c52557d093941p+3},
    {0.098, -0.239, 0x1.50bd65837026fp-1, 0x1.1dc70b5281c17p+4, 0x1.007028c77b8a0p+4, 0x1.0f8121a0ddb0fp+4},
    {-0.634, 0.601, 0x1.121389c475802p-1, 0x1.e6330956d427ep+3, -0x1.083d3d9288122p+4, 0x1.fbc774d0f2479p+3},
};

TEST(RastriginProblem, FormulasAreBitExactWithoutFusedMultiplyAdd)
{
    RastriginProblem problem;
    for (const ExactPoint& p : exactPoints) {
        SCOPED_TRACE(testing::Message() << "point (" << p.a << ", " << p.b << ")");
        Vector x{p.a, p.b};
        EXPECT_EQ(problem.funmin(x), p.f);
        EXPECT_EQ(problem.gradient(x), (Vector{p.ga, p.gb}));
        EXPECT_EQ(problem.grms(x), p.rms);
    }
}

TEST(RastriginProblem, GradientMatchesCentralDifferences)
{
    RastriginProblem problem;
    // The truncation error of a central difference scales with h squared, 1e-12 here, and the
    // rounding error with 1/h, about 1e-16 / 1e-6 = 1e-10 for values near 1. Both leave room under
    // the tolerance of 1e-6.
    const double h = 1e-6;
    for (const Vector& point : {Vector{0.3, -0.7}, Vector{-0.81, 0.05}, Vector{0.5, 0.5}}) {
        Vector x = point;
        const Vector g = problem.gradient(x);
        // ASSERT ends the test here on a wrong size, before g[i] could read past the end.
        ASSERT_EQ(g.size(), 2u);
        for (std::size_t i = 0; i < 2; i++) {
            Vector up = point;
            Vector down = point;
            up[i] += h;
            down[i] -= h;
            const double difference = (problem.funmin(up) - problem.funmin(down)) / (2 * h);
            EXPECT_NEAR(g[i], difference, 1e-6)
                << "component " << i << " at (" << point[0] << ", " << point[1] << ")";
        }
    }
}

TEST(RastriginProblem, PointsWithFewerThanTwoCoordinatesAreRejected)
{
    RastriginProblem problem;
    // Elements of an initializer list are const, so x is a copy that can bind to a non-const
    // reference. The single coordinate shows that the second one is checked as well.
    for (Vector x : {Vector{}, Vector{0.5}}) {
        EXPECT_THROW(problem.funmin(x), std::out_of_range) << x.size() << " coordinates";
        EXPECT_THROW(problem.gradient(x), std::out_of_range) << x.size() << " coordinates";
        EXPECT_THROW(problem.grms(x), std::out_of_range) << x.size() << " coordinates";
    }
}

TEST(Problem, SampleTakesOneDrawPerCoordinateInOrder)
{
    const unsigned seed = 12345;
    // Records the seed's first three draws: two are for the sample, and the third must still be
    // next in line after it.
    std::srand(seed);
    const int first = std::rand();
    const int second = std::rand();
    const int third = std::rand();

    RastriginProblem problem;
    std::srand(seed);
    const Vector sample = problem.getSample();
    EXPECT_EQ(std::rand(), third) << "getSample must draw exactly twice";

    // x = (1 - (-1)) * (r / 2147483647) + (-1), coordinate 0 from the first draw.
    ASSERT_EQ(sample.size(), 2u);
    // The quotient runs from 0 to 1, so a draw of 0 gives -1 and a draw of 2147483647 gives 1.
    // Equality is exact, so a sampler that rounds in a different order can fail here.
    EXPECT_EQ(sample[0], 2.0 * (first / 2147483647.0) - 1.0);
    EXPECT_EQ(sample[1], 2.0 * (second / 2147483647.0) - 1.0);

    std::srand(seed);
    EXPECT_EQ(problem.getSample(), sample) << "the same seed gives the same point";
}

TEST(Problem, SamplesStayInTheClosedBox)
{
    RastriginProblem problem;
    std::srand(1);
    for (int i = 0; i < 10000; i++) {
        const Vector x = problem.getSample();
        ASSERT_EQ(x.size(), 2u);
        for (double c : x) {
            // Both ends are allowed, since the smallest and largest draws land exactly on the
            // bounds.
            ASSERT_GE(c, -1.0);
            ASSERT_LE(c, 1.0);
        }
    }
}

TEST(Problem, CoordinateWithEqualBoundsIsSampledExactly)
{
    StubProblem problem(3);
    // Equal bounds have width 0, so any draw adds 0 to the left bound and returns it unchanged,
    // even 0.1, which has no exact binary form. The third width, about 1e300, is still finite.
    Vector left{-2.5, 0.1, 1e300};
    Vector right{-2.5, 0.1, 2e300};
    problem.setLeftMargin(left);
    problem.setRightMargin(right);
    std::srand(3);
    const Vector x = problem.getSample();
    ASSERT_EQ(x.size(), 3u);
    EXPECT_EQ(x[0], -2.5);
    EXPECT_EQ(x[1], 0.1);
    EXPECT_GE(x[2], 1e300);
    EXPECT_LE(x[2], 2e300);
}

TEST(Problem, DimensionZeroHasEmptyBoundsAndSamplesWithoutDrawing)
{
    StubProblem problem(0);
    EXPECT_EQ(problem.getDimension(), 0);
    EXPECT_TRUE(problem.getLeftMargin().empty());
    EXPECT_TRUE(problem.getRightMargin().empty());

    std::srand(99);
    const int firstDraw = std::rand();
    std::srand(99);
    EXPECT_TRUE(problem.getSample().empty());
    EXPECT_EQ(std::rand(), firstDraw) << "an empty sample must not draw";
}

TEST(Problem, NewBoundsAreZero)
{
    StubProblem problem(4);
    // Parentheses choose the count-and-value constructor, four zeros; braces would make the two
    // elements 4 and 0.
    EXPECT_EQ(problem.getLeftMargin(), Vector(4, 0.0));
    EXPECT_EQ(problem.getRightMargin(), Vector(4, 0.0));
}

TEST(Problem, NegativeDimensionIsALengthError)
{
    // The base is constructed before gradientSize, and the stub's cast of -1 merely wraps to a
    // huge size, so the exception has to come from Problem's constructor.
    EXPECT_THROW(StubProblem(-1), std::length_error);
}

TEST(Problem, BoundsAreCopiedInAndOut)
{
    StubProblem problem(2);
    Vector left{-3.0, -4.0};
    Vector right{3.0, 4.0};
    problem.setLeftMargin(left);
    problem.setRightMargin(right);
    left[0] = 100.0;
    right[0] = 100.0;
    EXPECT_EQ(problem.getLeftMargin(), (Vector{-3.0, -4.0}));
    EXPECT_EQ(problem.getRightMargin(), (Vector{3.0, 4.0}));

    Vector copy = problem.getLeftMargin();
    copy[1] = 7.0;
    EXPECT_EQ(problem.getLeftMargin(), (Vector{-3.0, -4.0}));
}

TEST(Problem, CopiesAreIndependentValues)
{
    StubProblem original(2);
    Vector left{-1.0, -2.0};
    original.setLeftMargin(left);
    StubProblem copy = original;
    Vector other{5.0, 6.0};
    copy.setLeftMargin(other);
    EXPECT_EQ(original.getLeftMargin(), (Vector{-1.0, -2.0}));
    EXPECT_EQ(copy.getLeftMargin(), (Vector{5.0, 6.0}));
    EXPECT_EQ(copy.getDimension(), 2);
}

TEST(Problem, SampleRejectsBoundsShorterThanTheDimension)
{
    StubProblem problem(3);
    Vector shortBounds{0.0, 1.0};
    // The setter takes two values for dimension 3 without complaint; the mismatch surfaces in
    // getSample.
    problem.setRightMargin(shortBounds);

    std::srand(5);
    const int firstDraw = std::rand();
    std::srand(5);
    // Coordinates 0 and 1 have both bounds, so a check made coordinate by coordinate would use two
    // draws before failing.
    EXPECT_THROW(problem.getSample(), std::out_of_range);
    EXPECT_EQ(std::rand(), firstDraw) << "a rejected sample must not draw";
}

TEST(Problem, GrmsDividesByTheCoordinatesOfThePoint)
{
    StubProblem problem(3);
    problem.slope = 2.0;
    // Summing all five components would give sqrt(20 / 3), and dividing by five would give sqrt(12
    // / 5), neither of them 2.
    problem.gradientSize = 5; // components beyond the point's are not summed

    Vector three{0.0, 0.0, 0.0};
    EXPECT_EQ(problem.grms(three), 2.0); // sqrt((4 + 4 + 4) / 3)
    // One coordinate in a problem of dimension 3 tells the divisors apart: dividing by the
    // dimension would give sqrt(4 / 3).
    Vector one{0.0};
    EXPECT_EQ(problem.grms(one), 2.0); // sqrt(4 / 1)
    Vector none;
    EXPECT_TRUE(std::isnan(problem.grms(none))); // 0 / 0
}

// A subclass written as every subclass so far: funmin and gradient by
// non-const reference, no using-declaration, and a funmin that writes into
// its argument, to tell the caller's vector from a copy.
class Scribbler : public Problem {
public:
    Scribbler() : Problem(2) {}
    double funmin(std::vector<double>& x) override
    {
        x[0] = 9.0;
        return x[1];
    }
    std::vector<double> gradient(std::vector<double>& x) override { return {x[0], x[1]}; }
};

TEST(Problem, ConstPointsAndTemporariesGoInAsCopies)
{
    // On a landscape: Rastrigin's minimum -2 at the origin, its gradient 0
    // there (-(1 + 1) with cos(0) = 1, sin(0) = 0).
    RastriginProblem rastrigin;
    EXPECT_EQ(rastrigin.funmin({0.0, 0.0}), -2.0);
    EXPECT_EQ(rastrigin.gradient({0.0, 0.0}), (Vector{0.0, 0.0}));
    EXPECT_EQ(rastrigin.grms({0.0, 0.0}), 0.0);

    // A subclass of one's own keeps its non-const calls, which write into
    // the caller's vector as before; through a Problem& the const forms
    // reach it with a copy.
    Scribbler own;
    Vector x{1.0, 2.0};
    EXPECT_EQ(own.funmin(x), 2.0);
    EXPECT_EQ(x, (Vector{9.0, 2.0}));
    Problem& asProblem = own;
    const Vector fixed{1.0, 2.0};
    EXPECT_EQ(asProblem.funmin(fixed), 2.0);
    EXPECT_EQ(asProblem.gradient(fixed), (Vector{1.0, 2.0}));
    EXPECT_EQ(fixed, (Vector{1.0, 2.0}));
    EXPECT_EQ(asProblem.funmin({3.0, 4.0}), 4.0);

    // Bounds from temporaries and const vectors, copied in.
    own.setLeftMargin({-1.0, -2.0});
    own.setRightMargin(fixed);
    EXPECT_EQ(own.getLeftMargin(), (Vector{-1.0, -2.0}));
    EXPECT_EQ(own.getRightMargin(), (Vector{1.0, 2.0}));
}

TEST(Problem, GrmsRejectsAGradientShorterThanThePoint)
{
    StubProblem problem(3);
    // The point needs a third component that this gradient lacks; the slope stays 0, so only the
    // length matters.
    problem.gradientSize = 2;
    Vector x{0.0, 0.0, 0.0};
    EXPECT_THROW(problem.grms(x), std::out_of_range);
}

} // namespace
