// A run described by its values: the method, the problem, each parameter
// given and the rest of what the shared options (options.h) say, as numbers
// and types, not as words. The option parser fills one from the command
// line's words; Python's run() and the atlas's pixels fill one directly, so
// that each number reaches the method as the double it is. One checker
// (refusal) says whether a description is a run and, if not, which option
// and value it refuses and the rule that value breaks; each caller words
// that in its own terms (explore the option and the text given, Python the
// keyword's option and Python's repr of the value).
#ifndef ADAMOPT_APP_RUNDESCRIPTION_H
#define ADAMOPT_APP_RUNDESCRIPTION_H

#include "catalogue.h"
#include "networkoptions.h"

#include <adamopt/expressionproblem.h>
#include <adamopt/method.h>
#include <adamopt/networkproblem.h>
#include <adamopt/problem.h>
#include <adamopt/schedule.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace adamopt::app {

// A method's parameter given (a flag as 1), or --tolerance: its option and
// value.
struct GivenValue {
    std::string option;
    double value;
};

struct RunDescription {
    std::string method = methodRows().front().name; // a row's name, checked by refusal
    std::optional<std::string>
        landscape;           // a landscape row's name; none: the first, unless function or network
    std::string function;    // a typed function (adamopt/expressionproblem.h), or empty
    std::vector<double> box; // the function's: xmin, xmax, ymin, ymax; empty: [-1, 1]^2
    Constants constants;     // the function's named constants
    std::optional<NetworkShape> network; // a NetworkProblem of that shape in place of the landscape
    std::vector<GivenValue> parameters;  // in the order given; the latest of an option holds
    GroupValues steps;                   // a group's own step size, in the order given
    GroupValues offsets;                 // added to the start's groups, in the order given
    long limit = defaultLimit;           // above 0
    std::vector<double> start;           // two coordinates, or empty: the problem's own
    Maths maths = Maths::System;
    std::optional<Schedule> schedule; // none: the method's own (constant)
    std::string scheduleForm;         // the form it was read from (scheduleforms.h)
    double noise = 0.0;               // 0 or more
    std::uint64_t seed = 0;
};

// Why a description is not a run. A parameter given (parameters[given])
// that the method does not have is NotAParameter; a value outside its
// parameter's rule is Refused, with what it takes (rule: "it takes 0 or
// more"); every other refusal is Other, its words whole in the options'
// terms (words).
struct Refusal {
    enum class Kind { None, NotAParameter, Refused, Other };
    Kind kind = Kind::None;
    std::size_t given = 0;
    std::string rule;
    std::string words;

    explicit operator bool() const { return kind != Kind::None; }
    // The option refused (NotAParameter, Refused).
    const std::string& option(const RunDescription& run) const { return run.parameters.at(given).option; }
};

// The one check of a description: the method and the problem are known,
// the problem named once, every parameter given is the method's and within
// its rule (the order between two, the values refused together), the
// function can be read with its constants, the network and its groups'
// step sizes and offsets fit. None if it is a run.
Refusal refusal(const RunDescription& run);

// The whole words of a refusal, the value of a parameter given said as said
// says it (explore: its text as given): "--beta1 is not a parameter of gd",
// "--beta1 1.5 is refused: it takes a number below 1".
std::string refusalWords(const RunDescription& run, const Refusal& refused,
                         const std::function<std::string(std::size_t given)>& said);

// A problem and a method of their own, built from a description.
struct Solver {
    std::shared_ptr<Problem> problem; // destroyed after the method
    std::unique_ptr<Method> method;
    const MethodRow* row = nullptr;
    const LandscapeRow* landscape = nullptr; // none for a typed function
    Method::Observer print;                  // the method's progress line on standard output
    bool scheduled = false;                  // a schedule other than constant
    Maths maths = Maths::System;             // the run's maths library
    // Each parameter of the method, --tolerance and --limit, with the value
    // the method holds after the description was applied: a value that was
    // not positive is not what was given.
    std::vector<std::pair<std::string, double>> settings;
};

// A new problem and method of a description that refusal takes, its values
// applied in order. ignored(given, held) is called (if given) for each
// parameter whose value the method ignored (it is not positive), with the
// value it holds after it. With on, the method solves that problem instead
// of a new one: a problem built before from the same landscape or function,
// for many runs in a row (the atlas's pixels); it must not be solved in two
// threads at once.
Solver build(const RunDescription& run, std::shared_ptr<Problem> on = nullptr,
             const std::function<void(std::size_t given, double held)>& ignored = nullptr);

// The start given, or else a network's initial weights (or a NetworkProblem
// of one's own), or else the first getSample after srand(100) in the
// problem's box (plainStart); then the offsets added to their groups'
// coordinates (offsetStart). Throws std::invalid_argument if an offset
// names a group the problem lacks.
std::vector<double> startOf(const RunDescription& run, Problem& problem);
std::vector<double> plainStart(const RunDescription& run, Problem& problem);
std::vector<double> offsetStart(const RunDescription& run, std::vector<double> from, const Problem& problem);

// The typed function on its box with its constants (FormulaError or
// std::invalid_argument if it cannot be).
std::shared_ptr<ExpressionProblem> typedFunction(const RunDescription& run);

// Whether name is one of the typed function's constants.
bool definesConstant(const RunDescription& run, const std::string& name);

// Sets a constant: a name given before takes the new value, another is
// added after them.
void setConstant(Constants& constants, const std::string& name, double value);

// The schedule that text names (scheduleforms.h) with maths's cosines and
// powers, or, if it names none, the refusal's words ("--schedule TEXT is
// not one of ...") in why.
std::optional<Schedule> readSchedule(const std::string& text, Maths maths, std::string& why);

// The maths library that name names ("system", "portable"), or why not in
// the options' words.
std::optional<Maths> readMaths(const std::string& name, std::string& why);

// The description as the shared options' words, which the parser reads
// back to the same description (every number a C hex float, exact): the
// words of a run that another process makes (the atlas's tiles on Dask's
// workers) and that a record names.
std::vector<std::string> optionWords(const RunDescription& run);

// The parts of refusal: why the typed function, or the network with its
// groups' step sizes and offsets, are refused, in the options' words; empty
// if they are taken (optionsfunction.cpp, networkoptions.cpp).
std::string refusedFunction(const RunDescription& run);
std::string refusedNetwork(const RunDescription& run);

// "%g": how a refusal says a value that is not one given (the order
// between two parameters, a default).
std::string formatNumber(double value);

} // namespace adamopt::app

#endif
