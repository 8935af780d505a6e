// MomentumMethod: gradient descent with heavy-ball momentum, or Nesterov's
// form of it. Per coordinate at iteration t, each operation rounded on its
// own (PyTorch's SGD with momentum; with a weight decay lambda, g is
// g + (lambda * x) first):
//     b = g                  at t = 1
//     b = (b * mu) + ((1 - dampening) * g)   after (dampening 0: (b * mu) + g)
//     d = g + (mu * b)       with Nesterov, else d = b
//     x = x + ((-alpha) * d)
// The loop and everything else are Method's. Its progress line, on standard
// output by default:
//     MOMENTUM. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_MOMENTUMMETHOD_H
#define ADAMOPT_MOMENTUMMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// The momentum update of one coordinate in the number type T, b its buffer:
// the formula above, which returns what the loop subtracts.
template <typename T>
struct MomentumKernel {
    T alpha, momentum, dampening;
    MaskOf<T> first; // t = 1
    bool nesterov;
    T operator()(T g, T& b) const
    {
        b = select(first, g, (b * momentum) + ((T(1.0) - dampening) * g));
        const T direction = nesterov ? g + (momentum * b) : b;
        const T d = (-alpha) * direction;
        return -d;
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.alpha, k.momentum, k.dampening, k.first, k.nesterov);
    }
};

class MomentumMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument.
    explicit MomentumMethod(Problem* p);

    // Each setter stores a value greater than zero and ignores any other
    // (zero, negative, NaN); a momentum of 1 or more is accepted.
    void setAlpha(double a) { storeIfPositive(alpha, a); }       // step size, default 0.0001
    void setMomentum(double m) { storeIfPositive(momentum, m); } // mu, default 0.9
    void setNesterov(bool on) { nesterov = on; }                 // default off
    double getAlpha() const { return alpha; }
    double getMomentum() const { return momentum; }
    bool getNesterov() const { return nesterov; }
    // The dampening, default 0, and the L2 decay lambda, default 0 (none):
    // a negative or NaN one throws std::invalid_argument and leaves it as it
    // was. (PyTorch refuses a dampening with Nesterov's form; here the
    // formulas above hold as written.)
    void setDampening(double d) { storeIfNotNegative(dampening, d, "MomentumMethod::setDampening"); }
    void setWeightDecay(double lambda) { setL2Decay(lambda, "MomentumMethod::setWeightDecay"); }
    double getDampening() const { return dampening; }
    double getWeightDecay() const { return getL2Decay(); }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // b, the momentum buffer, as the latest iteration left it (zeros before
    // the first); valid inside an observer call and after Solve.
    const std::vector<double>& getVelocity() const { return velocity; }

    // The kernel of iteration t.
    MomentumKernel<double> kernel(int t) const { return {alpha, momentum, dampening, t == 1, nesterov}; }

protected:
    void restart(std::size_t n) override { velocity.assign(n, 0.0); }
    void listState(StateList& list) override { list("velocity", velocity); }
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;

private:
    std::vector<double> velocity;
    double alpha = 0.0001;
    double momentum = 0.9;
    bool nesterov = false;
    double dampening = 0.0;
};

} // namespace adamopt

#endif
