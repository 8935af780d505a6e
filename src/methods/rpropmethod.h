// RpropMethod: resilient backpropagation (Riedmiller and Braun), as
// PyTorch 1.13's Rprop computes it: each coordinate moves by its own step
// size Delta against the gradient's sign alone, and Delta grows by eta+
// while the gradient keeps its sign and shrinks by eta- when it flips.
//
// The loop and everything else are Method's. At iteration t, per
// coordinate (p is the gradient the latest iteration kept, 0 at first;
// Delta starts at alpha):
//     eta   = eta+ if g * p > 0, eta- if g * p < 0, else 1 (NaN: 1)
//     Delta = min(max(Delta * eta, stepmin), stepmax)   (NaN if Delta is)
//     p     = 0 if g * p < 0 (the sign flipped: no move), else g
//     x     = x - (sign(p) * Delta)          (sign -1, 0 or 1; NaN: 0)
// A step-min above the step-max gives every Delta the step-max, as
// torch.clamp does. The step size alpha is read at the first iteration
// only (a schedule changes only that one).
// Its progress line, on standard output by default:
//     RPROP. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_RPROPMETHOD_H
#define ADAMOPT_RPROPMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// Rprop's update of one coordinate in the number type T: the formula above,
// which returns what the loop subtracts. (min(max(Delta * eta, stepmin),
// stepmax), NaN if Delta is, as torch.clamp; a step-min above the step-max
// gives the step-max.)
template <typename T>
struct RpropKernel {
    T alpha, etaMinus, etaPlus, stepMin, stepMax;
    MaskOf<T> first; // t = 1: Delta starts at alpha
    // The state, each by reference in the formula's order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& eta, T& delta, T& previous) const
    {
        const T before = select(first, alpha, delta);
        const T product = g * previous;
        eta = select(product > T(0.0), etaPlus, select(product < T(0.0), etaMinus, T(1.0)));
        const T grown = before * eta;
        const T above = select(isNaN(grown) || !(grown < stepMin), grown, stepMin);
        delta = select(above > stepMax, stepMax, above);
        previous = select(product < T(0.0), T(0.0), g);
        return sign(previous) * delta;
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.alpha, k.etaMinus, k.etaPlus, k.stepMin, k.stepMax, k.first);
    }
};

class RpropMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at PyTorch's
    // defaults.
    explicit RpropMethod(Problem* p);

    // As Adam's setter: stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a) { storeIfPositive(alpha, a); } // the first step size (PyTorch's lr), default 0.01
    // Each of these throws std::invalid_argument for a value outside its
    // range (NaN included) and leaves the parameter as it was.
    void setEtaMinus(double e); // shrink factor, in (0, 1), default 0.5
    void setEtaPlus(double e);  // growth factor, above 1, default 1.2
    void setStepMin(double s);  // least step size, 0 or more, default 1e-6
    void setStepMax(double s);  // largest step size, above 0, default 50
    double getAlpha() const { return alpha; }
    double getEtaMinus() const { return etaMinus; }
    double getEtaPlus() const { return etaPlus; }
    double getStepMin() const { return stepMin; }
    double getStepMax() const { return stepMax; }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // eta, Delta and p as the latest iteration left them (zeros before the
    // first).
    const std::vector<double>& getFactor() const { return eta; }
    const std::vector<double>& getStepSizes() const { return delta; }
    const std::vector<double>& getPreviousGradient() const { return previous; }

    // The kernel of iteration t.
    RpropKernel<double> kernel(int t) const { return {alpha, etaMinus, etaPlus, stepMin, stepMax, t == 1}; }

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;

private:
    std::vector<double> eta;
    std::vector<double> delta;
    std::vector<double> previous;
    double alpha = 0.01;
    double etaMinus = 0.5;
    double etaPlus = 1.2;
    double stepMin = 1e-6;
    double stepMax = 50.0;
};

} // namespace adamopt

#endif
