// AdaGradMethod: steps scaled by the sum of all squared gradients so far.
// Per coordinate at iteration t, each operation rounded on its own
// (PyTorch's Adagrad; with a weight decay lambda, g is g + (lambda * x)
// first; s starts at the initial accumulator, 0 by default):
//     s = s + (g * g)
//     c = alpha / (1 + ((t - 1) * lrdecay))      (lrdecay 0: alpha itself)
//     x = x + (((-c) * g) / (sqrt(s) + epsilon))
// The loop and everything else are Method's. Its progress line, on standard
// output by default:
//     ADAGRAD. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_ADAGRADMETHOD_H
#define ADAMOPT_ADAGRADMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// AdaGrad's update of one coordinate in the number type T, with iteration
// t's rate c: the formula above, which returns what the loop subtracts.
template <typename T>
struct AdaGradKernel {
    T rate; // c = alpha / (1 + ((t - 1) * lrdecay))
    T epsilon;
    T operator()(T g, T& s) const
    {
        s = s + (g * g);
        const T d = ((-rate) * g) / (squareRoot(s) + epsilon);
        return -d;
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.rate, k.epsilon);
    }
};

class AdaGradMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument.
    explicit AdaGradMethod(Problem* p);

    // Each setter stores a value greater than zero and ignores any other.
    void setAlpha(double a) { storeIfPositive(alpha, a); }     // step size, default 0.0001
    void setEpsilon(double e) { storeIfPositive(epsilon, e); } // denominator offset, default 0.01
    double getAlpha() const { return alpha; }
    double getEpsilon() const { return epsilon; }
    // The step size's decay, the initial accumulator and the L2 decay lambda,
    // each default 0: a negative or NaN one throws std::invalid_argument and
    // leaves it as it was.
    void setLearningRateDecay(double decay)
    {
        storeIfNotNegative(learningRateDecay, decay, "AdaGradMethod::setLearningRateDecay");
    }
    void setInitialAccumulator(double s0)
    {
        storeIfNotNegative(initialAccumulator, s0, "AdaGradMethod::setInitialAccumulator");
    }
    void setWeightDecay(double lambda) { setL2Decay(lambda, "AdaGradMethod::setWeightDecay"); }
    double getLearningRateDecay() const { return learningRateDecay; }
    double getInitialAccumulator() const { return initialAccumulator; }
    double getWeightDecay() const { return getL2Decay(); }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // s, the sum of squared gradients, as the latest iteration left it
    // (zeros before the first); valid inside an observer call and after Solve.
    const std::vector<double>& getSquareSum() const { return squareSum; }

    // The kernel of iteration t, its rate computed once.
    AdaGradKernel<double> kernel(int t) const
    {
        return {alpha / (1.0 + ((static_cast<double>(t) - 1.0) * learningRateDecay)), epsilon};
    }

protected:
    void restart(std::size_t n) override { squareSum.assign(n, initialAccumulator); }
    void listState(StateList& list) override { list("s", squareSum); }
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;

private:
    std::vector<double> squareSum;
    double alpha = 0.0001;
    double epsilon = 0.01;
    double learningRateDecay = 0.0;
    double initialAccumulator = 0.0;
};

} // namespace adamopt

#endif
