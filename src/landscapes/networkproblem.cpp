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

constexpr double sqrtTwo = 0x1.6a09e667f3bcdp+0; // √2, the double nearest it
constexpr std::uint64_t networkDataStream = 0x8000000000000000U;

// The shape's weights, checked before the base is built.
int checkedShape(const NetworkShape& shape)
{
    return shape.weights();
}

// The generator's counters: one stream for the inputs, one for the targets,
// one for the initial weights.
enum class DataStream : std::uint64_t { Inputs = 0, Targets = 1, Weights = 2 };

std::vector<double> generatedNumbers(const NetworkShape& shape, DataStream stream, std::size_t count)
{
    std::vector<double> numbers(count);
    for (std::size_t i = 0; i < count; i++) {
        numbers[i] = noise::normal(shape.seed, networkDataStream + static_cast<std::uint64_t>(stream), i);
    }
    return numbers;
}

double systemTanhOf(double x)
{
    return std::tanh(x);
}

// A layer's place among the coordinates and its matrix's shape.
struct NetworkLayer {
    std::size_t first;
    std::size_t rows;
    std::size_t columns;
    double root; // r_l = sqrt(rows)
};

std::vector<NetworkLayer> networkLayers(const NetworkShape& s)
{
    std::vector<NetworkLayer> layers;
    std::size_t first = 0;
    for (int l = 0; l <= s.depth; l++) {
        const auto rows = static_cast<std::size_t>(l == 0 ? s.inputs : s.width);
        const std::size_t columns = l == s.depth ? 1U : static_cast<std::size_t>(s.width);
        layers.push_back({first, rows, columns, std::sqrt(static_cast<double>(rows))});
        first += rows * columns;
    }
    return layers;
}

// One point's way through the network and back (the header's formulas):
// forward gives each layer's input h_l and z_l, backward turns z_l into the
// back-signal g_l, accumulate adds h_l[a]·g_l[b] to the gradient.
class NetworkPass {
public:
    NetworkPass(std::vector<NetworkLayer> shape, Activation kind, double (*tanhOf)(double))
        : layers(std::move(shape)), activation(kind), squash(tanhOf), h(layers.size()), z(layers.size())
    {
        for (std::size_t l = 0; l < layers.size(); l++) {
            h[l].resize(layers[l].rows);
            z[l].resize(layers[l].columns);
        }
    }

    // h_0 = the point's inputs, then every layer: z_l[b] = s_l[b] / r_l,
    // s_l[b] = sum over a of h_l[a]·W_l[a][b] (a upwards, every b at once),
    // h_(l+1) = φ(z_l).
    void forward(const std::vector<double>& weights, const double* point)
    {
        std::copy_n(point, h[0].size(), h[0].begin());
        for (std::size_t l = 0; l < layers.size(); l++) {
            const NetworkLayer& L = layers[l];
            const double* W = weights.data() + L.first;
            double* s = z[l].data();
            const double h0 = h[l][0];
            for (std::size_t b = 0; b < L.columns; b++) {
                s[b] = h0 * W[b];
            }
            for (std::size_t a = 1; a < L.rows; a++) {
                const double ha = h[l][a];
                const double* row = W + (a * L.columns);
                for (std::size_t b = 0; b < L.columns; b++) {
                    s[b] = s[b] + (ha * row[b]);
                }
            }
            for (std::size_t b = 0; b < L.columns; b++) {
                s[b] = s[b] / L.root;
            }
            if (l + 1 < layers.size()) {
                activate(z[l], h[l + 1]);
            }
        }
    }

    // y, the last layer's z.
    double output() const { return z.back()[0]; }

    // From d = (2·e) / P: g_D[0] = d / r_D, then for l = D−1 … 0
    // g_l[b] = (u_l[b]·φ'(z_l[b])) / r_l, u_l[b] = sum over c of
    // W_(l+1)[b][c]·g_(l+1)[c] (c upwards).
    void backward(const std::vector<double>& weights, double d)
    {
        z.back()[0] = d / layers.back().root;
        for (std::size_t l = layers.size() - 1; l-- > 0;) {
            const NetworkLayer& next = layers[l + 1];
            const double* W = weights.data() + next.first;
            const double* back = z[l + 1].data();
            for (std::size_t b = 0; b < next.rows; b++) {
                const double* row = W + (b * next.columns);
                double u = row[0] * back[0];
                for (std::size_t c = 1; c < next.columns; c++) {
                    u = u + (row[c] * back[c]);
                }
                z[l][b] = (u * slope(l, b)) / layers[l].root;
            }
        }
    }

    // G[first_l + a·n_(l+1) + b] = h_l[a]·g_l[b] at the first point, else
    // G + that: the sum over the points from the first upwards.
    void accumulate(double* G, bool first) const
    {
        for (std::size_t l = 0; l < layers.size(); l++) {
            const NetworkLayer& L = layers[l];
            const double* back = z[l].data();
            for (std::size_t a = 0; a < L.rows; a++) {
                const double ha = h[l][a];
                double* row = G + L.first + (a * L.columns);
                if (first) {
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

private:
    void activate(const std::vector<double>& in, std::vector<double>& out) const
    {
        for (std::size_t b = 0; b < in.size(); b++) {
            const double v = activation == Activation::Identity ? in[b] : sqrtTwo * in[b];
            if (activation == Activation::Tanh) {
                out[b] = squash(v);
            } else {
                out[b] = activation == Activation::Identity || v > 0.0 || std::isnan(v) ? v : 0.0;
            }
        }
    }

    // φ'(z_l[b]), from z_l[b] or φ(z_l[b]) = h_(l+1)[b].
    double slope(std::size_t l, std::size_t b) const
    {
        const double phi = h[l + 1][b];
        switch (activation) {
        case Activation::Tanh:
            return sqrtTwo * (1.0 - (phi * phi));
        case Activation::Relu:
            return sqrtTwo * z[l][b] > 0.0 ? sqrtTwo : 0.0;
        case Activation::Identity:
            break;
        }
        return 1.0;
    }

    std::vector<NetworkLayer> layers;
    Activation activation;
    double (*squash)(double);
    std::vector<std::vector<double>> h; // each layer's input at this point
    std::vector<std::vector<double>> z; // each layer's z, then its back-signal
};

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
                     generatedNumbers(s, DataStream::Inputs,
                                      static_cast<std::size_t>((checkedShape(s), s.points)) *
                                          static_cast<std::size_t>(s.inputs)),
                     generatedNumbers(s, DataStream::Targets, static_cast<std::size_t>(s.points)), m)
{
    generatedData = true;
}

NetworkProblem::NetworkProblem(const NetworkShape& s, std::vector<double> x, std::vector<double> t, Maths m)
    : Problem(checkedShape(s)), shape(s), maths(m), inputs(std::move(x)), targets(std::move(t))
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
    for (const NetworkLayer& layer : networkLayers(shape)) {
        groups.push_back({"layer" + std::to_string(groups.size()), layer.first, layer.rows * layer.columns});
    }
    return groups;
}

std::vector<double> NetworkProblem::getInitialWeights() const
{
    return generatedNumbers(shape, DataStream::Weights, static_cast<std::size_t>(getDimension()));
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
    NetworkPass pass(networkLayers(shape), shape.activation,
                     maths == Maths::Portable ? portable::tanh : systemTanhOf);
    const auto inputCount = static_cast<std::size_t>(shape.inputs);
    std::vector<double> g(n, 0.0);
    double f = 0.0;
    for (std::size_t p = 0; p < targets.size(); p++) {
        pass.forward(x, inputs.data() + (p * inputCount));
        const double e = pass.output() - targets[p];
        f = p == 0 ? e * e : f + (e * e);
        pass.backward(x, (2.0 * e) / static_cast<double>(targets.size()));
        pass.accumulate(g.data(), p == 0);
    }
    value = f / static_cast<double>(targets.size());
    slope = std::move(g);
    at.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace adamopt
