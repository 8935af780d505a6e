// What run(), atlas() and the classes share: Python's values read as the
// numbers they stand for (TypeError, naming the argument, for anything
// else), a run's description (app/rundescription.h) filled from Python's
// arguments (each number the double given, so that it reaches the method bit
// for bit), and its checker's refusals raised in Python's words.
#ifndef ADAMOPT_PYTHON_ARGUMENTS_H
#define ADAMOPT_PYTHON_ARGUMENTS_H

#include <adamopt/method.h>
#include <app/options.h>
#include <app/rundescription.h>

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace adamopt::python {

// What a value is, for a TypeError: its type ("numpy.ndarray"), an array's
// shape ("a 2-D numpy.ndarray of shape (2, 2)"), a str's or bool's repr.
std::string described(const pybind11::handle& value);

// value as a real number: a Python int or float, or a numpy (or torch)
// scalar or 0-d array of an integer or floating type; not a bool, a string
// or None. Anything else raises TypeError: "SUBJECT VERB a real number, not
// WHAT IT IS" (subject "run(): alpha", verb "takes").
double realNumber(const pybind11::handle& value, const std::string& subject, const char* verb = "takes");

// value as count real numbers (any count if count is 0): a sequence or a 1-D
// array (numpy's, torch's) of integers or floats. Another kind raises
// TypeError, another length ValueError, each beginning with subject and
// verb ("run(): start", "takes"; "Sphere.gradient(x)", "returns").
std::vector<double> realNumbers(const pybind11::handle& value, const std::string& subject, std::size_t count,
                                const char* verb = "takes");

// Raises ValueError unless n is an iteration limit: a whole number from 1
// to the largest int (run()'s limit=, setIterationLimit).
void checkLimit(long n);

// A run described from Python's arguments (app/rundescription.h), each
// number the double given, and the first value that explore's reading of its
// options would refuse (a number that is not finite, a box whose minimum is
// above its maximum, a seed out of range, ...), in explore's words, or empty.
struct RunArguments {
    app::RunDescription run;
    std::string refused;
};

// The run of these arguments. problem None: the catalogue's first
// landscape, unless function is given (both given: ValueError, as explore
// refuses both). Each keyword parameter is the option of its name (beta1=:
// --beta1, weight_decay=: --weight-decay), a flag given when True; the
// keywords of the rows' PyTorch counterparts (lr=, eps=, betas=(β₁, β₂),
// rho=, ...: torchNames() in classnames.h) are the options they name, and one parameter
// named twice (lr= beside alpha=) raises TypeError. caller names the
// function in TypeError's words. Raises ValueError for a limit below 1 or a
// noise below 0 or not finite, FormulaError for a function that cannot be
// read, and TypeError for a keyword that no method takes or a value of the
// wrong kind.
RunArguments runArguments(const char* caller, const std::string& method, const pybind11::object& problem,
                          const pybind11::object& function, const pybind11::object& box,
                          const pybind11::object& start, const std::string& maths, double tolerance,
                          long limit, const pybind11::object& schedule, double noise,
                          const pybind11::int_& seed, const pybind11::kwargs& parameters);

// The run checked (app::refusal): raises explore's refusal, TypeError for a
// parameter the method does not use and ValueError for the others (a β
// that torch.optim refuses too), each number given said as Python writes it.
const app::RunDescription& checked(const RunArguments& arguments);

// The problem and method of a checked run (on: a problem of the caller's,
// as app::build takes it); raises ValueError for a number given that the
// method ignores (one that is not positive), saying the value it keeps.
app::Solver built(const RunArguments& arguments, std::shared_ptr<Problem> on = nullptr);

// The words of a value that a setter ignored (it is not positive) and the
// value kept: run()'s ValueError and the classes' setters'.
std::string ignoredWords(const std::string& option, double given, double held);

// The catalogue's row of the method's class.
const app::MethodRow& rowOf(const Method& method);

// Raises ValueError, with run()'s words, if run() would refuse option's
// value (a parameter of the method's row) beside the method's other
// parameters as they are now: the classes' setters check each value so,
// before the C++ setter (which keeps its own rule) is called.
void checkSetting(const Method& method, const std::string& option, double value);

// Sets the method's parameters that keyword arguments name as run() takes
// them (their own names or torch.optim's: lr=, betas=, ...), all checked
// together as run() checks them beside the method's other parameters as
// they are now, with run()'s errors: TypeError for a keyword the method
// does not take or a value of the wrong kind, ValueError for a value run()
// refuses or would ignore. caller names the function in their words.
void setKeywords(const char* caller, Method& method, const pybind11::kwargs& parameters);

// The repr of a method made from Python (self): its class and each
// parameter of its row as the keyword that sets it, then the tolerance and
// the limit ("<adamopt.AdamMethod: alpha=0.0001, ..., limit=None>").
std::string methodRepr(const pybind11::handle& self, const Method& method);

// The repr of a problem (self): its class, dimension and box.
std::string problemRepr(const pybind11::handle& self, const Problem& problem, const std::string& formula);

// A parameter's Python keyword: its option without "--", "_" for "-".
std::string keyword(const std::string& option);

} // namespace adamopt::python

#endif
