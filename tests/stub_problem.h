// A problem whose objective value and gradient are set by the test: it lets a
// test choose exactly what the optimiser sees (a value to print, a gradient
// that is zero, NaN or too short) on a box of any dimension.
#ifndef ADAMOPT_TESTS_STUB_PROBLEM_H
#define ADAMOPT_TESTS_STUB_PROBLEM_H

#include "problem.h"

#include <cstddef>
#include <vector>

class StubProblem : public Problem {
public:
    explicit StubProblem(int n) : Problem(n), gradientSize(static_cast<std::size_t>(n)) {}

    double value = 0.0;       // what funmin returns
    double slope = 0.0;       // every component of the gradient
    std::size_t gradientSize; // how many components the gradient has

    double funmin(std::vector<double>& /*x*/) override { return value; }
    std::vector<double> gradient(std::vector<double>& /*x*/) override
    {
        return std::vector<double>(gradientSize, slope);
    }
};

#endif
