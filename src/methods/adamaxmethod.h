// AdamaxMethod: Adam with the infinity norm in place of the second moment
// (Kingma and Ba), as PyTorch 1.13's Adamax computes it.
//
// The loop and everything else are Method's. The step at iteration t, per
// coordinate, each operation rounded on its own (the bias correction once
// per iteration; with a weight decay lambda, g is g + (lambda * x) first):
//     m = (beta1 * m) + ((1 - beta1) * g)
//     u = max(beta2 * u, |g| + epsilon)          (NaN if either is)
//     x = x - (((alpha / (1 - pow(beta1, t))) * m) / u)
// Its progress line, on standard output by default:
//     ADAMAX. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_ADAMAXMETHOD_H
#define ADAMOPT_ADAMAXMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// Adamax's update of one coordinate in the number type T, with iteration t's
// step size: the formula above, which returns what the loop subtracts.
template <typename T>
struct AdamaxKernel {
    T beta1, beta2, epsilon;
    T stepSize; // alpha / (1 - pow(beta1, t))
    // The state, each by reference in the formula's order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& m, T& u) const
    {
        m = average(beta1, m, g);
        u = maximum(beta2 * u, magnitude(g) + epsilon);
        return (stepSize * m) / u;
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.beta1, k.beta2, k.epsilon, k.stepSize);
    }
};

class AdamaxMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at PyTorch's
    // defaults; pow from the system's maths library or adamopt::portable.
    explicit AdamaxMethod(Problem* p, Maths maths = Maths::System);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a) { storeIfPositive(alpha, a); }     // step size (PyTorch's lr), default 0.002
    void setBeta1(double b) { storeIfPositive(beta1, b); }     // first-moment decay, default 0.9
    void setBeta2(double b) { storeIfPositive(beta2, b); }     // decay of the infinity norm, default 0.999
    void setEpsilon(double e) { storeIfPositive(epsilon, e); } // added to |g|, default 1e-8
    // The L2 decay lambda, default 0 (none); a negative or NaN one throws
    // std::invalid_argument and leaves it as it was.
    void setWeightDecay(double lambda) { setL2Decay(lambda, "AdamaxMethod::setWeightDecay"); }
    double getAlpha() const { return alpha; }
    double getBeta1() const { return beta1; }
    double getBeta2() const { return beta2; }
    double getEpsilon() const { return epsilon; }
    double getWeightDecay() const { return getL2Decay(); }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // m and u as the latest iteration left them (zeros before the first).
    const std::vector<double>& getFirstMoment() const { return m; }
    const std::vector<double>& getInfinityNorm() const { return u; }

    // The kernel of iteration t, its step size computed once.
    AdamaxKernel<double> kernel(int t) const
    {
        return {beta1, beta2, epsilon, alpha / (1.0 - power(beta1, static_cast<double>(t)))};
    }

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;

private:
    std::vector<double> m;
    std::vector<double> u;
    double alpha = 0.002;
    double beta1 = 0.9;
    double beta2 = 0.999;
    double epsilon = 1e-8;
    Power power;
};

} // namespace adamopt

#endif
