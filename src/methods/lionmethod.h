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

#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// Lion's update of one coordinate, in any number type T: the momentum m and
// the interpolation c updated in place, the step returned. The scalars are
// the iteration's: beta1, 1 - beta1, beta2, 1 - beta2 and alpha.
template <class T>
T lionStep(T& m, T& c, const T& g, const T& beta1, const T& oneMinusBeta1, const T& beta2,
           const T& oneMinusBeta2, const T& alpha)
{
    // c = (beta1 * m) + ((1 - beta1) * g)
    c = (beta1 * m) + (oneMinusBeta1 * g);
    // sign(c): 1 above 0, -1 below, 0 for zeros and NaN, as torch's sign.
    const T sign = static_cast<T>(c > T(0)) - static_cast<T>(c < T(0));
    // m = (beta2 * m) + ((1 - beta2) * g), after the interpolation read it
    m = (beta2 * m) + (oneMinusBeta2 * g);
    // step = alpha * sign(c)
    return alpha * sign;
}

class LionMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at lion-pytorch's
    // defaults.
    explicit LionMethod(Problem* p);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a); // step size (lr), default 0.0001
    void setBeta1(double b); // the interpolation's decay, default 0.9
    void setBeta2(double b); // the momentum's decay, default 0.99
    // The decoupled decay lambda, default 0: a negative or NaN one throws
    // std::invalid_argument and leaves it as it was.
    void setWeightDecay(double lambda);
    double getAlpha() const;
    double getBeta1() const;
    double getBeta2() const;
    double getWeightDecay() const;

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // The momentum m and the latest interpolation c (zeros before the first
    // iteration).
    const std::vector<double>& getMomentum() const;
    const std::vector<double>& getInterpolation() const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override;
    void step(int t, const std::vector<double>& g, std::vector<double>& step) override;
    void scalePoint(std::vector<double>& x) override;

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
