// LionMethod: Lion (evolved sign momentum, Chen et al.), as lucidrains's
// lion-pytorch Lion computes it: the step is the sign of an interpolation
// between the momentum and the gradient, the same size alpha in every
// coordinate, and the momentum is updated after the step with a second
// decay; the weight decay is decoupled, taken off the point itself.
//
// The loop and everything else are Method's. At iteration t, per
// coordinate, each operation rounded on its own:
//     c    = (beta1 * m) + ((1 - beta1) * g)
//     step = alpha * sign(c)                     (sign: -1, 0 or 1; 0 for NaN)
//     x    = (x * (1 - (alpha * lambda))) - step
//     m    = (beta2 * m) + ((1 - beta2) * g)
// The reference moves the point by x + ((-alpha) * sign(c)), which is
// x - step bit for bit; the decay's factor is applied even where lambda is
// 0 (x * 1 is x). The decay is the hook scalePoint.
// Its progress line, on standard output by default:
//     LION. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_LIONMETHOD_H
#define ADAMOPT_LIONMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// Lion's update of one coordinate in the number type T: the formula above,
// which returns the step (the decoupled decay of the point is scalePoint's).
// (beta1 * m) + ((1 - beta1) * g) is the reference's (m * beta1) + (g * (1 -
// beta1)), the same products and sum bit for bit.
template <typename T>
struct LionKernel {
    T beta1, beta2, alpha;
    // The state, each by reference in the formula's order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& m, T& c) const
    {
        c = average(beta1, m, g);
        // m after the interpolation read it
        m = average(beta2, m, g);
        return alpha * sign(c);
    }
};

class LionMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at lion-pytorch's
    // defaults.
    explicit LionMethod(Problem* p);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a) { storeIfPositive(alpha, a); } // step size (lr), default 0.0001
    void setBeta1(double b) { storeIfPositive(beta1, b); } // the interpolation's decay, default 0.9
    void setBeta2(double b) { storeIfPositive(beta2, b); } // the momentum's decay, default 0.99
    // The decoupled decay lambda, default 0: a negative or NaN one throws
    // std::invalid_argument and leaves it as it was.
    void setWeightDecay(double lambda)
    {
        storeIfNotNegative(weightDecay, lambda, "LionMethod::setWeightDecay");
    }
    double getAlpha() const { return alpha; }
    double getBeta1() const { return beta1; }
    double getBeta2() const { return beta2; }
    double getWeightDecay() const { return weightDecay; }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream) { return Method::printingTo(stream, "LION"); }

    // The momentum m and the latest interpolation c (zeros before the first
    // iteration).
    const std::vector<double>& getMomentum() const { return m; }
    const std::vector<double>& getInterpolation() const { return c; }

    // The kernel of an iteration.
    LionKernel<double> kernel() const { return {beta1, beta2, alpha}; }

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;
    void scalePoint(std::vector<double>& x, Range range) override;

private:
    std::vector<double> m;
    std::vector<double> c;
    double alpha = 0.0001;
    double beta1 = 0.9;
    double beta2 = 0.99;
    double weightDecay = 0.0;
};

} // namespace adamopt

#endif
