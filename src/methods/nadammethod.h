// NAdamMethod: Adam with Nesterov momentum (Dozat), as PyTorch 1.13's NAdam
// computes it: the step looks one momentum coefficient ahead, and that
// coefficient warms up over the first iterations (the momentum decay psi).
//
// The loop and everything else are Method's. At iteration t, per
// coordinate, each operation rounded on its own (the scalars once per
// iteration; with a weight decay lambda, g is g + (lambda * x) first):
//     m      = (beta1 * m) + ((1 - beta1) * g)
//     v      = (beta2 * v) + (((1 - beta2) * g) * g)
//     mu     = beta1 * (1 - (0.5 * pow(0.96, t * psi)))
//     munext = beta1 * (1 - (0.5 * pow(0.96, (t + 1) * psi)))
//     prod   = f32(prod * f32(mu))                  (1 before the first)
//     next   = f32(f32(prod * f32(mu)) * f32(munext))
//     denom  = sqrt(v / (1 - pow(beta2, t))) + epsilon
//     x      = x + ((((-alpha * (1 - mu)) / (1 - prod)) * g) / denom)
//     x      = x + ((((-alpha * munext) / (1 - next)) * m) / denom)
// f32 rounds to single precision: PyTorch keeps the product of the mu in a
// float32 tensor (its default type), and so does this. The first move is
// the hook scalePoint; getStep() is the second's -(...), what the loop
// takes off the point the first move left.
// Its progress line, on standard output by default:
//     NADAM. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_NADAMMETHOD_H
#define ADAMOPT_NADAMMETHOD_H

#include "kernelstages.h"
#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

// NAdam's update of one coordinate in the number type T, with iteration t's
// scalars: the formula above. It keeps the gradient and the denominator for
// the first move (firstMove, scalePoint's) and returns what the loop then
// subtracts, the second's -(...).
template <typename T>
struct NAdamKernel {
    T beta1, beta2, epsilon;
    T secondCorrection; // 1 - pow(beta2, t)
    T now, next, prod, prodNext;
    T firstFactor;  // (-alpha * (1 - mu)) / (1 - prod), the first move's
    T secondFactor; // (-alpha * munext) / (1 - next)
    // The state, each by reference in the formula's order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T operator()(T g, T& m, T& v, T& denom, T& gradient, T& mu, T& muNext, T& product, T& productNext) const
    {
        gradient = g;
        m = average(beta1, m, gradient);
        v = squareAverage(beta2, v, gradient);
        denom = squareRoot(v / secondCorrection) + epsilon;
        mu = now;
        muNext = next;
        product = prod;
        productNext = prodNext;
        return -((secondFactor * m) / denom);
    }
    // x + ((firstFactor * g) / denom): the move along the gradient.
    static T firstMove(T x, T firstFactor, T gradient, T denom)
    {
        return x + ((firstFactor * gradient) / denom);
    }
    // The same of the point x from the state the step left, in the step's
    // form (scalePoint's move, for a loop of lanes).
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    T moved(T x, const T& /*m*/, const T& /*v*/, const T& denom, const T& gradient, const T& /*mu*/,
            const T& /*muNext*/, const T& /*product*/, const T& /*productNext*/) const
    {
        return firstMove(x, firstFactor, gradient, denom);
    }
    // Every field, in order: a kernel of lanes is gathered from one kernel a lane.
    template <typename Self>
    static auto fields(Self& k)
    {
        return std::tie(k.beta1, k.beta2, k.epsilon, k.secondCorrection, k.now, k.next, k.prod, k.prodNext,
                        k.firstFactor, k.secondFactor);
    }
};

class NAdamMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at PyTorch's
    // defaults; pow from the system's maths library or adamopt::portable.
    explicit NAdamMethod(Problem* p, Maths maths = Maths::System);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a) { storeIfPositive(alpha, a); }     // step size (PyTorch's lr), default 0.002
    void setBeta1(double b) { storeIfPositive(beta1, b); }     // first-moment decay, default 0.9
    void setBeta2(double b) { storeIfPositive(beta2, b); }     // second-moment decay, default 0.999
    void setEpsilon(double e) { storeIfPositive(epsilon, e); } // denominator offset, default 1e-8
    // The momentum decay psi, default 0.004, and the L2 decay lambda,
    // default 0 (none): a negative or NaN one throws std::invalid_argument
    // and leaves it as it was.
    void setMomentumDecay(double psi)
    {
        storeIfNotNegative(momentumDecay, psi, "NAdamMethod::setMomentumDecay");
    }
    void setWeightDecay(double lambda) { setL2Decay(lambda, "NAdamMethod::setWeightDecay"); }
    double getAlpha() const { return alpha; }
    double getBeta1() const { return beta1; }
    double getBeta2() const { return beta2; }
    double getEpsilon() const { return epsilon; }
    double getMomentumDecay() const { return momentumDecay; }
    double getWeightDecay() const { return getL2Decay(); }

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // The latest iteration's m, v and denominator per coordinate, and its
    // scalars mu, munext, prod and next repeated in every coordinate
    // (zeros before the first iteration, prod 1).
    const std::vector<double>& getFirstMoment() const { return m; }
    const std::vector<double>& getSecondMoment() const { return v; }
    const std::vector<double>& getDenominator() const { return denom; }
    const std::vector<double>& getMomentum() const { return mu; }
    const std::vector<double>& getNextMomentum() const { return muNext; }
    const std::vector<double>& getMomentumProduct() const { return product; }
    const std::vector<double>& getNextMomentumProduct() const { return productNext; }

    // The kernel of iteration t, its scalars computed once from the product
    // of the mu so far (1 before the first).
    NAdamKernel<double> kernel(int t, double productSoFar) const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override { return &alpha; }
    void step(int t, const std::vector<double>& g, std::vector<double>& step, Range range) override;
    void scalePoint(std::vector<double>& x, Range range) override;

private:
    std::vector<double> m;
    std::vector<double> v;
    std::vector<double> denom;
    std::vector<double> gradient; // the decayed gradient, for the first move
    std::vector<double> mu;
    std::vector<double> muNext;
    std::vector<double> product;
    std::vector<double> productNext;
    double firstFactor = 0.0; // (-alpha * (1 - mu)) / (1 - prod)
    double alpha = 0.002;
    double beta1 = 0.9;
    double beta2 = 0.999;
    double epsilon = 1e-8;
    double momentumDecay = 0.004;
    Power power;
};

} // namespace adamopt

#endif
