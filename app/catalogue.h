// The catalogue: every method and every landscape that explore, multistart,
// the explorer page, the picture scripts and the tests that go over them all
// know, one row each. Nothing else names them: the option parser, the usage
// text, the trace's columns, the page's menus, fields, colours, legends and
// thresholds are all read from these rows (the page gets them as JSON from
// the module, the scripts from `explore --list`).
//
// Adding a method: its class in src/methods/ (its units listed in the top
// CMakeLists.txt), its row in app/methods/NAME.cpp (a function NAMERow(),
// NAME listed in app/CMakeLists.txt, whose order is the menus' and explore
// --list's) and its cases in the tests' tables of expected values. The
// page's fields and PyTorch script, the Python class and its stub, the
// usage text and the tests that go over every method come from the row.
// Adding a landscape: its class in src/landscapes/ and one row in
// landscapeRows().
#ifndef ADAMOPT_APP_CATALOGUE_H
#define ADAMOPT_APP_CATALOGUE_H

#include <adamopt/method.h>
#include <adamopt/portablemaths.h>
#include <adamopt/problem.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace adamopt::app {

// A parameter of a method, bound to the method's setter and getter. A flag
// (--nesterov) takes no value on the command line: giving it sets 1.
// set and get throw std::bad_cast when handed a method of another row.
// Without accepts, a value that is not positive is ignored (the setters'
// rule); with it, a value it refuses is a usage error that names accepted.
// With notAbove, a value above that parameter's (given or default) is a
// usage error too; with excludes, a value other than 0 beside that flag.
struct Parameter {
    const char* option;  // "--alpha"
    const char* symbol;  // "α", for labels
    const char* meaning; // "step size"
    bool flag;
    std::function<void(Method&, double)> set;
    std::function<double(const Method&)> get;
    bool (*accepts)(double) = nullptr;
    const char* accepted = nullptr; // "0 or more"
    const char* notAbove = nullptr; // "--step-max"
    const char* excludes = nullptr; // "--nesterov"
    // What torch.optim refuses beyond accepts: a value that explore and the
    // page run (a β of 1 or more, which the page warns of) and the Python
    // module refuses, saying what it takes (torchAccepted).
    bool (*torchAccepts)(double) = nullptr;
    const char* torchAccepted = nullptr; // "a number below 1, as torch.optim does"
    // Its Python class's accessors, setNAME and getNAME ("LearningRateDecay"),
    // and the setter's argument ("lr_decay"); nullptr: the option in
    // CamelCase ("WeightDecay"), and the argument "a", "b" or "e" for
    // --alpha, a --beta or --epsilon, "on" for a flag, else the keyword
    // ("weight_decay"). pythonAccessor() and pythonArgument() say them.
    const char* accessor = nullptr;
    const char* argument = nullptr;
};

// A column pair of the method's state (coordinates 0 and 1). traced: in
// explore --trace's rows; otherwise shown on the page's state table only.
struct StateColumn {
    const char* name;   // "mhat", the trace's column prefix
    const char* symbol; // "m̂"
    bool traced;
    std::function<std::vector<double>(const Method&)> values;
    // Its Python class's getNAME ("FirstMoment"); nullptr: the name in
    // CamelCase; "": none.
    const char* accessor = nullptr;
};

// A line of a method's update, per coordinate, written as the code groups
// it, for the page to write out with each iteration's numbers. formula
// names values in braces: {gradient}, {decayed} (the gradient with the L2
// weight decay, ({gradient} + ({weight-decay}·{x'})), while the method's
// weight-decay is not 0, else {gradient}), {step}, {x} and the state columns
// ({m}) at this iteration, {m'} and {x'} at the previous one (the state
// starts at 0), the parameters ({alpha}, {beta1}, ...; with a schedule,
// {alpha} is the iteration's step size and {alpha'} the previous one's) and
// {t}, the iteration; operators + − · / ^ and √, max(a, b) and min(a, b) (NaN if
// either is), abs(a), sign(a) (−1, 0 or 1; 0 for NaN), bysign(s, a, b, c)
// (a where s < 0, c where s > 0, b otherwise), float32(a) (a rounded to
// single precision), parentheses and decimal numbers. when: conditions
// separated by spaces, all of which hold: "" always, "first" at t = 1 only,
// "later" after it, "plain" with every flag of the method off, a
// parameter's or state column's name ("nesterov", "weight-decay", "rect")
// while its value is not 0, and "no-" and that name while it is 0.
struct UpdateLine {
    const char* quantity; // the column it computes ("m", or "x", the new point)
    const char* when;
    const char* formula;
    const char* meaning; // a line for learners: what the quantity is for
};

// What a caller keeps beside a method it made, owned by the method (the
// Python module keeps the observer it set and the stream its progress lines
// go to): MethodMaker::accompanied makes it so, companionOf gives it back.
class Companion {
public:
    Companion() = default;
    Companion(const Companion&) = delete;
    Companion& operator=(const Companion&) = delete;
    virtual ~Companion() = default;
};

// A method of a row's class (M, rowparts.h's makeMethod<M>) on a problem,
// with pow from that maths library where its class takes one; made with a
// companion, the method holds it. isOf says whether a method is of M or a
// class derived from it; madeAs gives the row's class of a method made so
// (that of a plain one is its own dynamic type).
struct MethodMaker {
    std::unique_ptr<Method> (*plain)(Problem*, Maths);
    std::unique_ptr<Method> (*accompanied)(Problem*, Maths, std::unique_ptr<Companion>);
    bool (*isOf)(const Method&);
    bool takesMaths; // whether its class's constructor takes the maths library
    std::unique_ptr<Method> operator()(Problem* p, Maths maths) const { return plain(p, maths); }
};

// The companion of a method made with one, or nullptr.
Companion* companionOf(const Method& method);

// The class a row's maker made method as (typeid of M): its dynamic type
// unless it holds a companion.
const std::type_info& madeAs(const Method& method);

// A keyword of torch's optimiser and the parameters it gives: one (a number,
// or a flag's True or False) or a pair that a tuple gives ("betas").
struct TorchArgument {
    const char* keyword;              // "betas"
    std::vector<const char*> options; // {"--beta1", "--beta2"}
    // Where adamopt has a parameter of the keyword's name that is another:
    // what torch's is, for the Python module's words ("the square average's
    // decay", where torch's alpha is not the step size).
    const char* means = "";
};

// A method's counterpart in PyTorch, for the page's script and the Python
// module's torch.optim keywords: torch's optimiser, made as
// OPTIMISER([p], KEYWORD=VALUE, ..., foreach=False) in the order of
// arguments. For a method torch.optim lacks, step is Python that defines
// the class optimiser names, a torch.optim.Optimizer taking the arguments
// (and no foreach) whose step() writes the method's update in torch's
// operations; the script carries it.
struct TorchCounterpart {
    const char* optimiser = ""; // "torch.optim.SGD"; "" none
    std::vector<TorchArgument> arguments;
    const char* step = "";
    // How the script's lines compare with the page's, after "and PyTorch's
    // LABEL" or in place of it (see the page's note); "": torch rounds each
    // operation as adamopt does, the lines are the page's byte for byte.
    const char* note = "";
    // Whether the script prints the page's lines (the page's test runs it):
    // false where torch's optimiser groups the update otherwise.
    bool sameLines = true;
    // The flags that the script's first lines state beside the numbers.
    std::vector<const char*> stated = {};
};

struct MethodRow {
    const char* name;     // --method's value, "adam"
    const char* label;    // "Adam"
    const char* colour;   // its colour on the page and in the pictures
    const char* lineName; // "ADAM", the start of its progress line
    // A new method on the problem, with pow from that maths library.
    MethodMaker make;
    Method::Observer (*printingTo)(std::FILE* stream);
    std::vector<Parameter> parameters; // beside --tolerance and --limit
    std::vector<StateColumn> state;    // after the gradient and the step
    // The maths library's functions its update calls ("pow"), or "": a run
    // whose method and landscape call none uses only + - * / and sqrt,
    // which every IEEE 754 machine rounds alike.
    const char* mathsLibrary = "";
    std::vector<UpdateLine> update; // its update, line by line
    // Its line style beside its colour, so that runs are told apart without
    // colour too: the lengths of dash and gap in pixels ("6 3"), "" solid.
    const char* dash = "";
    TorchCounterpart torch = {};
    // Its Python class ("TorchAdamMethod"); nullptr: its label's words in
    // CamelCase and "Method" ("GradientDescentMethod"). pythonClass() says it.
    const char* pythonClass = nullptr;
    // The loop's contract: the state column holding the point where the
    // method takes its gradient ("y", Schedule-Free's), "" for the point
    // itself; and whether its step evaluates the problem itself (L-BFGS's
    // inner iterations), so that gradients alone cannot step it.
    const char* gradientAt = "";
    bool evaluates = false;
};

// The Python module's names of a row's class, of a parameter's accessors
// (setNAME, getNAME) and setter's argument, and of a state column's getter
// ("" for none): each the row's own, or the rule beside its field.
std::string pythonClass(const MethodRow& method);
std::string pythonAccessor(const Parameter& parameter);
std::string pythonArgument(const Parameter& parameter);
std::string pythonAccessor(const StateColumn& column);

// How the page colours a landscape's map: linearly over [low, high], or
// logarithmically in f - minimum where f spans many decades.
struct ColourScale {
    bool logarithmic;
    double low;
    double high;
};

struct LandscapeRow {
    const char* name;                          // --problem's value, "rastrigin"
    const char* label;                         // the menu's words
    const char* title;                         // the formula, for the map's title
    std::shared_ptr<Problem> (*make)(Maths);   // with sin and cos from that maths library
    double minimum;                            // the global minimum's value
    double reachedBelow;                       // a converged run ending below this reached it
    const char* minimumText;                   // the global minimum in words, for reports
    std::vector<std::array<double, 2>> minima; // known minima to mark, the global ones first
    ColourScale colour;
    const char* mathsLibrary =
        ""; // the maths library's functions f and its gradient call ("sin, cos"), or ""
};

const std::vector<MethodRow>& methodRows();
const std::vector<LandscapeRow>& landscapeRows();

// The row of that name, or nullptr.
const MethodRow* findMethod(const std::string& name);
const LandscapeRow* findLandscape(const std::string& name);

// The method's parameter for option, or nullptr.
const Parameter* findParameter(const MethodRow& method, const std::string& option);

// A parameter's value on a method just built: its default.
double defaultValue(const MethodRow& method, const Parameter& parameter);

// The tolerance and the iteration limit, which every method takes.
double defaultTolerance();
constexpr long defaultLimit = 100000;

// Did a run reach the landscape's global minimum? Only a converged run can:
// one stopped by its limit may pass through the basin without settling.
bool reachedGlobalMinimum(const LandscapeRow& landscape, Method::StopReason reason, double value);

// The whole catalogue as JSON, for the page: every row with its box,
// parameters (their defaults, the flag each excludes, the one each may not
// exceed, their Python names), state columns, PyTorch counterpart and
// Python class; numbers in 17 significant digits.
std::string catalogueJson();

// s as a JSON string: quotes and backslashes escaped, control characters as
// \u00XX (the page's texts: the catalogue's, formulas, messages).
std::string jsonString(const std::string& s);

} // namespace adamopt::app

#endif
