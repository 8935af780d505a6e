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

#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

class NAdamMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at PyTorch's
    // defaults; pow from the system's maths library or adamopt::portable.
    explicit NAdamMethod(Problem* p, Maths maths = Maths::System);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a);   // step size (PyTorch's lr), default 0.002
    void setBeta1(double b);   // first-moment decay, default 0.9
    void setBeta2(double b);   // second-moment decay, default 0.999
    void setEpsilon(double e); // denominator offset, default 1e-8
    // The momentum decay psi, default 0.004, and the L2 decay lambda,
    // default 0 (none): a negative or NaN one throws std::invalid_argument
    // and leaves it as it was.
    void setMomentumDecay(double psi);
    void setWeightDecay(double lambda);
    double getAlpha() const;
    double getBeta1() const;
    double getBeta2() const;
    double getEpsilon() const;
    double getMomentumDecay() const;
    double getWeightDecay() const;

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // The latest iteration's m, v and denominator per coordinate, and its
    // scalars mu, munext, prod and next repeated in every coordinate
    // (zeros before the first iteration, prod 1).
    const std::vector<double>& getFirstMoment() const;
    const std::vector<double>& getSecondMoment() const;
    const std::vector<double>& getDenominator() const;
    const std::vector<double>& getMomentum() const;
    const std::vector<double>& getNextMomentum() const;
    const std::vector<double>& getMomentumProduct() const;
    const std::vector<double>& getNextMomentumProduct() const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override;
    void step(int t, const std::vector<double>& g, std::vector<double>& step) override;
    void scalePoint(std::vector<double>& x) override;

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
