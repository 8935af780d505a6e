// NetworkProblem: its weights and layers for a table of shapes, f and the
// gradient of tiny networks worked by hand, values that do not depend on
// what was evaluated before (the latest point's results are kept), and the
// refused shapes, data and points. Its gradient on the generator's data is
// checked against a numpy transcription and torch's autograd in
// tests/python/test_network.py.
#include <adamopt/networkproblem.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Vector = std::vector<double>;
using adamopt::Activation;
using adamopt::NetworkShape;

// Destroyed as a final type: Problem's destructor is not virtual.
struct Network final : adamopt::NetworkProblem {
    using adamopt::NetworkProblem::NetworkProblem;
};

constexpr double gain = 0x1.6a09e667f3bcdp+0; // √2 as the header states it

NetworkShape shapeOf(int inputs, int width, int depth, int points, Activation activation = Activation::Tanh)
{
    NetworkShape shape;
    shape.inputs = inputs;
    shape.width = width;
    shape.depth = depth;
    shape.points = points;
    shape.activation = activation;
    return shape;
}

// The weights counted by hand from the layers' matrices (n_0 × n, n × n for
// each further hidden layer, n × 1), and the groups' first coordinates.
TEST(NetworkProblem, HasALayerOfWeightsPerGroup)
{
    struct Case {
        int inputs, width, depth;
        std::vector<std::size_t> counts; // each layer's weights
    };
    const Case cases[] = {
        {16, 16, 1, {256, 16}},    // the paper's: 272
        {3, 5, 0, {3}},            // a linear model: x·W_0 / r_0
        {2, 4, 3, {8, 16, 16, 4}}, // three hidden layers
        {1, 1, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs, width " << c.width << ", depth " << c.depth);
        const Network net(shapeOf(c.inputs, c.width, c.depth, 5));
        std::size_t first = 0;
        const auto groups = net.getGroups();
        ASSERT_EQ(groups.size(), c.counts.size());
        for (std::size_t l = 0; l < groups.size(); l++) {
            EXPECT_EQ(groups[l].name, "layer" + std::to_string(l));
            EXPECT_EQ(groups[l].first, first);
            EXPECT_EQ(groups[l].count, c.counts[l]);
            first += c.counts[l];
        }
        EXPECT_EQ(static_cast<std::size_t>(net.getDimension()), first);
        EXPECT_EQ(net.getLeftMargin(), Vector(first, -3.0));
        EXPECT_EQ(net.getRightMargin(), Vector(first, 3.0));
        EXPECT_EQ(net.getInitialWeights().size(), first);
        EXPECT_EQ(net.getInputs().size(), static_cast<std::size_t>(5 * c.inputs));
        EXPECT_EQ(net.getTargets().size(), 5U);
    }
}

// Worked by hand, every operation exact (powers of two, or √2 and √2·√2
// rounded once, as the header's formulas round them).
TEST(NetworkProblem, ValuesAndGradientsOfTinyNetworksWorkedByHand)
{
    struct Case {
        const char* what;
        NetworkShape shape;
        Vector x, targets, weights;
        double f;
        Vector g;
    };
    const double two = gain * gain; // √2·√2 rounded: 2.0000000000000004
    const Case cases[] = {
        // x = 1, 2 through h = x·W_0 (r_0 = 1), y = (h·W_1) / 2 (r_1 = 2): y = 0
        // at both points, e = −0.5 and 1, f = (0.25 + 1) / 2; d_p = e_p,
        // g_1 = d/2, ∂W_1[a] = Σ h[a]·g_1, u = W_1·g_1, ∂W_0[b] = Σ x·u[b].
        {"identity, 1 input, 4 units, 2 points",
         shapeOf(1, 4, 1, 2, Activation::Identity),
         {1.0, 2.0},
         {0.5, -1.0},
         {1.0, 0.5, -1.0, 2.0, 1.0, 1.0, 0.5, -0.5},
         0.625,
         {0.75, 0.75, 0.375, -0.375, 0.75, 0.375, -0.75, 1.5}},
        // z = 1: h = √2, y = √2, e = √2, f = √2·√2; d = 2√2 (exact: times 2),
        // ∂W_1 = h·d = 2(√2·√2); u = d, φ' = √2: ∂W_0 = 2(√2·√2).
        {"relu above 0",
         shapeOf(1, 1, 1, 1, Activation::Relu),
         {1.0},
         {0.0},
         {1.0, 1.0},
         two,
         {2 * two, 2 * two}},
        // z = −1: h = 0, y = 0, e = −1, d = −2; ∂W_1 = 0·(−2); φ' = 0.
        {"relu below 0", shapeOf(1, 1, 1, 1, Activation::Relu), {1.0}, {1.0}, {-1.0, 1.0}, 1.0, {0.0, 0.0}},
        // W_0 = 0: h = tanh 0 = 0, y = 0, e = 0.5, f = 0.25, d = 1, ∂W_1 = 0,
        // u = 1, φ'(0) = √2·(1 − 0): ∂W_0 = √2.
        {"tanh at 0", shapeOf(1, 1, 1, 1, Activation::Tanh), {1.0}, {-0.5}, {0.0, 1.0}, 0.25, {gain, 0.0}},
        // A linear model of 4 inputs (r_0 = 2): y = (1 + 1 − 1 + 3) / 2 = 2,
        // e = 2, f = 4, d = 4, g = d / 2 = 2, ∂W_0 = x·2.
        {"no hidden layer",
         shapeOf(4, 3, 0, 1, Activation::Tanh),
         {1.0, -1.0, 0.5, 3.0},
         {0.0},
         {1.0, -1.0, -2.0, 1.0},
         4.0,
         {2.0, -2.0, 1.0, 6.0}},
    };
    for (const Case& c : cases) {
        for (const adamopt::Maths maths : {adamopt::Maths::System, adamopt::Maths::Portable}) {
            SCOPED_TRACE(c.what);
            Network net(c.shape, c.x, c.targets, maths);
            Vector w = c.weights;
            EXPECT_EQ(net.funmin(w), c.f);
            EXPECT_EQ(net.gradient(w), c.g);
        }
    }
}

// The latest point's f and gradient are kept: at a point that differs from
// the one before in its last coordinate only, or at the first point again,
// the values are a fresh network's.
TEST(NetworkProblem, KeepsNoStaleResults)
{
    const NetworkShape shape = shapeOf(3, 4, 2, 7);
    Network net(shape);
    const Vector a = net.getInitialWeights();
    Vector b = a;
    b.back() = b.back() + 0.5;
    for (const Vector& x : {a, b, a, b, b}) {
        Network fresh(shape);
        EXPECT_EQ(net.funmin(x), fresh.funmin(x));
        EXPECT_EQ(net.gradient(x), Network(shape).gradient(x));
    }
    Vector shorter(a.begin(), a.end() - 1);
    EXPECT_THROW(net.funmin(shorter), std::out_of_range);
    EXPECT_THROW(net.gradient(shorter), std::out_of_range);
}

TEST(NetworkProblem, RefusesUnsoundShapesAndData)
{
    const NetworkShape refused[] = {
        shapeOf(0, 16, 1, 272),      shapeOf(16, 0, 1, 272),  shapeOf(16, 16, -1, 272),
        shapeOf(16, 16, 1, 0),       shapeOf(1, 46341, 2, 1), // 46341² weights overflow an int
        shapeOf(65536, 1, 1, 65536),                          // the inputs' numbers overflow an int
    };
    for (const NetworkShape& shape : refused) {
        SCOPED_TRACE(testing::Message()
                     << shape.inputs << " " << shape.width << " " << shape.depth << " " << shape.points);
        EXPECT_THROW(shape.weights(), std::invalid_argument);
        EXPECT_THROW(Network{shape}, std::invalid_argument);
    }
    const NetworkShape small = shapeOf(2, 3, 1, 2);
    EXPECT_THROW(Network(small, Vector(3, 0.0), Vector(2, 0.0)), std::invalid_argument);
    EXPECT_THROW(Network(small, Vector(4, 0.0), Vector(3, 0.0)), std::invalid_argument);
    EXPECT_NO_THROW(Network(small, Vector(4, 0.0), Vector(2, 0.0)));
    EXPECT_THROW(adamopt::activationNamed("sigmoid"), std::invalid_argument);
    for (const Activation a : {Activation::Tanh, Activation::Relu, Activation::Identity}) {
        EXPECT_EQ(adamopt::activationNamed(adamopt::toString(a)), a);
    }
}

} // namespace
