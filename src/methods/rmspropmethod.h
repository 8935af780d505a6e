// RMSPropMethod: steps scaled by a decaying average of squared gradients.
// Per coordinate, each operation rounded on its own (PyTorch's RMSprop;
// with a weight decay lambda, g is g + (lambda * x) first):
//     s = (s * rho) + (((1 - rho) * g) * g)
//     d = sqrt(s) + epsilon
//     x = x + (((-alpha) * g) / d)
// Centred, the average a of the gradients is taken off:
//     a = (a * rho) + ((1 - rho) * g);   d = sqrt(s - (a * a)) + epsilon
// With a momentum mu above 0, a buffer b (0 at first) carries the steps:
//     b = (b * mu) + (g / d);            x = x + ((-alpha) * b)
// The loop and everything else are Method's. Its progress line, on standard
// output by default:
//     RMSPROP. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_RMSPROPMETHOD_H
#define ADAMOPT_RMSPROPMETHOD_H

#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

class RMSPropMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument.
    explicit RMSPropMethod(Problem* p);

    // Each setter stores a value greater than zero and ignores any other
    // (zero, negative, NaN); a decay of 1 or more is accepted.
    void setAlpha(double a);   // step size, default 0.0001
    void setDecay(double r);   // rho, default 0.99
    void setEpsilon(double e); // denominator offset, default 0.01
    double getAlpha() const;
    double getDecay() const;
    double getEpsilon() const;
    // Centred (default off); the momentum mu, default 0 (none), and the L2
    // decay lambda, default 0: a negative or NaN one throws
    // std::invalid_argument and leaves it as it was.
    void setCentered(bool on);
    void setMomentum(double mu);
    void setWeightDecay(double lambda);
    bool getCentered() const;
    double getMomentum() const;
    double getWeightDecay() const;

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

    // s, the average of squared gradients, as the latest iteration left it
    // (zeros before the first); valid inside an observer call and after Solve.
    const std::vector<double>& getSquareAverage() const;
    // a and b as the latest iteration left them (zeros while off).
    const std::vector<double>& getGradientAverage() const;
    const std::vector<double>& getBuffer() const;

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override;
    void step(int t, const std::vector<double>& g, std::vector<double>& step) override;

private:
    std::vector<double> squareAverage;
    std::vector<double> gradientAverage;
    std::vector<double> buffer;
    bool centered = false;
    double momentum = 0.0;
    double alpha = 0.0001;
    double decay = 0.99;
    double epsilon = 0.01;
};

} // namespace adamopt

#endif
