// What the tables of a method's first steps share: a case (a method made
// and set on a problem, the iterations to run, the point and step expected
// after them and the method's state vectors, each coordinate's value in
// turn), the maker that sets a method up and records its state at each
// iteration, and the state vectors joined one after the other.
#ifndef ADAMOPT_TESTS_STEP_CASES_H
#define ADAMOPT_TESTS_STEP_CASES_H

#include "stub_problem.h"
#include <adamopt/method.h>
#include <adamopt/problem.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace step_cases {

using Vector = std::vector<double>;

struct StepCase {
    const char* name;
    int iterations;
    std::function<std::unique_ptr<adamopt::Method>(adamopt::Problem*, Vector& state)> make;
    double x, step;
    Vector state; // the method's state vectors, each coordinate's value in turn
};

// A method of class M on the problem, configured by configure, whose
// observer copies state(method) into the caller's vector at each iteration.
template <class M, class Configure, class State>
std::function<std::unique_ptr<adamopt::Method>(adamopt::Problem*, Vector&)> configured(Configure configure,
                                                                                       State state)
{
    return [configure, state](adamopt::Problem* p, Vector& seen) {
        auto method = std::make_unique<M>(p);
        configure(*method);
        M* raw = method.get();
        method->setObserver([raw, state, &seen](int, double, const Vector&) {
            seen = state(*raw);
            return true;
        });
        return method;
    };
}

// The vectors one after the other.
inline Vector joined(std::initializer_list<const Vector*> parts)
{
    Vector all;
    for (const Vector* part : parts) {
        all.insert(all.end(), part->begin(), part->end());
    }
    return all;
}

// The case run from (1, 1) on a stub problem whose gradient is 2 in every
// coordinate: its iterations, point, gradient, step and the state its
// observer saw, each as the case expects.
inline void expectFirstSteps(const StepCase& c)
{
    SCOPED_TRACE(c.name);
    StubProblem problem(2);
    problem.slope = 2.0;
    Vector state;
    const auto method = c.make(&problem, state);
    method->setIterationLimit(c.iterations);
    method->Solve({1.0, 1.0});
    EXPECT_EQ(method->getIterations(), c.iterations);
    EXPECT_EQ(method->getBest(), (Vector{c.x, c.x}));
    EXPECT_EQ(method->getGradient(), (Vector{2.0, 2.0}));
    EXPECT_EQ(method->getStep(), (Vector{c.step, c.step}));
    EXPECT_EQ(state, c.state) << "the state the observer saw";
}

} // namespace step_cases

#endif
