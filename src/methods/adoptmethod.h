// ADOPTMethod: ADOPT (Taniguchi et al.), as iShohei220/adopt's ADOPT computes
// it with its default clipping: Adam whose gradient is normalised by the
// second moment of the gradients before it (not including its own), clipped,
// and only then averaged into the momentum. The first iteration only starts
// the second moment and leaves the point where it is.
//
// The loop and everything else are Method's. Per coordinate, each operation
// rounded on its own (with an L2 decay lambda, g is g + (lambda * x) first;
// with --decouple the decay is taken off the point instead):
//   at t = 1:
//     v     = v + (g * g)                      (v starts at 0; step 0)
//   at t > 1:
//     x     = x + (((-alpha) * lambda) * x)    (decoupled decay only)
//     denom = max(sqrt(v), epsilon)
//     n     = min(max(g / denom, -clip), clip), clip = pow(t - 1, 0.25)
//     m     = lerp(m, n, 1 - beta1)
//     step  = alpha * m
//     x     = x - step
//     v     = (beta2 * v) + (((1 - beta2) * g) * g)
// where max and min give NaN if either side is, and lerp(a, b, w) is torch's:
// a + (w * (b - a)) where |w| < 0.5, else b - ((b - a) * (1 - w)). The
// reference moves the point by x + ((-alpha) * m), which is x - step bit for
// bit.
// Its progress line, on standard output by default:
//     ADOPT. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_ADOPTMETHOD_H
#define ADAMOPT_ADOPTMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// ADOPT's update of one coordinate in the number type T, with iteration t's
// constants: the formula above, which returns the step (the decoupled decay
// of the point is scalePoint's). small says whether the lerp's weight
// 1 - beta1 is below 0.5 in size, which chooses torch's form of lerp.
template <typename T>
struct ADOPTKernel {
    bool first;    // t = 1: only v
    bool l2;       // g + (lambda * x) first
    bool small;    // |1 - beta1| < 0.5
    T lambda;      // the L2 decay
    T beta1Weight; // 1 - beta1
    T beta2, epsilon;
    T clip; // pow(t - 1, 0.25)
    T alpha;
    // The state, each by reference in the formula's order, and the point.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& m, T& v, T& n, T x) const
    {
        const T d = l2 ? l2Decayed(g, lambda, x) : g;
        if (first) {
            v = v + (d * d);
            return T(0.0);
        }
        // max(sqrt(v), epsilon), NaN if v is
        const T denom = maximum(squareRoot(v), epsilon);
        // clipped to [-clip, clip]; a NaN stays NaN
        const T normalised = d / denom;
        const T low = select(normalised < -clip, -clip, normalised);
        n = select(low > clip, clip, low);
        // lerp(m, n, 1 - beta1), as torch writes it
        const T difference = n - m;
        m = small ? m + (beta1Weight * difference) : n - (difference * (T(1.0) - beta1Weight));
        v = squareAverage(beta2, v, d);
        return alpha * m;
    }
};

class ADOPTMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at the
    // reference's defaults; pow (the clip's) from the system's maths library
    // or adamopt::portable.
    explicit ADOPTMethod(Problem* p, Maths maths = Maths::System);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a) { storeIfPositive(alpha, a); }     // step size (lr), default 0.001
    void setBeta1(double b) { storeIfPositive(beta1, b); }     // first-moment decay, default 0.9
    void setBeta2(double b) { storeIfPositive(beta2, b); }     // second-moment decay, default 0.9999
    void setEpsilon(double e) { storeIfPositive(epsilon, e); } // the denominator's floor, default 1e-6
    // The weight decay lambda, default 0: a negative or NaN one throws
    // std::invalid_argument and leaves it as it was. It is an L2 decay, added
    // to the gradient, unless decouple (default off) takes it off the point.
    void setWeightDecay(double lambda)
    {
        storeIfNotNegative(weightDecay, lambda, "ADOPTMethod::setWeightDecay");
    }
    void setDecouple(bool on) { decouple = on; }
    double getAlpha() const { return alpha; }
    double getBeta1() const { return beta1; }
    double getBeta2() const { return beta2; }
    double getEpsilon() const { return epsilon; }
    double getWeightDecay() const { return weightDecay; }
    bool getDecouple() const { return decouple; }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream) { return Method::printingTo(stream, "ADOPT"); }

    // m, v and the latest normalised, clipped gradient n (zeros before the
    // first iteration; n and m stay 0 at the first).
    const std::vector<double>& getFirstMoment() const { return m; }
    const std::vector<double>& getSecondMoment() const { return v; }
    const std::vector<double>& getNormalisedGradient() const { return normalised; }

    // The kernel of iteration t, its constants computed once.
    ADOPTKernel<double> kernel(int t) const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;
    void scalePoint(std::vector<double>& x, Range range) override;

private:
    std::vector<double> m;
    std::vector<double> v;
    std::vector<double> normalised;
    double decayFactor = 0.0; // (-alpha) * lambda this iteration; 0: no decoupled decay
    double alpha = 0.001;
    double beta1 = 0.9;
    double beta2 = 0.9999;
    double epsilon = 1e-6;
    double weightDecay = 0.0;
    bool decouple = false;
    Power power;
};

} // namespace adamopt

#endif
