// ASGDMethod: averaged stochastic gradient descent (Polyak and Juditsky), as
// PyTorch 1.13's ASGD computes it: gradient descent with a step size eta
// that decays with the iterations and a small decay of the point itself,
// keeping beside the iterates their running average ax (from iteration t0
// on; before it, ax is the point itself). The average is state only: the
// method moves and reports the point, as PyTorch's does.
//
// The loop and everything else are Method's. At iteration t, per
// coordinate, each operation rounded on its own (with a weight decay w, g is
// g + (w * x) first; f32 rounds to single precision, as PyTorch keeps eta
// and mu in float32 tensors, its default type):
//     eta = f32(alpha)  at t = 1, then the one iteration t - 1 left
//     mu  = 1           at t = 1, then the one iteration t - 1 left
//     x   = (x * (1 - (lambda * eta))) - (eta * g)
//     ax  = x if mu is 1, else ax + ((x - ax) * mu)
//     and for iteration t + 1:
//     eta = f32(alpha / pow(1 + ((lambda * alpha) * t), power))
//     mu  = f32(1 / max(1, t - t0))
// The decay of the point is the hook scalePoint; getStep() is eta * g.
// With a step size per coordinate group, each group's eta is its own, from
// its own alpha, as torch keeps eta per parameter from its group's lr.
// Its progress line, on standard output by default:
//     ASGD. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_ASGDMETHOD_H
#define ADAMOPT_ASGDMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// ASGD's update of one coordinate in the number type T, with iteration t's
// eta and mu: the formula above, which returns what the loop subtracts
// (eta * g) and keeps the average of the point the iteration moves to, as the
// loop computes it from the point x it starts from. (1 - (lambda * eta) is
// the shared decoupled factor's 1 - (eta * lambda), the same product bit for
// bit.)
template <typename T>
struct ASGDKernel {
    T used;      // eta
    T averaging; // mu
    T factor;    // 1 - (lambda * eta)
    // The state, each by reference in the formula's order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& eta, T& mu, T& ax, T x) const
    {
        eta = used;
        mu = averaging;
        const T step = used * g;
        const T moved = (x * factor) - step;
        ax = select(averaging != T(1.0), ax + ((moved - ax) * averaging), moved);
        return step;
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.used, k.averaging, k.factor);
    }
};

class ASGDMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at PyTorch's
    // defaults; pow from the system's maths library or adamopt::portable.
    explicit ASGDMethod(Problem* p, Maths maths = Maths::System);

    // As Adam's setter: stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a) { storeIfPositive(alpha, a); } // step size (PyTorch's lr), default 0.01
    // Each of these takes 0 or more; a negative or NaN value throws
    // std::invalid_argument and leaves the parameter as it was.
    void setLambda(double l)
    {
        storeIfNotNegative(lambda, l, "ASGDMethod::setLambda");
    } // decay term (PyTorch's lambd), default 0.0001
    void setPower(double p)
    {
        storeIfNotNegative(etaPower, p, "ASGDMethod::setPower");
    } // eta's power (PyTorch's alpha), default 0.75
    void setAveragingStart(double t)
    {
        storeIfNotNegative(t0, t, "ASGDMethod::setAveragingStart");
    } // averaging from iteration (t0), default 1e6
    void setWeightDecay(double w)
    {
        setL2Decay(w, "ASGDMethod::setWeightDecay");
    } // L2 decay, default 0 (none)
    double getAlpha() const { return alpha; }
    double getLambda() const { return lambda; }
    double getPower() const { return etaPower; }
    double getAveragingStart() const { return t0; }
    double getWeightDecay() const { return getL2Decay(); }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // The eta and mu the latest iteration used, repeated in every
    // coordinate of a group, and the average ax it left (zeros before the
    // first).
    const std::vector<double>& getEta() const { return eta; }
    const std::vector<double>& getMu() const { return mu; }
    const std::vector<double>& getAverage() const { return ax; }

    // The kernel of iteration t (of the first coordinate's group).
    ASGDKernel<double> kernel(int t) const;
    // The eta and mu that iteration t leaves for the next (at alpha, as it
    // is now), and the kernel of iteration t of a run whose every iteration
    // had this alpha: kernel(t) with those of iteration t - 1.
    double etaAfter(int t) const;
    double muAfter(int t) const;
    ASGDKernel<double> kernelOfRun(int t) const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;
    void scalePoint(std::vector<double>& x, Range range) override;

private:
    // kernel(t) after an iteration that left etaBefore and muBefore.
    ASGDKernel<double> kernelFrom(int t, double etaBefore, double muBefore) const;

    std::vector<double> eta;
    std::vector<double> mu;
    std::vector<double> ax;
    // The eta and mu the latest iteration left for the next, repeated in
    // every coordinate of a group (each group's eta from its step size).
    std::vector<double> etaNext;
    std::vector<double> muNext;
    double alpha = 0.01;
    double lambda = 0.0001;
    double etaPower = 0.75;
    double t0 = 1e6;
    Power power;
};

} // namespace adamopt

#endif
