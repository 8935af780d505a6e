// RAdamMethod: rectified Adam (Liu et al.), as PyTorch 1.13's RAdam computes
// it: while the second moment has too few samples to trust (rho_t <= 5),
// the step is plain momentum; then Adam's step times a rectification that
// grows towards 1.
//
// The loop and everything else are Method's. At iteration t, per
// coordinate, each operation rounded on its own (the scalars once per
// iteration; with a weight decay lambda, g is g + (lambda * x) first):
//     m      = (beta1 * m) + ((1 - beta1) * g)
//     v      = (beta2 * v) + (((1 - beta2) * g) * g)
//     mhat   = m / (1 - pow(beta1, t))
//     rhoinf = (2 / (1 - beta2)) - 1
//     rho    = rhoinf - (((2 * t) * pow(beta2, t)) / (1 - pow(beta2, t)))
//     rho > 5: rect = sqrt((((rho - 4) * (rho - 2)) * rhoinf) / (((rhoinf - 4) * (rhoinf - 2)) * rho))
//              step = ((mhat * alpha) * ((1 / (sqrt(v) + epsilon)) * sqrt(1 - pow(beta2, t)))) * rect
//     else:    step = mhat * alpha
//     x      = x - step
// (PyTorch divides sqrt(1 - pow(beta2, t)) by the tensor sqrt(v) + epsilon
// as the tensor's reciprocal times it, and so does this.)
// Its progress line, on standard output by default:
//     RADAM. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_RADAMMETHOD_H
#define ADAMOPT_RADAMMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// RAdam's update of one coordinate in the number type T, with iteration t's
// scalars: the formula above, which returns what the loop subtracts.
template <typename T>
struct RAdamKernel {
    T alpha, beta1, beta2, epsilon;
    T firstCorrection;   // 1 - pow(beta1, t)
    T correctionRoot;    // sqrt(1 - pow(beta2, t))
    T rectification;     // rect where rho > 5, else 0
    MaskOf<T> rectified; // rho > 5
    // The state, each by reference in the formula's order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& m, T& v, T& mhat, T& rect) const
    {
        m = average(beta1, m, g);
        v = squareAverage(beta2, v, g);
        mhat = m / firstCorrection;
        rect = rectification;
        return select(rectified,
                      ((mhat * alpha) * ((T(1.0) / (squareRoot(v) + epsilon)) * correctionRoot)) *
                          rectification,
                      mhat * alpha);
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.alpha, k.beta1, k.beta2, k.epsilon, k.firstCorrection, k.correctionRoot,
                        k.rectification, k.rectified);
    }
};

class RAdamMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at PyTorch's
    // defaults; pow from the system's maths library or adamopt::portable.
    explicit RAdamMethod(Problem* p, Maths maths = Maths::System);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a) { storeIfPositive(alpha, a); }     // step size (PyTorch's lr), default 0.001
    void setBeta1(double b) { storeIfPositive(beta1, b); }     // first-moment decay, default 0.9
    void setBeta2(double b) { storeIfPositive(beta2, b); }     // second-moment decay, default 0.999
    void setEpsilon(double e) { storeIfPositive(epsilon, e); } // denominator offset, default 1e-8
    // The L2 decay lambda, default 0 (none); a negative or NaN one throws
    // std::invalid_argument and leaves it as it was.
    void setWeightDecay(double lambda) { setL2Decay(lambda, "RAdamMethod::setWeightDecay"); }
    double getAlpha() const { return alpha; }
    double getBeta1() const { return beta1; }
    double getBeta2() const { return beta2; }
    double getEpsilon() const { return epsilon; }
    double getWeightDecay() const { return getL2Decay(); }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // m, v and mhat as the latest iteration left them (zeros before the
    // first), and the rectification (0 while it is off).
    const std::vector<double>& getFirstMoment() const { return m; }
    const std::vector<double>& getSecondMoment() const { return v; }
    const std::vector<double>& getCorrectedFirstMoment() const { return mhat; }
    const std::vector<double>& getRectification() const { return rect; }

    // The kernel of iteration t, its scalars computed once.
    RAdamKernel<double> kernel(int t) const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;

private:
    std::vector<double> m;
    std::vector<double> v;
    std::vector<double> mhat;
    std::vector<double> rect; // the same in every coordinate
    double alpha = 0.001;
    double beta1 = 0.9;
    double beta2 = 0.999;
    double epsilon = 1e-8;
    Power power;
};

} // namespace adamopt

#endif
