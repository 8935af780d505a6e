// RMSPropMethod: steps scaled by a decaying average of squared gradients.
// Per coordinate, each operation rounded on its own (PyTorch's RMSprop;
// with a weight decay lambda, g is g + (lambda * x) first):
//     s = (s * rho) + (((1 - rho) * g) * g)
//     d = sqrt(s) + epsilon
//     x = x + (((-alpha) * g) / d)
// Centred, the average a of the gradients is taken off:
//     a = (a * rho) + ((1 - rho) * g);   d = sqrt(s - (a * a)) + epsilon
// With a momentum mu above 0, a buffer b (0 at first) carries the steps:
//     b = (b * mu) + (g / d);            x = x + ((-alpha) * b)
// The loop and everything else are Method's. Its progress line, on standard
// output by default:
//     RMSPROP. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_RMSPROPMETHOD_H
#define ADAMOPT_RMSPROPMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// RMSprop's update of one coordinate in the number type T: the formula
// above, which returns what the loop subtracts. (s * rho and a * rho are the
// shared averages' rho * s and rho * a, the same products bit for bit.)
template <typename T>
struct RMSPropKernel {
    T alpha, decay, epsilon, momentum;
    MaskOf<T> withMomentum; // mu > 0
    bool centered;
    // The state, each by reference in the formula's order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& s, T& a, T& b) const
    {
        s = squareAverage(decay, s, g);
        T denominator = squareRoot(s) + epsilon;
        if (centered) {
            a = average(decay, a, g);
            denominator = squareRoot(s - (a * a)) + epsilon;
        }
        b = select(withMomentum, (b * momentum) + (g / denominator), b);
        return select(withMomentum, -((-alpha) * b), -(((-alpha) * g) / denominator));
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.alpha, k.decay, k.epsilon, k.momentum, k.withMomentum, k.centered);
    }
};

class RMSPropMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument.
    explicit RMSPropMethod(Problem* p);

    // Each setter stores a value greater than zero and ignores any other
    // (zero, negative, NaN); a decay of 1 or more is accepted.
    void setAlpha(double a) { storeIfPositive(alpha, a); }     // step size, default 0.0001
    void setDecay(double r) { storeIfPositive(decay, r); }     // rho, default 0.99
    void setEpsilon(double e) { storeIfPositive(epsilon, e); } // denominator offset, default 0.01
    double getAlpha() const { return alpha; }
    double getDecay() const { return decay; }
    double getEpsilon() const { return epsilon; }
    // Centred (default off); the momentum mu, default 0 (none), and the L2
    // decay lambda, default 0: a negative or NaN one throws
    // std::invalid_argument and leaves it as it was.
    void setCentered(bool on) { centered = on; }
    void setMomentum(double mu) { storeIfNotNegative(momentum, mu, "RMSPropMethod::setMomentum"); }
    void setWeightDecay(double lambda) { setL2Decay(lambda, "RMSPropMethod::setWeightDecay"); }
    bool getCentered() const { return centered; }
    double getMomentum() const { return momentum; }
    double getWeightDecay() const { return getL2Decay(); }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // s, the average of squared gradients, as the latest iteration left it
    // (zeros before the first); valid inside an observer call and after Solve.
    const std::vector<double>& getSquareAverage() const { return squareAverage; }
    // a and b as the latest iteration left them (zeros while off).
    const std::vector<double>& getGradientAverage() const { return gradientAverage; }
    const std::vector<double>& getBuffer() const { return buffer; }

    // The kernel of an iteration.
    RMSPropKernel<double> kernel() const
    {
        return {alpha, decay, epsilon, momentum, momentum > 0.0, centered};
    }

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;

private:
    std::vector<double> squareAverage;
    std::vector<double> gradientAverage;
    std::vector<double> buffer;
    bool centered = false;
    double momentum = 0.0;
    double alpha = 0.0001;
    double decay = 0.99;
    double epsilon = 0.01;
};

} // namespace adamopt

#endif
