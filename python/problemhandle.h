// What Python holds of any problem (classes.cpp, userproblem.cpp): the
// problem, shared, and a way to give another thread a problem of its own.
#ifndef ADAMOPT_PYTHON_PROBLEMHANDLE_H
#define ADAMOPT_PYTHON_PROBLEMHANDLE_H

#include <adamopt/problem.h>

#include <memory>

namespace adamopt::python {

struct ProblemHandle {
    std::shared_ptr<Problem> problem;
    ProblemHandle() = default;
    ProblemHandle(const ProblemHandle&) = delete;
    ProblemHandle& operator=(const ProblemHandle&) = delete;
    virtual ~ProblemHandle() = default;

    // A copy of the problem for another thread; nullptr where there is
    // none to make (a problem written in Python is one object, which its
    // callers share).
    virtual std::shared_ptr<Problem> copy() const { return nullptr; }
};

} // namespace adamopt::python

#endif
