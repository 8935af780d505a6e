#include "networkproblem.h"
#include "detail/exactness.h"
#include "noise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace adamopt {

namespace {

constexpr double gain = 0x1.6a09e667f3bcdp+0; // √2, the double nearest it
constexpr std::uint64_t dataStream = 0x8000000000000000U;

// The shape's weights, checked before the base is built.
int checkedWeights(const NetworkShape& shape)
{
    return shape.weights();
}

std::vector<double> generated(const NetworkShape& shape, std::uint64_t stream, std::size_t count)
{
    std::vector<double> numbers(count);
    for (std::size_t i = 0; i < count; i++) {
        numbers[i] = noise::normal(shape.seed, dataStream + stream, i);
    }
    return numbers;
}

double systemTanh(double x)
{
    return std::tanh(x);
}

// A layer's place among the coordinates and its matrix's shape.
struct Layer {
    std::size_t first;
    std::size_t rows;
    std::size_t columns;
    double root; // r_l = sqrt(rows)
};

std::vector<Layer> layersOf(const NetworkShape& s)
{
    std::vector<Layer> layers;
    std::size_t first = 0;
    for (int l = 0; l <= s.depth; l++) {
        const auto rows = static_cast<std::size_t>(l == 0 ? s.inputs : s.width);
        const std::size_t columns = l == s.depth ? 1U : static_cast<std::size_t>(s.width);
        layers.push_back({first, rows, columns, std::sqrt(static_cast<double>(rows))});
        first += rows * columns;
    }
    return layers;
}

} // namespace

const char* toString(Activation activation)
{
    switch (activation) {
    case Activation::Tanh:
        return "tanh";
    case Activation::Relu:
        return "relu";
    case Activation::Identity:
        return "identity";
    }
    return "?";
}

Activation activationNamed(const std::string& name)
{
    for (const Activation a : {Activation::Tanh, Activation::Relu, Activation::Identity}) {
        if (name == toString(a)) {
            return a;
        }
    }
    throw std::invalid_argument("NetworkProblem: the activation is tanh, relu or identity, not '" + name +
                                "'");
}

int NetworkShape::weights() const
{
    if (inputs < 1 || width < 1 || points < 1 || depth < 0) {
        throw std::invalid_argument(
            "NetworkProblem: the inputs, the width and the points are 1 or more, the depth 0 or more");
    }
    constexpr long long most = std::numeric_limits<int>::max();
    const long long n0 = inputs;
    const long long n = width;
    long long count = depth == 0 ? n0 : (n0 * n) + n;
    for (int l = 1; l < depth && count <= most; l++) {
        count += n * n;
    }
    if (count > most || static_cast<long long>(points) * n0 > most) {
        throw std::invalid_argument(
            "NetworkProblem: the weights or the inputs' numbers do not fit in an int");
    }
    return static_cast<int>(count);
}

NetworkProblem::NetworkProblem(const NetworkShape& s, Maths m)
    : NetworkProblem(s,
                     generated(s, 0,
                               static_cast<std::size_t>((checkedWeights(s), s.points)) *
                                   static_cast<std::size_t>(s.inputs)),
                     generated(s, 1, static_cast<std::size_t>(s.points)), m)
{
    generatedData = true;
}

NetworkProblem::NetworkProblem(const NetworkShape& s, std::vector<double> x, std::vector<double> t, Maths m)
    : Problem(checkedWeights(s)), shape(s), maths(m), inputs(std::move(x)), targets(std::move(t))
{
    if (inputs.size() != static_cast<std::size_t>(s.points) * static_cast<std::size_t>(s.inputs) ||
        targets.size() != static_cast<std::size_t>(s.points)) {
        throw std::invalid_argument(
            "NetworkProblem: the data hold points x inputs numbers and a target a point");
    }
    const auto n = static_cast<std::size_t>(getDimension());
    setLeftMargin(std::vector<double>(n, -3.0));
    setRightMargin(std::vector<double>(n, 3.0));
}

std::vector<CoordinateGroup> NetworkProblem::getGroups() const
{
    std::vector<CoordinateGroup> groups;
    for (const Layer& layer : layersOf(shape)) {
        groups.push_back({"layer" + std::to_string(groups.size()), layer.first, layer.rows * layer.columns});
    }
    return groups;
}

std::vector<double> NetworkProblem::getInitialWeights() const
{
    return generated(shape, 2, static_cast<std::size_t>(getDimension()));
}

double NetworkProblem::funmin(std::vector<double>& x)
{
    evaluate(x);
    return value;
}

std::vector<double> NetworkProblem::gradient(std::vector<double>& x)
{
    evaluate(x);
    return slope;
}

void NetworkProblem::evaluate(const std::vector<double>& x)
{
    const auto n = static_cast<std::size_t>(getDimension());
    if (x.size() < n) {
        throw std::out_of_range(
            "NetworkProblem: the point has fewer coordinates than the network has weights");
    }
    if (at.size() == n && std::memcmp(at.data(), x.data(), n * sizeof(double)) == 0) {
        return;
    }
    double (*const squash)(double) = maths == Maths::Portable ? portable::tanh : systemTanh;
    const std::vector<Layer> layers = layersOf(shape);
    const std::size_t depth = layers.size() - 1;
    const double* w = x.data();
    const auto count = static_cast<double>(shape.points);
    // h[l]: layer l's input at this point (h[0] the point's inputs); z[l]:
    // layer l's z for l < D, then the back-signals g[l].
    std::vector<std::vector<double>> h(layers.size());
    std::vector<std::vector<double>> z(layers.size());
    for (std::size_t l = 0; l < layers.size(); l++) {
        h[l].resize(layers[l].rows);
        z[l].resize(layers[l].columns);
    }
    std::vector<double> g(n, 0.0);
    std::vector<double> s;
    std::vector<double> u;
    double f = 0.0;
    const auto inputCount = static_cast<std::size_t>(shape.inputs);
    for (std::size_t p = 0; p < targets.size(); p++) {
        std::copy_n(inputs.begin() + static_cast<std::ptrdiff_t>(p * inputCount), inputCount, h[0].begin());
        // Forward: s_l[b] = sum over a of h_l[a]·W_l[a][b], a from 0 upwards
        // for every b at once.
        for (std::size_t l = 0; l <= depth; l++) {
            const Layer& L = layers[l];
            const double* W = w + L.first;
            s.resize(L.columns);
            for (std::size_t b = 0; b < L.columns; b++) {
                s[b] = h[l][0] * W[b];
            }
            for (std::size_t a = 1; a < L.rows; a++) {
                const double ha = h[l][a];
                const double* row = W + (a * L.columns);
                for (std::size_t b = 0; b < L.columns; b++) {
                    s[b] = s[b] + (ha * row[b]);
                }
            }
            for (std::size_t b = 0; b < L.columns; b++) {
                z[l][b] = s[b] / L.root;
            }
            if (l < depth) {
                for (std::size_t b = 0; b < L.columns; b++) {
                    const double zb = z[l][b];
                    switch (shape.activation) {
                    case Activation::Tanh:
                        h[l + 1][b] = squash(gain * zb);
                        break;
                    case Activation::Relu: {
                        const double v = gain * zb;
                        h[l + 1][b] = v > 0.0 || std::isnan(v) ? v : 0.0;
                        break;
                    }
                    case Activation::Identity:
                        h[l + 1][b] = zb;
                        break;
                    }
                }
            }
        }
        const double e = z[depth][0] - targets[p];
        f = p == 0 ? e * e : f + (e * e);
        // Backward: z[l] becomes g_l, layer by layer from the output.
        const double d = (2.0 * e) / count;
        z[depth][0] = d / layers[depth].root;
        for (std::size_t l = depth; l-- > 0;) {
            const Layer& L = layers[l];
            const Layer& next = layers[l + 1];
            const double* W = w + next.first;
            u.assign(next.rows, 0.0);
            for (std::size_t b = 0; b < next.rows; b++) {
                const double* row = W + (b * next.columns);
                double sum = row[0] * z[l + 1][0];
                for (std::size_t c = 1; c < next.columns; c++) {
                    sum = sum + (row[c] * z[l + 1][c]);
                }
                u[b] = sum;
            }
            for (std::size_t b = 0; b < L.columns; b++) {
                double slopeAt = 1.0;
                if (shape.activation == Activation::Tanh) {
                    const double t = h[l + 1][b];
                    slopeAt = gain * (1.0 - (t * t));
                } else if (shape.activation == Activation::Relu) {
                    slopeAt = gain * z[l][b] > 0.0 ? gain : 0.0;
                }
                z[l][b] = (u[b] * slopeAt) / L.root;
            }
        }
        // ∂f/∂W_l[a][b] = sum over p of h_l[a]·g_l[b], p from 0 upwards.
        for (std::size_t l = 0; l <= depth; l++) {
            const Layer& L = layers[l];
            double* G = g.data() + L.first;
            const double* back = z[l].data();
            for (std::size_t a = 0; a < L.rows; a++) {
                const double ha = h[l][a];
                double* row = G + (a * L.columns);
                if (p == 0) {
                    for (std::size_t b = 0; b < L.columns; b++) {
                        row[b] = ha * back[b];
                    }
                } else {
                    for (std::size_t b = 0; b < L.columns; b++) {
                        row[b] = row[b] + (ha * back[b]);
                    }
                }
            }
        }
    }
    value = f / count;
    slope = std::move(g);
    at.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace adamopt
