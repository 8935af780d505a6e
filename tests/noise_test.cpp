// adamopt's own normal numbers and the noisy gradients a method adds them to.
#include "stub_problem.h"
#include <adamopt/ellipticproblem.h>
#include <adamopt/gradientdescentmethod.h>
#include <adamopt/noise.h>
#include <app/catalogue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using Vector = std::vector<double>;

// Each value as python/noise.py gives it (a transcription of noise.h's
// formulas in Python's integers, with the portable maths' Python twin).
struct NormalCase {
    std::uint64_t seed, iteration, coordinate;
    double z;
};

const NormalCase normalCases[] = {
    {0, 1, 0, -0x1.0095261a1dde8p-2},
    {0, 1, 1, 0x1.5fba5ba8c291cp+0},
    {7, 1, 0, 0x1.482fc7f58f596p-2},
    {7, 1, 1, 0x1.cad2d45faaac0p-1},
    {7, 2, 1, -0x1.10361ac89f7bap-1},
    {UINT64_MAX, 100000, 1, -0x1.8990a1582065ep-4},
    {1, std::uint64_t{1} << 63U, 3, 0x1.f34ed732d9bf4p+0},
};

TEST(Noise, NormalNumbersAreTheTranscriptionsBits)
{
    for (const NormalCase& c : normalCases) {
        SCOPED_TRACE(testing::Message() << c.seed << " " << c.iteration << " " << c.coordinate);
        EXPECT_EQ(adamopt::noise::normal(c.seed, c.iteration, c.coordinate), c.z);
    }
}

// 200,000 numbers: uniforms strictly inside (0, 1), and normals with the
// mean, variance and tails of a standard normal (each bound about five
// standard errors wide), whatever the seed.
TEST(Noise, NumbersAreUniformAndNormal)
{
    const int n = 100000;
    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{12345}}) {
        double sum = 0.0;
        double squares = 0.0;
        int beyondTwo = 0;
        double uniformSum = 0.0;
        for (int t = 1; t <= n; t++) {
            for (std::uint64_t i = 0; i < 2; i++) {
                const double u = adamopt::noise::uniform(seed, static_cast<std::uint64_t>(t), i, 0);
                ASSERT_GT(u, 0.0);
                ASSERT_LT(u, 1.0);
                uniformSum += u;
                const double z = adamopt::noise::normal(seed, static_cast<std::uint64_t>(t), i);
                ASSERT_LT(std::fabs(z), 8.66);
                sum += z;
                squares += z * z;
                beyondTwo += std::fabs(z) > 2.0 ? 1 : 0;
            }
        }
        const double count = 2.0 * n;
        EXPECT_NEAR(uniformSum / count, 0.5, 0.0033);
        EXPECT_NEAR(sum / count, 0.0, 0.012);
        EXPECT_NEAR(squares / count, 1.0, 0.016);
        // P(|z| > 2) = 0.0455 for a standard normal.
        EXPECT_NEAR(beyondTwo / count, 0.0455, 0.0024);
    }
}

TEST(Noise, EveryMethodTakesNoiseAndRefusesABadSigma)
{
    for (const auto& k : adamopt::app::methodRows()) {
        SCOPED_TRACE(k.name);
        adamopt::EllipticProblem problem;
        const auto method = k.make(&problem, adamopt::Maths::System);
        EXPECT_EQ(method->getNoise(), 0.0);
        EXPECT_EQ(method->getSeed(), 0U);
        for (const double bad : {-1e-300, -1.0, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()}) {
            EXPECT_THROW(method->setNoise(bad), std::invalid_argument);
            EXPECT_EQ(method->getNoise(), 0.0);
            EXPECT_EQ(method->getSeed(), 0U);
        }
        // Sigma 0 adds nothing: the plain run, bit for bit, whatever the seed.
        method->setObserver(nullptr);
        method->setIterationLimit(200);
        method->Solve({3.0, -2.0});
        const Vector plain = method->getBest();
        method->setNoise(0.0);
        method->setSeed(99);
        method->Solve({3.0, -2.0});
        EXPECT_EQ(method->getBest(), plain);
        // A noisy run differs, and repeats itself exactly (noise larger than
        // the gradient, so that a method that takes only its sign, Lion, is
        // moved by it too).
        method->setNoise(20.0);
        method->Solve({3.0, -2.0});
        const Vector noisy = method->getBest();
        EXPECT_NE(noisy, plain);
        method->Solve({3.0, -2.0});
        EXPECT_EQ(method->getBest(), noisy);
    }
}

// The step's gradient is the true one plus sigma * z at every iteration,
// and the stopping test keeps the true gradient: a problem whose gradient is
// 0 everywhere converges at the first iteration, though its step moved.
TEST(Noise, TheStepTakesTheNoisyGradientAndTheStopTheTrueOne)
{
    StubProblem flat(2);
    adamopt::GradientDescentMethod method(&flat);
    method.setObserver(nullptr);
    method.setAlpha(0.5);
    method.setNoise(2.0);
    method.setSeed(7);
    method.Solve({1.0, 1.0});
    EXPECT_EQ(method.getStopReason(), adamopt::Method::StopReason::Converged);
    EXPECT_EQ(method.getIterations(), 1);
    // g = 0 + (2 * z), x = 1 + ((-0.5) * g), with z from the table above.
    const Vector g{0.0 + (2.0 * 0x1.482fc7f58f596p-2), 0.0 + (2.0 * 0x1.cad2d45faaac0p-1)};
    EXPECT_EQ(method.getGradient(), g);
    EXPECT_EQ(method.getBest(), (Vector{1.0 + (-0.5 * g[0]), 1.0 + (-0.5 * g[1])}));
}

} // namespace
