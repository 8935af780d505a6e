// NetworkProblem: the mean squared error of a small fully connected network
// on a data set of its own, as a problem whose coordinates are the network's
// weights, grouped by layer: the object of the literature on fractal
// trainability borders (Sohl-Dickstein 2024), whose step sizes per layer an
// atlas maps.
//
// The network. n_0 inputs, D hidden layers of n units each (n_1 = … = n_D =
// n) and one output, no biases; layer l (0 … D) is a matrix W_l of n_l rows
// and n_(l+1) columns (n_(D+1) = 1). For a point x,
//   h_0 = x
//   z_l[b] = s_l[b] / r_l,  s_l[b] = sum over a of h_l[a]·W_l[a][b],
//            r_l = sqrt(n_l)                                   (l < D)
//   h_(l+1)[b] = φ(z_l[b])
//   y = s_D[0] / r_D
// (the mean-field parameterisation: every layer divides by the root of its
// fan-in, so that an input of standard normal numbers through standard
// normal weights gives units of variance about 1), with φ one of
//   tanh      φ(z) = tanh(c·z)           φ'(z) = c·(1 − (φ(z)·φ(z)))
//   relu      φ(z) = c·z if above 0, else 0 (NaN stays NaN)
//                                        φ'(z) = c if c·z is above 0, else 0
//   identity  φ(z) = z                   φ'(z) = 1
// c = √2 (0x1.6a09e667f3bcdp+0, the double nearest it), the gain that keeps
// a tanh or relu unit's variance near its input's; tanh is the portable
// maths' (portablemaths.h) with Maths::Portable, else the system's.
// The paper's network is n_0 = 16, n = 16, D = 1, tanh: 16·16 + 16 = 272
// weights.
//
// The coordinates: layer 0's weights first, then layer 1's, …, each matrix
// row after row: W_l[a][b] is coordinate first_l + a·n_(l+1) + b, as torch
// stores x @ W's W of shape (n_l, n_(l+1)). getGroups() names them
// "layer0", "layer1", …, so that a method can give each layer its own step
// size, as torch.optim's parameter groups do.
//
// The loss over P points x_p with targets t_p, e_p = y(x_p) − t_p:
//   f = (sum over p of e_p·e_p) / P
// Its gradient, by back-propagation, with d_p = (2·e_p) / P:
//   g_D[0] = d_p / r_D                      (per point)
//   g_l[b] = (u_l[b]·φ'(z_l[b])) / r_l,   u_l[b] = sum over c of W_(l+1)[b][c]·g_(l+1)[c]
//                                         (l = D−1 … 0)
//   ∂f/∂W_l[a][b] = sum over p of h_l[a]·g_l[b]
// Every sum runs upwards from its first term (a, c or p = 0), each
// operation rounded on its own, as written.
//
// The data, from adamopt's own generator (noise.h), the same bits on every
// machine: input k of point p is normal(seed, 2^63, p·n_0 + k), target p is
// normal(seed, 2^63 + 1, p), and the initial weights (getInitialWeights)
// are coordinate i's normal(seed, 2^63 + 2, i): standard normal numbers, on
// counters that no run's gradient noise reaches (its iterations are below
// 2^31). The paper's data set holds as many points as the network has
// weights, 272.
//
// The box, which only gives random starts (getSample), is [−3, 3] in every
// coordinate: three standard deviations of the initial weights.
//
// f and its gradient are computed together and kept for the latest point
// (compared bit for bit), so that a method's loop, which asks for the value,
// the root mean square of the gradient and the gradient at each new point,
// pays one forward and one backward pass an iteration. A problem must not
// be evaluated in two threads at once (copies may).
#ifndef ADAMOPT_NETWORKPROBLEM_H
#define ADAMOPT_NETWORKPROBLEM_H

#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace adamopt {

enum class Activation { Tanh, Relu, Identity };

// The activation's name ("tanh", "relu", "identity"), and the activation of
// a name; an unknown name throws std::invalid_argument.
const char* toString(Activation activation);
Activation activationNamed(const std::string& name);

// A network's shape and its data set's: the paper's by default.
struct NetworkShape {
    int inputs = 16; // n_0
    int width = 16;  // n, every hidden layer's
    int depth = 1;   // D, hidden layers (0: a linear model y = x·W_0 / r_0)
    int points = 272;
    Activation activation = Activation::Tanh;
    std::uint64_t seed = 0; // the data's and the initial weights'

    // The number of weights: n_0·n + (D − 1)·n·n + n, or n_0 with D = 0.
    // Throws std::invalid_argument unless inputs, width and points are 1 or
    // more, depth 0 or more, and the weights and the inputs' numbers
    // (points·inputs) each fit in an int.
    int weights() const;
};

class NetworkProblem : public Problem {
public:
    // The network of shape s on the data set the generator makes from its
    // seed, with tanh from the maths library m. An unsound shape throws
    // std::invalid_argument (weights()).
    explicit NetworkProblem(const NetworkShape& s, Maths m = Maths::System);

    // The same network on data of one's own: x holds the points' inputs a
    // point after another (s.points·s.inputs numbers), t a target a point;
    // other lengths throw std::invalid_argument. The initial weights are
    // still the generator's.
    NetworkProblem(const NetworkShape& s, std::vector<double> x, std::vector<double> t,
                   Maths m = Maths::System);

    // funmin and gradient at a const point or a temporary (Problem's).
    using Problem::funmin;
    using Problem::gradient;

    // f above. Throws std::out_of_range if x has fewer than weights()
    // coordinates.
    double funmin(std::vector<double>& x) override;

    // ∂f/∂W above, a component per weight.
    // Throws std::out_of_range if x has fewer than weights() coordinates.
    std::vector<double> gradient(std::vector<double>& x) override;

    // "layer0" … "layerD", each layer's weights.
    std::vector<CoordinateGroup> getGroups() const override;

    const NetworkShape& getShape() const { return shape; }
    Maths getMaths() const { return maths; }
    const std::vector<double>& getInputs() const { return inputs; }
    const std::vector<double>& getTargets() const { return targets; }
    // The generator's standard normal weights, a start of the paper's.
    std::vector<double> getInitialWeights() const;
    // Whether the data set is the generator's (the first constructor's), so
    // that the shape alone says what the problem is.
    bool hasGeneratedData() const { return generatedData; }

private:
    // f and the gradient at x, into the latest point's.
    void evaluate(const std::vector<double>& x);

    NetworkShape shape;
    Maths maths;
    bool generatedData = false;
    std::vector<double> inputs;
    std::vector<double> targets;
    // The latest point evaluated, its f and its gradient.
    std::vector<double> at;
    double value = 0.0;
    std::vector<double> slope;
};

} // namespace adamopt

#endif
