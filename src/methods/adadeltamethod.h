// AdadeltaMethod: Zeiler's Adadelta, as PyTorch 1.13's Adadelta computes it:
// each coordinate's step is the gradient scaled by the ratio of two running
// root mean squares, of the past steps and of the past gradients, so its
// units are the point's own and the step size alpha is a plain factor.
//
// The loop and everything else are Method's. At iteration t, per
// coordinate, each operation rounded on its own (with a weight decay
// lambda, g is g + (lambda * x) first):
//     s     = (rho * s) + (((1 - rho) * g) * g)
//     delta = (sqrt(a + epsilon) / sqrt(s + epsilon)) * g
//     a     = (rho * a) + (((1 - rho) * delta) * delta)
//     x     = x - (alpha * delta)
// (PyTorch multiplies s by rho as s * rho; the product is the same.)
// Its progress line, on standard output by default:
//     ADADELTA. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_ADADELTAMETHOD_H
#define ADAMOPT_ADADELTAMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// Adadelta's update of one coordinate in the number type T: the formula
// above, which returns what the loop subtracts.
template <typename T>
struct AdadeltaKernel {
    T alpha, rho, epsilon;
    // The state, each by reference in the formula's order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& s, T& delta, T& a) const
    {
        s = squareAverage(rho, s, g);
        delta = (squareRoot(a + epsilon) / squareRoot(s + epsilon)) * g;
        a = squareAverage(rho, a, delta);
        return alpha * delta;
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.alpha, k.rho, k.epsilon);
    }
};

class AdadeltaMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at PyTorch's
    // defaults.
    explicit AdadeltaMethod(Problem* p);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double r) { storeIfPositive(alpha, r); } // step size (PyTorch's lr), default 1
    void setDecay(double r) { storeIfPositive(rho, r); }   // the averages' decay (PyTorch's rho), default 0.9
    void setEpsilon(double e) { storeIfPositive(epsilon, e); } // offset under both roots, default 1e-6
    // The L2 decay lambda, default 0 (none); a negative or NaN one throws
    // std::invalid_argument and leaves it as it was.
    void setWeightDecay(double lambda) { setL2Decay(lambda, "AdadeltaMethod::setWeightDecay"); }
    double getAlpha() const { return alpha; }
    double getDecay() const { return rho; }
    double getEpsilon() const { return epsilon; }
    double getWeightDecay() const { return getL2Decay(); }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // s, delta and a as the latest iteration left them (zeros before the
    // first): PyTorch's square_avg, the step before alpha, and acc_delta.
    const std::vector<double>& getSquareAverage() const { return s; }
    const std::vector<double>& getDelta() const { return delta; }
    const std::vector<double>& getDeltaAverage() const { return a; }

    // The kernel of an iteration.
    AdadeltaKernel<double> kernel() const { return {alpha, rho, epsilon}; }

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;

private:
    std::vector<double> s;
    std::vector<double> delta;
    std::vector<double> a;
    double alpha = 1.0;
    double rho = 0.9;
    double epsilon = 1e-6;
};

} // namespace adamopt

#endif
