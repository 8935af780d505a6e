// AdamMethod: minimises a Problem by the Adam method (adaptive moment
// estimation) with bias-corrected first and second moments.
//
// The loop, the observer, the tolerance, the iteration limit, the stop
// reason, the floating-point environment and the thread rules are Method's.
// Adam's step at iteration t, per coordinate, each operation rounded on its
// own:
//     m    = ((1 - beta1) * g) + (beta1 * m)
//     v    = (((1 - beta2) * g) * g) + (beta2 * v)
//     mhat = (1 / (1 - pow(beta1, t))) * m
//     vhat = (1 / (1 - pow(beta2, t))) * v
//     x    = x - (alpha * mhat) / (sqrt(vhat) + epsilon)
// With AMSGrad (off by default), vhat corrects the largest v so far,
// vmax = max(vmax, v) (NaN if either is), in place of v. With a weight decay
// lambda (0 by default), g is g + (lambda * x) first, as PyTorch's Adam adds
// it.
// Its progress line, on standard output by default:
//     ADAM. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_ADAMMETHOD_H
#define ADAMOPT_ADAMMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// Adam's update of one coordinate in the number type T, with iteration t's
// constants: the formula above, which returns what the loop subtracts. Its
// moments keep the program's own order (the gradient's term first), which is
// not the shared average's.
template <typename T>
struct AdamKernel {
    T alpha, beta1, beta2, epsilon;
    T firstCorrection;  // 1 / (1 - pow(beta1, t))
    T secondCorrection; // 1 / (1 - pow(beta2, t))
    bool amsgrad;
    // The state, each by reference in the formula's order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& m, T& v, T& mhat, T& vhat, T& vmax) const
    {
        m = ((T(1.0) - beta1) * g) + (beta1 * m);
        v = (((T(1.0) - beta2) * g) * g) + (beta2 * v);
        mhat = firstCorrection * m;
        if (amsgrad) {
            vmax = maximum(vmax, v);
        }
        vhat = secondCorrection * (amsgrad ? vmax : v);
        return (alpha * mhat) / (squareRoot(vhat) + epsilon);
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.alpha, k.beta1, k.beta2, k.epsilon, k.firstCorrection, k.secondCorrection,
                        k.amsgrad);
    }
};

class AdamMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at their defaults.
    // pow comes from the system's maths library (the program's) or from
    // adamopt::portable.
    explicit AdamMethod(Problem* p, Maths maths = Maths::System);

    // Each setter stores a value greater than zero and silently ignores any
    // other (zero, negative, NaN). There is no upper limit: a decay of 1 or
    // more is accepted, but the run then ends in NaN.
    void setAlpha(double a) { storeIfPositive(alpha, a); }     // step size, default 0.0001
    void setBeta1(double b) { storeIfPositive(beta1, b); }     // first-moment decay, default 0.9
    void setBeta2(double b) { storeIfPositive(beta2, b); }     // second-moment decay, default 0.99
    void setEpsilon(double e) { storeIfPositive(epsilon, e); } // denominator offset, default 0.01

    // The parameters' current values.
    double getAlpha() const { return alpha; }
    double getBeta1() const { return beta1; }
    double getBeta2() const { return beta2; }
    double getEpsilon() const { return epsilon; }

    // AMSGrad, default off; the L2 decay lambda, default 0: a negative or NaN
    // one throws std::invalid_argument and leaves it as it was.
    void setAmsgrad(bool on) { amsgrad = on; }
    void setWeightDecay(double lambda) { setL2Decay(lambda, "AdamMethod::setWeightDecay"); }
    bool getAmsgrad() const { return amsgrad; }
    double getWeightDecay() const { return getL2Decay(); }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // m, v, mhat and vhat as the latest iteration left them (zeros before
    // the first); valid inside an observer call and after Solve.
    const std::vector<double>& getFirstMoment() const { return m; }
    const std::vector<double>& getSecondMoment() const { return v; }
    const std::vector<double>& getCorrectedFirstMoment() const { return mhat; }
    const std::vector<double>& getCorrectedSecondMoment() const { return vhat; }
    // vmax, AMSGrad's largest v (zeros while it is off).
    const std::vector<double>& getMaxSecondMoment() const { return vmax; }

    // The kernel of iteration t, its constants computed once.
    AdamKernel<double> kernel(int t) const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;

private:
    std::vector<double> m;    // first-moment estimate
    std::vector<double> v;    // second-moment estimate
    std::vector<double> mhat; // bias-corrected first moment
    std::vector<double> vhat; // bias-corrected second moment
    std::vector<double> vmax; // AMSGrad's largest second moment
    double alpha = 0.0001;
    double beta1 = 0.9;
    double beta2 = 0.99;
    double epsilon = 0.01;
    bool amsgrad = false;
    Power power;
};

} // namespace adamopt

#endif
