// What run() and atlas() share: explore's own options built from Python's
// arguments, every number as a C hex float so that each reaches the method
// bit for bit, and explore's refusals raised in Python's words.
#ifndef ADAMOPT_PYTHON_ARGUMENTS_H
#define ADAMOPT_PYTHON_ARGUMENTS_H

#include <app/options.h>

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace adamopt::python {

// The options of a run and the numbers given for them.
struct RunArguments {
    std::vector<std::string> options; // without a program name
    std::vector<std::pair<std::string, double>> given;
};

// The shared options for these arguments; each keyword parameter is the
// option of its name (beta1=: --beta1, weight_decay=: --weight-decay), a
// flag given when True. caller names the function in TypeError's words.
// Raises ValueError for a limit below 1 or a noise below 0 or not finite,
// and TypeError for a keyword that no method takes.
RunArguments runArguments(const char* caller, const std::string& method, const std::string& problem,
                          const pybind11::object& function, const pybind11::object& box,
                          const pybind11::object& start, const std::string& maths, double tolerance,
                          long limit, const pybind11::object& schedule, double noise,
                          const pybind11::int_& seed, const pybind11::kwargs& parameters);

// The options taken and checked: raises explore's refusal, TypeError for a
// parameter the method does not use and ValueError for the others, each
// number said as Python writes it.
app::Options parsed(const char* program, const RunArguments& arguments);

// The problem and method the options build (on: a problem of the caller's,
// as Options::build takes it); raises ValueError for a number given that the
// method ignores (one that is not positive), saying the value it keeps.
app::Solver built(const app::Options& options, const RunArguments& arguments,
                  std::shared_ptr<Problem> on = nullptr);

// explore's words with each number given said as Python writes it.
std::string inPythonWords(std::string why, const RunArguments& arguments);

} // namespace adamopt::python

#endif
