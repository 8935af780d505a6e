// A problem of any dimension for run() and atlas() (userproblem.cpp): a
// Problem object (a subclass written in Python, or a landscape class such as
// RosenbrockNProblem(10)) or a pair of callables (f, grad) on float64
// arrays with its box, in place of a landscape's name.
#ifndef ADAMOPT_PYTHON_USERPROBLEM_H
#define ADAMOPT_PYTHON_USERPROBLEM_H

#include <adamopt/networkproblem.h>
#include <adamopt/problem.h>

#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace adamopt::python {

struct UserProblem {
    std::shared_ptr<Problem> problem;
    // A problem of its own for each thread (a copy), or, for a problem
    // written in Python, empty: its runs go on one thread.
    std::function<std::shared_ptr<Problem>()> perThread;
    // The start given (n finite numbers), or empty: the first getSample
    // after srand(100), as for a landscape.
    std::vector<double> start;
};

// What problem= (with box= and start=, which a user problem takes in its
// own dimension) names: nothing for a landscape's name (a str) or None, else the
// user problem. Raises TypeError for any other problem=, a callable that is
// not one or a box that is not numbers, and ValueError for function= beside
// a problem object, a Problem given a box, callables without one, a box or
// a start of the wrong length, a NaN or infinite start or box, or a
// dimension below 1.
std::optional<UserProblem> userProblem(const pybind11::object& problem, const pybind11::object& function,
                                       const pybind11::object& box, const pybind11::object& start);

// The problem= the shared options take: the name given (or None, the
// catalogue's first landscape), or for a user problem the catalogue's first
// landscape's name (whose method settings it shares; the problem itself
// replaces the landscape).
pybind11::object optionsProblem(const pybind11::object& problem, const std::optional<UserProblem>& user);

// For a NetworkProblem, its network's shape, so that the run's groups are
// its layers; else none. (optionsProblem names no landscape for it.)
std::optional<NetworkShape> networkOf(const std::optional<UserProblem>& user);

// Whether the options alone make the user's problem again (so that Dask's
// workers can): a NetworkProblem on the generator's data whose maths is
// maths.
bool namedByOptions(const UserProblem& user, const std::string& maths);

// Adds the landscapes of any dimension (RosenbrockNProblem,
// RastriginNProblem, QuadraticProblem, NetworkProblem) to module, after bindClasses.
void bindUserProblems(pybind11::module_& module);

} // namespace adamopt::python

#endif
