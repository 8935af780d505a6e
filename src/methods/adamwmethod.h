// AdamWMethod: Adam with decoupled weight decay (Loshchilov and Hutter), as
// PyTorch 1.13's AdamW computes it, optionally with AMSGrad's maximum of the
// second moments. The decay shrinks the point itself, every coordinate by
// the same factor, instead of adding λ·x to the gradient.
//
// The loop, the observer, the tolerance, the iteration limit, the stop
// reason, the floating-point environment and the thread rules are Method's.
// AdamW's step at iteration t, per coordinate, each operation rounded on its
// own (the two bias corrections and the decay factor once per iteration):
//     m     = (beta1 * m) + ((1 - beta1) * g)
//     v     = (beta2 * v) + (((1 - beta2) * g) * g)
//     vmax  = max(vmax, v)                     (with AMSGrad; NaN if either is)
//     denom = (sqrt(v or vmax) / sqrt(1 - pow(beta2, t))) + epsilon
//     step  = ((alpha / (1 - pow(beta1, t))) * m) / denom
//     x     = (x * (1 - (alpha * lambda))) - step
// Its progress line, on standard output by default:
//     ADAMW. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_ADAMWMETHOD_H
#define ADAMOPT_ADAMWMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// AdamW's update of one coordinate in the number type T, with iteration t's
// constants: the formula above, which returns the step (the decoupled decay
// of the point is scalePoint's).
template <typename T>
struct AdamWKernel {
    T beta1, beta2, epsilon;
    T stepSize;       // alpha / (1 - pow(beta1, t))
    T correctionRoot; // sqrt(1 - pow(beta2, t))
    bool amsgrad;
    // The state, each by reference in the formula's order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& m, T& v, T& vmax) const
    {
        m = average(beta1, m, g);
        v = squareAverage(beta2, v, g);
        T second = v;
        if (amsgrad) {
            vmax = maximum(vmax, v);
            second = vmax;
        }
        const T denom = (squareRoot(second) / correctionRoot) + epsilon;
        return (stepSize * m) / denom;
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.beta1, k.beta2, k.epsilon, k.stepSize, k.correctionRoot, k.amsgrad);
    }
};

class AdamWMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at PyTorch's
    // defaults. pow comes from the system's maths library or from
    // adamopt::portable.
    explicit AdamWMethod(Problem* p, Maths maths = Maths::System);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a) { storeIfPositive(alpha, a); }     // step size (PyTorch's lr), default 0.001
    void setBeta1(double b) { storeIfPositive(beta1, b); }     // first-moment decay, default 0.9
    void setBeta2(double b) { storeIfPositive(beta2, b); }     // second-moment decay, default 0.999
    void setEpsilon(double e) { storeIfPositive(epsilon, e); } // denominator offset, default 1e-8
    // The decay λ, default 0.01; 0 turns it off. A negative or NaN λ throws
    // std::invalid_argument and leaves it as it was.
    void setWeightDecay(double lambda);
    void setAmsgrad(bool on) { amsgrad = on; } // AMSGrad's maximum, default off
    double getAlpha() const { return alpha; }
    double getBeta1() const { return beta1; }
    double getBeta2() const { return beta2; }
    double getEpsilon() const { return epsilon; }
    double getWeightDecay() const { return l2Name != nullptr ? getL2Decay() : weightDecay; }
    bool getAmsgrad() const { return amsgrad; }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // m, v and vmax (zeros without AMSGrad) as the latest iteration left
    // them (zeros before the first); valid inside an observer call and after
    // Solve.
    const std::vector<double>& getFirstMoment() const { return m; }
    const std::vector<double>& getSecondMoment() const { return v; }
    const std::vector<double>& getMaxSecondMoment() const { return vmax; }

    // The kernel of iteration t, its constants computed once.
    AdamWKernel<double> kernel(int t) const;
    // The factor 1 - (alpha * lambda) of the decoupled decay, by which the
    // point is multiplied before the step (1 where the decay is off).
    double pointFactor() const { return decoupledFactor(alpha, weightDecay); }

protected:
    // For a method that keeps this kernel but takes its weight decay as an
    // L2 decay (Method's: g + (lambda * x) before the moments) instead of
    // the decoupled one, which stays off: TorchAdamMethod. The decay then
    // starts at 0; setWeightDecay and getWeightDecay set and give it, and
    // their errors name l2Name. Without an l2Name (null), AdamW itself.
    AdamWMethod(Problem* p, Maths maths, Observer defaultObserver, const char* l2Name);

    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;
    void scalePoint(std::vector<double>& x, Range range) override;

private:
    std::vector<double> m;
    std::vector<double> v;
    std::vector<double> vmax;
    double alpha = 0.001;
    double beta1 = 0.9;
    double beta2 = 0.999;
    double epsilon = 1e-8;
    double weightDecay = 0.01;
    bool amsgrad = false;
    const char* l2Name; // non-null: the weight decay is an L2 decay of that name
    double (*power)(double, double);
};

} // namespace adamopt

#endif
