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

#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// ADOPT's update of one coordinate after the first iteration, in any number
// type T: m, v and the normalised gradient n in place, the step returned.
// small says whether the lerp's weight 1 - beta1 is below 0.5 in size, which
// chooses torch's form of lerp.
template <class T>
T adoptStep(T& m, T& v, T& n, const T& g, const T& beta1Weight, bool small, const T& beta2,
            const T& oneMinusBeta2, const T& epsilon, const T& clip, const T& alpha)
{
    using std::isnan;
    using std::sqrt;
    // denom = max(sqrt(v), epsilon), NaN if v is
    const T root = sqrt(v);
    const T denom = isnan(root) || root < epsilon ? (isnan(root) ? root : epsilon) : root;
    // n = min(max(g / denom, -clip), clip), NaN if g / denom is
    n = g / denom;
    if (!isnan(n)) {
        n = n < -clip ? -clip : n;
        n = n > clip ? clip : n;
    }
    // m = lerp(m, n, 1 - beta1)
    const T difference = n - m;
    m = small ? m + (beta1Weight * difference) : n - (difference * (T(1) - beta1Weight));
    // v = (beta2 * v) + (((1 - beta2) * g) * g)
    v = (beta2 * v) + ((oneMinusBeta2 * g) * g);
    // step = alpha * m
    return alpha * m;
}

class ADOPTMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at the
    // reference's defaults; pow (the clip's) from the system's maths library
    // or adamopt::portable.
    explicit ADOPTMethod(Problem* p, Maths maths = Maths::System);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a);   // step size (lr), default 0.001
    void setBeta1(double b);   // first-moment decay, default 0.9
    void setBeta2(double b);   // second-moment decay, default 0.9999
    void setEpsilon(double e); // the denominator's floor, default 1e-6
    // The weight decay lambda, default 0: a negative or NaN one throws
    // std::invalid_argument and leaves it as it was. It is an L2 decay, added
    // to the gradient, unless decouple (default off) takes it off the point.
    void setWeightDecay(double lambda);
    void setDecouple(bool on);
    double getAlpha() const;
    double getBeta1() const;
    double getBeta2() const;
    double getEpsilon() const;
    double getWeightDecay() const;
    bool getDecouple() const;

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // m, v and the latest normalised, clipped gradient n (zeros before the
    // first iteration; n and m stay 0 at the first).
    const std::vector<double>& getFirstMoment() const;
    const std::vector<double>& getSecondMoment() const;
    const std::vector<double>& getNormalisedGradient() const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override;
    void step(int t, const std::vector<double>& g, std::vector<double>& step) override;
    void scalePoint(std::vector<double>& x) override;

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
