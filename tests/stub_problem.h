// A problem whose objective value and gradient are set by the test: it lets a
// test choose exactly what the optimiser sees (a value to print, a gradient
// that is zero, NaN or too short) on a box of any dimension.
#ifndef ADAMOPT_TESTS_STUB_PROBLEM_H
#define ADAMOPT_TESTS_STUB_PROBLEM_H

#include <adamopt/problem.h>

#include <cstddef>
#include <vector>

class StubProblem : public adamopt::Problem {
public:
    explicit StubProblem(int n) : Problem(n), gradientSize(static_cast<std::size_t>(n)) {}

    double value = 0.0;       // what funmin returns
    double slope = 0.0;       // every component of the gradient...
    long slopedCalls = -1;    // ...for this many calls, then zero (-1: always)
    std::size_t gradientSize; // how many components the gradient has

    double funmin(std::vector<double>& /*x*/) override { return value; }
    std::vector<double> gradient(std::vector<double>& /*x*/) override
    {
        const bool sloped = slopedCalls < 0 || gradientCalls < slopedCalls;
        gradientCalls++;
        return std::vector<double>(gradientSize, sloped ? slope : 0.0);
    }

    long getGradientCalls() const { return gradientCalls; }

private:
    long gradientCalls = 0;
};

#endif
