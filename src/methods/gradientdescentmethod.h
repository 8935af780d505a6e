// GradientDescentMethod: plain gradient descent, the fixed step against the
// gradient. Per coordinate, each operation rounded on its own (PyTorch's
// SGD without momentum; with a weight decay lambda, g is g + (lambda * x)
// first):
//     x = x + ((-alpha) * g)
// The loop and everything else are Method's. Its progress line, on standard
// output by default:
//     GD. ITER=%4d VALUE=%20.10lg
#ifndef ADAMOPT_GRADIENTDESCENTMETHOD_H
#define ADAMOPT_GRADIENTDESCENTMETHOD_H

#include "method.h"
#include "problem.h"

#include <cstddef>
#include <cstdio>
#include <vector>

namespace adamopt {

class GradientDescentMethod : public Method {
public:
    // Borrows p, which must outlive the method and stay at its address; a
    // null p throws std::invalid_argument.
    explicit GradientDescentMethod(Problem* p);

    // Stores a value greater than zero, ignores any other.
    void setAlpha(double a); // step size, default 0.0001
    double getAlpha() const;
    // The L2 decay lambda, default 0 (none); a negative or NaN one throws
    // std::invalid_argument and leaves it as it was.
    void setWeightDecay(double lambda);
    double getWeightDecay() const;

    // An observer that writes the progress line to stream and never stops
    // the run; a null stream throws std::invalid_argument.
    static Observer printingTo(std::FILE* stream);

protected:
    void restart(std::size_t n) override;
    void listState(StateList& list) override;
    double* stepSize() override;
    void step(int t, const std::vector<double>& g, std::vector<double>& step) override;

private:
    double alpha = 0.0001;
};

} // namespace adamopt

#endif
