// The options that explore, multistart and the explorer page share: which
// method, which landscape, the method's parameters, the tolerance and the
// iteration limit, and (explore and the page) the start. One parser, so that
// all of them accept and refuse the same things the same way; it reads the
// words into a run's description (rundescription.h), which its one checker
// refuses or takes and from which a run is built:
//   --method NAME --problem NAME, from the catalogue (catalogue.h)
//   or --function F [--box XMIN,XMAX,YMIN,YMAX] [--let NAME=VALUE,...], a
//   typed function (adamopt/expressionproblem.h) on its box, by default
//   [-1, 1]^2, with its named constants (a name given again takes the new
//   value, so that a later --let overrides an earlier one)
//   each parameter of the chosen method, --tolerance T --limit N [--start X,Y]
//   --maths system|portable: the maths library of the landscape's sin and
//   cos and the method's pow (adamopt/portablemaths.h), system by default
//   --noise SIGMA --seed N: noisy gradients (Method::setNoise, setSeed)
//   --schedule FORM: the step size's schedule (adamopt/schedule.h)
// A parameter that the chosen method does not use is refused (status 2), not
// ignored, and so is a value outside what a parameter says it accepts (a
// negative weight decay); for the others a value that is not positive is
// ignored, as the setters ignore it, and the program says so. Numbers are
// decimal or C hex floats.
#ifndef ADAMOPT_APP_OPTIONS_H
#define ADAMOPT_APP_OPTIONS_H

#include "catalogue.h"
#include "networkoptions.h"
#include "rundescription.h"

#include <adamopt/expressionproblem.h>
#include <adamopt/method.h>
#include <adamopt/problem.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace adamopt::app {

class Options {
public:
    enum class Parsed { Taken, NotMine, Bad };

    // program names the messages; acceptsStart says whether --start is one
    // of its options.
    Options(const char* program, bool acceptsStart);
    // Options that hold described as if taken, each number's text its C hex
    // float (as optionWords writes it).
    Options(const char* programName, bool start, RunDescription described);

    // Takes argv[i] (and its value, advancing i) if it is a shared option.
    // Bad: a bad value or a missing one; reason() says why.
    Parsed take(int argc, char** argv, int& i);

    // Takes every word of words (options and their values, without a
    // program's name) as take() does; empty, or why one is refused (an
    // option that is not a shared one is "unknown").
    std::string takeAll(const std::vector<std::string>& words);

    // After all options: the method and the problem are known, and every
    // parameter given is the method's (refusal, rundescription.h); otherwise
    // reason() says why, in the options' words, and false.
    bool check();

    // The run the options describe, as far as they have been taken, and the
    // text given for each of its parameters (a flag's is empty).
    const RunDescription& description() const { return run; }
    const std::string& givenText(std::size_t given) const { return texts.at(given); }

    // A new problem and method with the options applied. With report, says
    // on standard error which values were ignored (not positive). With on,
    // the method solves that problem instead of a new one: a problem built
    // before from the same landscape or function, for many runs in a row
    // (the atlas's pixels); it must not be solved in two threads at once.
    Solver build(bool report, std::shared_ptr<Problem> on = nullptr) const;

    // The start given with --start, or else a network's initial weights
    // (--network, or a NetworkProblem of one's own), or else the first
    // getSample after srand(100) in the problem's box; then the offsets
    // (--offset) added to their groups' coordinates (offsetStart). Throws
    // std::invalid_argument if an offset names a group the problem lacks.
    std::vector<double> start(Problem& problem) const;
    std::vector<double> plainStart(Problem& problem) const;
    std::vector<double> offsetStart(std::vector<double> from, const Problem& problem) const;

    // The network given with --network, or nullptr.
    const NetworkShape* network() const { return run.network ? &*run.network : nullptr; }
    // The step sizes given per group (--alpha GROUP=A) and the offsets, in
    // the order given.
    const GroupValues& groupSteps() const { return run.steps; }
    const GroupValues& groupOffsets() const { return run.offsets; }

    // Why take() or check() failed.
    const std::string& reason() const;

    // The typed function, or an empty text if the landscape is the
    // catalogue's.
    const std::string& function() const;

    // The typed function's named constants (--let), in the order first
    // given; whether name is one of them.
    const Constants& constants() const;
    bool definesConstant(const std::string& name) const;

    // The derived df/dx and df/dy of the typed function, a line each.
    std::string gradientText() const;

    // The shared options' usage lines, from the catalogue.
    static std::string sharedUsage();

private:
    Parsed takeBox(const char* value);
    // --let (optionsfunction.cpp).
    Parsed takeLet(const std::string& text);
    Parsed takeLimit(const char* value);
    Parsed takeMaths(const std::string& name);
    Parsed takeNoise(const char* value);
    Parsed takeSchedule(const std::string& text);
    Parsed takeSeed(const char* value);
    // --network, --offset (groupedOption) and --alpha GROUP=A
    // (networkoptions.cpp); for a parameter's value that is not a number,
    // Bad with the reason.
    Parsed takeGrouped(const std::string& option, const char* value);

    const char* program;
    bool acceptsStart;
    RunDescription run;
    std::vector<std::string> texts; // each of run.parameters as given on the command line
    std::string error;              // why take() or check() failed
};

// A finite double that is the whole of text, decimal or a C hex float.
bool parseNumber(const char* text, double& value);

// value as a C hex float ("%a"), which the options read back exactly: how
// a number reaches a run bit for bit through its options.
std::string hexFloat(double value);

} // namespace adamopt::app

#endif
