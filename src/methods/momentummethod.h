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

#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

class MomentumMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument.
    explicit MomentumMethod(Problem* p);

    // Each setter stores a value greater than zero and ignores any other
    // (zero, negative, NaN); a momentum of 1 or more is accepted.
    void setAlpha(double a);    // step size, default 0.0001
    void setMomentum(double m); // mu, default 0.9
    void setNesterov(bool on);  // default off
    double getAlpha() const;
    double getMomentum() const;
    bool getNesterov() const;
    // The dampening, default 0, and the L2 decay lambda, default 0 (none):
    // a negative or NaN one throws std::invalid_argument and leaves it as it
    // was. (PyTorch refuses a dampening with Nesterov's form; here the
    // formulas above hold as written.)
    void setDampening(double d);
    void setWeightDecay(double lambda);
    double getDampening() const;
    double getWeightDecay() const;

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // b, the momentum buffer, as the latest iteration left it (zeros before
    // the first); valid inside an observer call and after Solve.
    const std::vector<double>& getVelocity() const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override;
    void step(int t, const std::vector<double>& g, std::vector<double>& step) override;

private:
    std::vector<double> velocity;
    double alpha = 0.0001;
    double momentum = 0.9;
    bool nesterov = false;
    double dampening = 0.0;
};

} // namespace adamopt

#endif
