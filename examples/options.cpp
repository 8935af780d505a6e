/*
 * Turns command-line words into a ready-to-run pair of problem and method. Arguments are first
 * collected one at a time as text and numbers, then checked together against the table of
 * parameters per method, and only then applied to a newly made method through getter and setter
 * pairs. The calls must come in that order: building relies on names that the check has accepted.
 * The tables of methods and landscapes are function-local statics, so pointers into them stay
 * valid after a solver is handed out.
 */
#include "options.h"

#include <adamopt/adagradmethod.h>
#include <adamopt/adammethod.h>
#include <adamopt/bealeproblem.h>
#include <adamopt/ellipticproblem.h>
#include <adamopt/gradientdescentmethod.h>
#include <adamopt/himmelblauproblem.h>
#include <adamopt/momentummethod.h>
#include <adamopt/rastriginproblem.h>
#include <adamopt/rmspropmethod.h>
#include <adamopt/rosenbrockproblem.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace examples {

namespace {

// A landscape as the final type that shared_ptr destroys: Problem's
// destructor is not virtual, so the object is destroyed as what it is.
template <class P>
struct Owned final : P {
};

template <class P>
std::shared_ptr<adamopt::Problem> make()
{
    // The conversion to shared_ptr<Problem> keeps the deleter made here for Owned<P>, so the last
    // release runs the right destructor. A unique_ptr<Problem> would not carry that along.
    return std::make_shared<Owned<P>>();
}

// The parameters each method takes, beside --tolerance and --limit.
struct MethodParameters {
    const char* name;
    std::vector<const char*> options;
};

// check() accepts options from this table and build() applies them through its own list of Bound
// entries. A numeric option added here needs an entry there too, or it would be accepted and then
// dropped without a word.
const std::vector<MethodParameters>& methodParameters()
{
    static const std::vector<MethodParameters> table{
        {"adam", {"--alpha", "--beta1", "--beta2", "--epsilon"}},
        {"gd", {"--alpha"}},
        {"momentum", {"--alpha", "--momentum", "--nesterov"}},
        {"rmsprop", {"--alpha", "--decay", "--epsilon"}},
        {"adagrad", {"--alpha", "--epsilon"}},
    };
    return table;
}

// The options whose value goes through parseNumber. --nesterov is absent because it takes no
// value, and --limit because it is read as an integer.
const std::array<const char*, 7> numberOptions{"--alpha",    "--beta1", "--beta2",    "--epsilon",
                                               "--momentum", "--decay", "--tolerance"};

// A finite double that is the whole of text.
bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    // Refuses empty text (end stays at text), trailing characters as in "0.1x", and "nan", "inf"
    // or an overflow such as "1e999". value is overwritten even when the result is false.
    return end != text && *end == '\0' && std::isfinite(value);
}

bool parseStart(const char* text, std::vector<double>& start)
{
    const char* comma = std::strchr(text, ',');
    if (comma == nullptr) {
        return false;
    }
    // parseNumber wants the whole text to be a number, so the part before the comma is copied out.
    // The part after it already ends with the string: "1,2,3" fails because "2,3" is not one
    // number.
    const std::string x(text, comma);
    double a = 0.0;
    double b = 0.0;
    if (!parseNumber(x.c_str(), a) || !parseNumber(comma + 1, b)) {
        return false;
    }
    // Assigned only once both halves have parsed, so a failure leaves start as it was.
    start = {a, b};
    return true;
}

// A new method of type M on the solver's problem, owned by the solver.
template <class M>
M* install(Solver& solver)
{
    // The method gets a plain pointer to the problem, so solver.problem must be set before this
    // call and must outlive the method.
    auto method = std::make_unique<M>(solver.problem.get());
    M* raw = method.get();
    solver.method = std::move(method);
    // Stays valid after the move, and when the Solver itself is moved, because only the owning
    // pointer changes hands.
    return raw;
}

// A parameter bound to one method object.
struct Bound {
    const char* option;
    std::function<void(double)> set;
    // Reads the value back from the method, which is how build() notices that a setter ignored
    // what it was given.
    std::function<double()> get;
};

} // namespace

const std::vector<Landscape>& landscapes()
{
    static const std::vector<Landscape> table{
        {"rastrigin", make<adamopt::RastriginProblem>, -1.99, "-2 at (0, 0)"},
        {"elliptic", make<adamopt::EllipticProblem>, 0.01, "0 at (0, 0)"},
        {"rosenbrock", make<adamopt::RosenbrockProblem>, 0.01, "0 at (1, 1)"},
        {"himmelblau", make<adamopt::HimmelblauProblem>, 0.01, "0 at any of its four minima"},
        {"beale", make<adamopt::BealeProblem>, 0.01, "0 at (3, 0.5)"},
    };
    return table;
}

// The name is kept as a pointer, not copied, so it must outlive this object; a string literal
// does.
Options::Options(const char* programName, bool start) : program(programName), acceptsStart(start) {}

const char* Options::sharedUsage()
{
    return "  --method adam|gd|momentum|rmsprop|adagrad (default adam)\n"
           "  --problem rastrigin|elliptic|rosenbrock|himmelblau|beale (default rastrigin)\n"
           "  --alpha A (all methods, default 0.0001)  --beta1 B (adam, 0.9)  --beta2 B (adam, 0.99)\n"
           "  --epsilon E (adam, rmsprop, adagrad, 0.01)  --momentum M (momentum, 0.9)  --nesterov "
           "(momentum)\n"
           "  --decay R (rmsprop, 0.99)  --tolerance T (0.001)  --limit N (100000)\n"
           "  A parameter the method does not use is refused; one that is not positive is\n"
           "  ignored and said so. Numbers are decimal or C hex floats (0x1.8p-3).\n";
}

const std::string& Options::reason() const
{
    return error;
}

// On Taken, i rests on the last argument used, so the caller's own i++ reaches the next option:
// "--alpha 0.1" at i = 1 leaves i = 2. On NotMine, i is unchanged and the caller may try the
// option itself.
Options::Parsed Options::take(int argc, char** argv, int& i)
{
    const std::string option = argv[i];
    if (option == "--nesterov") {
        nesterov = true;
        // Recorded among the numbers as well, so that check() refuses it for a method without it.
        // build() has no setter under this name and uses the flag instead.
        numbers.push_back({option, "", 1.0});
        return Parsed::Taken;
    }
    bool known = option == "--method" || option == "--problem" || option == "--limit" ||
                 (option == "--start" && acceptsStart);
    for (const char* number : numberOptions) {
        known = known || option == number;
    }
    if (!known) {
        return Parsed::NotMine;
    }
    if (i + 1 == argc) {
        error = option + " needs a value";
        return Parsed::Bad;
    }
    const char* value = argv[++i];
    if (option == "--method") {
        // Stored unchecked, since parameters may come before --method on the command line; check()
        // judges the names once everything is read.
        method = value;
    } else if (option == "--problem") {
        problem = value;
    } else if (option == "--limit") {
        char* end = nullptr;
        const long n = std::strtol(value, &end, 10);
        // The upper bound keeps the later cast to int in build() within range.
        if (end == value || *end != '\0' || n > 2147483647L || n < -2147483647L) {
            error = "--limit takes a whole number";
            return Parsed::Bad;
        }
        if (n > 0) {
            limit = n;
        } else {
            std::fprintf(stderr, "%s: --limit %s is not positive and is ignored: it stays %ld\n", program,
                         value, limit);
        }
    } else if (option == "--start") {
        if (!parseStart(value, givenStart)) {
            error = "--start takes X,Y, two finite numbers";
            return Parsed::Bad;
        }
    } else {
        double number = 0.0;
        if (!parseNumber(value, number)) {
            error = option + " takes a finite number, not '" + value + "'";
            return Parsed::Bad;
        }
        numbers.push_back({option, value, number});
    }
    return Parsed::Taken;
}

// Must return true before build() is called: there, an unknown problem would leave the landscape
// null, and an unknown method would fall into the last branch.
bool Options::check()
{
    const MethodParameters* chosen = nullptr;
    for (const MethodParameters& m : methodParameters()) {
        chosen = method == m.name ? &m : chosen;
    }
    if (chosen == nullptr) {
        error = "unknown method '" + method + "'";
        return false;
    }
    bool knownProblem = false;
    for (const Landscape& l : landscapes()) {
        knownProblem = knownProblem || problem == l.name;
    }
    if (!knownProblem) {
        error = "unknown problem '" + problem + "'";
        return false;
    }
    for (const Given& given : numbers) {
        // --tolerance belongs to every method, so it is not in the table.
        bool used = given.option == "--tolerance";
        for (const char* option : chosen->options) {
            used = used || given.option == option;
        }
        if (!used) {
            error = given.option + " is not a parameter of " + method;
            return false;
        }
    }
    return true;
}

Solver Options::build(bool report) const
{
    Solver solver;
    for (const Landscape& l : landscapes()) {
        solver.landscape = problem == l.name ? &l : solver.landscape;
    }
    solver.problem = solver.landscape->make();
    std::vector<Bound> bound;
    if (method == "adam") {
        auto* adam = install<adamopt::AdamMethod>(solver);
        solver.print = adamopt::AdamMethod::printingTo(stdout);
        bound = {
            {"--alpha", [adam](double a) { adam->setAlpha(a); }, [adam] { return adam->getAlpha(); }},
            {"--beta1", [adam](double b) { adam->setBeta1(b); }, [adam] { return adam->getBeta1(); }},
            {"--beta2", [adam](double b) { adam->setBeta2(b); }, [adam] { return adam->getBeta2(); }},
            {"--epsilon", [adam](double e) { adam->setEpsilon(e); }, [adam] { return adam->getEpsilon(); }}};
        // These point at the method's own vectors rather than at copies, so a reader sees the
        // current state after each step, as long as the method lives.
        solver.state = {{"m", &adam->getFirstMoment()},
                        {"v", &adam->getSecondMoment()},
                        {"mhat", &adam->getCorrectedFirstMoment()},
                        {"vhat", &adam->getCorrectedSecondMoment()}};
    } else if (method == "gd") {
        auto* gd = install<adamopt::GradientDescentMethod>(solver);
        solver.print = adamopt::GradientDescentMethod::printingTo(stdout);
        bound = {{"--alpha", [gd](double a) { gd->setAlpha(a); }, [gd] { return gd->getAlpha(); }}};
    } else if (method == "momentum") {
        auto* heavy = install<adamopt::MomentumMethod>(solver);
        solver.print = adamopt::MomentumMethod::printingTo(stdout);
        // Set directly, as it is a flag and not one of the bound numbers.
        heavy->setNesterov(nesterov);
        bound = {
            {"--alpha", [heavy](double a) { heavy->setAlpha(a); }, [heavy] { return heavy->getAlpha(); }},
            {"--momentum", [heavy](double m) { heavy->setMomentum(m); },
             [heavy] { return heavy->getMomentum(); }}};
        solver.state = {{"velocity", &heavy->getVelocity()}};
    } else if (method == "rmsprop") {
        auto* rms = install<adamopt::RMSPropMethod>(solver);
        solver.print = adamopt::RMSPropMethod::printingTo(stdout);
        bound = {{"--alpha", [rms](double a) { rms->setAlpha(a); }, [rms] { return rms->getAlpha(); }},
                 {"--decay", [rms](double r) { rms->setDecay(r); }, [rms] { return rms->getDecay(); }},
                 {"--epsilon", [rms](double e) { rms->setEpsilon(e); }, [rms] { return rms->getEpsilon(); }}};
        solver.state = {{"squareaverage", &rms->getSquareAverage()}};
    } else {
        auto* ada = install<adamopt::AdaGradMethod>(solver);
        solver.print = adamopt::AdaGradMethod::printingTo(stdout);
        bound = {{"--alpha", [ada](double a) { ada->setAlpha(a); }, [ada] { return ada->getAlpha(); }},
                 {"--epsilon", [ada](double e) { ada->setEpsilon(e); }, [ada] { return ada->getEpsilon(); }}};
        solver.state = {{"squaresum", &ada->getSquareSum()}};
    }
    adamopt::Method* m = solver.method.get();
    bound.push_back(
        {"--tolerance", [m](double r) { m->setTolerance(r); }, [m] { return m->getTolerance(); }});
    m->setIterationLimit(static_cast<int>(limit));
    // Applied in the order given, so a repeated option ends on its last accepted value. With
    // "--alpha 0.1 --alpha -1" the second is ignored, the getter still gives 0.1, and the
    // difference from -1 triggers the message.
    for (const Given& given : numbers) {
        for (const Bound& b : bound) {
            if (given.option != b.option) {
                continue;
            }
            b.set(given.value);
            if (report && b.get() != given.value) {
                std::fprintf(stderr, "%s: %s %s is not positive and is ignored: it stays %.17g\n", program,
                             b.option, given.text.c_str(), b.get());
            }
        }
    }
    for (const Bound& b : bound) {
        // Taken from the getters after all setters have run, so defaults and ignored values show
        // as what the method really holds.
        solver.settings.emplace_back(b.option, b.get());
    }
    solver.settings.emplace_back("--limit", m->getIterationLimit());
    return solver;
}

std::vector<double> Options::start(adamopt::Problem& p) const
{
    // Empty means that --start was not given, since parseStart stores exactly two numbers.
    if (!givenStart.empty()) {
        return givenStart;
    }
    // Reseeding on each call gives the same start for the same problem every time, but it also
    // restarts the process-wide rand() sequence for any other user of it.
    std::srand(100);
    return p.getSample();
}

} // namespace examples
