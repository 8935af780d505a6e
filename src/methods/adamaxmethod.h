// AdamaxMethod: Adam with the infinity norm in place of the second moment
// (Kingma and Ba), as PyTorch 1.13's Adamax computes it.
//
// The loop and everything else are Method's. The step at iteration t, per
// coordinate, each operation rounded on its own (the bias correction once
// per iteration; with a weight decay lambda, g is g + (lambda * x) first):
//     m = (beta1 * m) + ((1 - beta1) * g)
//     u = max(beta2 * u, |g| + epsilon)          (NaN if either is)
//     x = x - (((alpha / (1 - pow(beta1, t))) * m) / u)
// Its progress line, on standard output by default:
//     ADAMAX. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_ADAMAXMETHOD_H
#define ADAMOPT_ADAMAXMETHOD_H

#include "method.h"
#include "portablemaths.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

class AdamaxMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument. Parameters start at PyTorch's
    // defaults; pow from the system's maths library or adamopt::portable.
    explicit AdamaxMethod(Problem* p, Maths maths = Maths::System);

    // As Adam's setters: each stores a value greater than zero and silently
    // ignores any other (zero, negative, NaN).
    void setAlpha(double a);   // step size (PyTorch's lr), default 0.002
    void setBeta1(double b);   // first-moment decay, default 0.9
    void setBeta2(double b);   // decay of the infinity norm, default 0.999
    void setEpsilon(double e); // added to |g|, default 1e-8
    // The L2 decay lambda, default 0 (none); a negative or NaN one throws
    // std::invalid_argument and leaves it as it was.
    void setWeightDecay(double lambda);
    double getAlpha() const;
    double getBeta1() const;
    double getBeta2() const;
    double getEpsilon() const;
    double getWeightDecay() const;

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // m and u as the latest iteration left them (zeros before the first).
    const std::vector<double>& getFirstMoment() const;
    const std::vector<double>& getInfinityNorm() const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override;
    void step(int t, const std::vector<double>& g, std::vector<double>& step) override;

private:
    std::vector<double> m;
    std::vector<double> u;
    double alpha = 0.002;
    double beta1 = 0.9;
    double beta2 = 0.999;
    double epsilon = 1e-8;
    Power power;
};

} // namespace adamopt

#endif
