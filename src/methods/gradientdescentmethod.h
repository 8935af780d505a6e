// GradientDescentMethod: plain gradient descent, the fixed step against the
// gradient. Per coordinate, each operation rounded on its own (PyTorch's
// SGD without momentum; with a weight decay lambda, g is g + (lambda * x)
// first):
//     x = x + ((-alpha) * g)
// The loop and everything else are Method's. Its progress line, on standard
// output by default:
//     GD. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_GRADIENTDESCENTMETHOD_H
#define ADAMOPT_GRADIENTDESCENTMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// Gradient descent's update of one coordinate in the number type T: the
// formula above, which returns what the loop subtracts, -((-alpha) * g).
template <typename T>
struct GradientDescentKernel {
    T alpha;
    T operator()(T g) const
    {
        const T d = (-alpha) * g;
        return -d;
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.alpha);
    }
};

class GradientDescentMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument.
    explicit GradientDescentMethod(Problem* p);

    // Stores a value greater than zero, ignores any other.
    void setAlpha(double a) { storeIfPositive(alpha, a); } // step size, default 0.0001
    double getAlpha() const { return alpha; }
    // The L2 decay lambda, default 0 (none); a negative or NaN one throws
    // std::invalid_argument and leaves it as it was.
    void setWeightDecay(double lambda) { setL2Decay(lambda, "GradientDescentMethod::setWeightDecay"); }
    double getWeightDecay() const { return getL2Decay(); }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // The kernel of an iteration.
    GradientDescentKernel<double> kernel() const { return {alpha}; }

protected:
    void restart(std::size_t /*n*/) override {}
    void listState(StateList& /*list*/) override {}
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;

private:
    double alpha = 0.0001;
};

} // namespace adamopt

#endif
