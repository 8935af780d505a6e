// The options that explore and multistart share: which method, which
// landscape, the method's parameters, the tolerance and the iteration limit,
// and (explore only) the start. One parser for both, so that both programs
// accept and refuse the same things the same way:
//   --method adam|gd|momentum|rmsprop|adagrad   (default adam)
//   --problem rastrigin|elliptic|rosenbrock|himmelblau|beale   (default rastrigin)
//   --alpha A --beta1 B --beta2 B --epsilon E --momentum M --nesterov --decay R
//   --tolerance T --limit N [--start X,Y]
// A parameter that the chosen method does not use is refused (status 2), not
// ignored; a value that is not positive is ignored, as the setters ignore
// it, and the program says so. Numbers are decimal or C hex floats.
#ifndef ADAMOPT_EXAMPLES_OPTIONS_H
#define ADAMOPT_EXAMPLES_OPTIONS_H

#include <adamopt/method.h>
#include <adamopt/problem.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace examples {

// A landscape the programs know, with its box as the problem gives it.
struct Landscape {
    const char* name;
    std::shared_ptr<adamopt::Problem> (*make)();
    double reachedBelow;     // a run whose value ends below this reached the global minimum
    const char* minimumText; // the global minimum in words, for the reports
};
const std::vector<Landscape>& landscapes();

// One of the trace's state columns: its name and the method's vector.
struct StateColumn {
    std::string name;
    const std::vector<double>* values;
};

// A problem and a method of their own, built from the options.
struct Solver {
    std::shared_ptr<adamopt::Problem> problem; // destroyed after the method
    std::unique_ptr<adamopt::Method> method;
    std::vector<StateColumn> state;  // the method's own state, in the trace's order
    adamopt::Method::Observer print; // the method's progress line on standard output
    const Landscape* landscape = nullptr;
    // Each numeric parameter of the method, --tolerance and --limit, with the
    // value the method holds after the options were applied: a value that
    // was not positive is not what was given.
    std::vector<std::pair<std::string, double>> settings;
};

class Options {
public:
    enum class Parsed { Taken, NotMine, Bad };

    // program names the messages; acceptsStart says whether --start is one
    // of its options.
    Options(const char* program, bool acceptsStart);

    // Takes argv[i] (and its value, advancing i) if it is a shared option.
    // Bad: a bad value or a missing one, after a message and the usage.
    Parsed take(int argc, char** argv, int& i);

    // After all options: the method and the problem are known, and every
    // parameter given is the method's; otherwise a message, and false.
    bool check();

    // A new problem and method with the options applied. With report, says
    // on standard error which values were ignored (not positive).
    Solver build(bool report) const;

    // The start given with --start, or else the first getSample after
    // srand(100) in the problem's box.
    std::vector<double> start(adamopt::Problem& problem) const;

    // Why take() or check() failed.
    const std::string& reason() const;

    static const char* sharedUsage();

private:
    const char* program;
    bool acceptsStart;
    std::string method = "adam";
    std::string problem = "rastrigin";
    struct Given {
        std::string option;
        std::string text; // as given on the command line
        double value;
    };
    std::vector<Given> numbers; // parameters in the order given
    bool nesterov = false;
    long limit = 100000;
    std::vector<double> givenStart;
    std::string error; // why take() or check() failed
};

} // namespace examples

#endif
