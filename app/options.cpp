#include "options.h"

#include <adamopt/expressionproblem.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace adamopt::app {

namespace {

// A finite double that is the whole of text.
bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

// count finite numbers separated by commas, the whole of text.
bool parseNumbers(const char* text, std::size_t count, std::vector<double>& numbers)
{
    std::vector<double> read;
    std::string rest = text;
    for (std::size_t i = 0; i < count; i++) {
        const std::size_t comma = i + 1 < count ? rest.find(',') : std::string::npos;
        if (i + 1 < count && comma == std::string::npos) {
            return false;
        }
        double value = 0.0;
        if (!parseNumber(rest.substr(0, comma).c_str(), value)) {
            return false;
        }
        read.push_back(value);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    numbers = read;
    return true;
}

// A typed function as the final type that shared_ptr destroys.
struct TypedFunction final : ExpressionProblem {
    using ExpressionProblem::ExpressionProblem;
};

const std::vector<double> unitBox{-1.0, 1.0, -1.0, 1.0};

// The parameter of that option in any method's row (the first), or nullptr.
const Parameter* anyParameter(const std::string& option)
{
    for (const MethodRow& row : methodRows()) {
        if (const Parameter* p = findParameter(row, option)) {
            return p;
        }
    }
    return nullptr;
}

std::string formatNumber(double value)
{
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%g", value);
    return buffer.data();
}

// "name|name|...", the names of the rows.
template <class Row>
std::string names(const std::vector<Row>& rows)
{
    std::string text;
    for (const Row& row : rows) {
        text += (text.empty() ? "" : "|") + std::string(row.name);
    }
    return text;
}

// A parameter's usage line: its option, meaning, and each method that
// takes it with its default there.
std::string usageLine(const Parameter& p)
{
    std::string line = std::string("  ") + p.option + (p.flag ? "" : " X") + ": " + p.symbol +
                       (*p.symbol != '\0' ? ", " : "") + p.meaning +
                       (p.accepted != nullptr ? std::string(", ") + p.accepted : std::string()) + ";";
    const char* separator = " ";
    for (const MethodRow& row : methodRows()) {
        if (const Parameter* q = findParameter(row, p.option)) {
            line += separator + std::string(row.name) +
                    (q->flag ? "" : " " + formatNumber(defaultValue(row, *q)));
            separator = ", ";
        }
    }
    return line + "\n";
}

// The schedules --schedule takes, as its usage and its refusals say them.
const std::string scheduleForms =
    "constant, step:N,GAMMA, exponential:GAMMA, cosine:TMAX[,MIN], linear:START,END,N "
    "(N and TMAX whole numbers from 1, GAMMA above 0, MIN 0 or more, 0 < START <= 1, 0 <= END <= 1)";

// A whole number from 1 that a double holds, as a count.
long count(double v)
{
    if (!(v >= 1.0 && v <= 2147483647.0 && std::floor(v) == v)) {
        throw std::invalid_argument("not a whole number from 1");
    }
    return static_cast<long>(v);
}

// The schedule text names; std::invalid_argument if it names none.
Schedule scheduleFrom(const std::string& text, Maths maths)
{
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    std::vector<double> v;
    if (text == "constant") {
        return {};
    }
    if (kind == "step" && parseNumbers(rest.c_str(), 2, v)) {
        return Schedule::step(count(v[0]), v[1]);
    }
    if (kind == "exponential" && parseNumbers(rest.c_str(), 1, v)) {
        return Schedule::exponential(v[0]);
    }
    if (kind == "cosine" && (parseNumbers(rest.c_str(), 2, v) || parseNumbers(rest.c_str(), 1, v))) {
        return Schedule::cosine(count(v[0]), v.size() == 2 ? v[1] : 0.0, maths);
    }
    if (kind == "linear" && parseNumbers(rest.c_str(), 3, v)) {
        return Schedule::linear(v[0], v[1], count(v[2]));
    }
    throw std::invalid_argument("no schedule");
}

} // namespace

Options::Options(const char* programName, bool start)
    : program(programName),
      acceptsStart(start),
      method(methodRows().front().name),
      problem(landscapeRows().front().name)
{
}

std::string Options::sharedUsage()
{
    std::string text = "  --method " + names(methodRows()) + " (default " + methodRows().front().name +
                       ")\n" + "  --problem " + names(landscapeRows()) + " (default " +
                       landscapeRows().front().name + ")\n";
    // Each parameter once, in the order the rows first name it.
    std::vector<std::string> listed;
    for (const MethodRow& row : methodRows()) {
        for (const Parameter& p : row.parameters) {
            if (std::find(listed.begin(), listed.end(), p.option) == listed.end()) {
                listed.emplace_back(p.option);
                text += usageLine(p);
            }
        }
    }
    text +=
        "  --function F [--box XMIN,XMAX,YMIN,YMAX]: a function of x and y typed as a formula, on its box\n"
        "    (default -1,1,-1,1), in place of --problem; see adamopt/expressionproblem.h\n"
        "  --schedule FORM: the step size alpha from one iteration to the next, as PyTorch's\n"
        "    schedulers change lr: " +
        scheduleForms + "; see adamopt/schedule.h\n" +
        "  --noise SIGMA [--seed N]: adds SIGMA times a standard normal number to each coordinate\n"
        "    of the gradient a step uses (default 0: none), from adamopt's own generator with seed N\n"
        "    (default 0), the same on every machine; see adamopt/noise.h\n"
        "  --maths system|portable: sin, cos and pow from the system's maths library (default)\n"
        "    or adamopt::portable's, the same bits on every machine (a typed function's are always\n"
        "    portable); see docs/reproducibility.md\n";
    text += "  --tolerance T: RMS gradient to stop below (" + formatNumber(defaultTolerance()) +
            ")  --limit N: most iterations (" + std::to_string(defaultLimit) + ")\n" +
            "  A parameter the method does not use is refused, and so is a value outside what\n"
            "  a parameter says it takes; otherwise one that is not positive is ignored and\n"
            "  said so. Numbers are decimal or C hex floats (0x1.8p-3).\n";
    return text;
}

const std::string& Options::reason() const
{
    return error;
}

Options::Parsed Options::take(int argc, char** argv, int& i)
{
    const std::string option = argv[i];
    const Parameter* parameter = anyParameter(option);
    if (parameter != nullptr && parameter->flag) {
        numbers.push_back({option, "", 1.0});
        return Parsed::Taken;
    }
    // The shared options that take a value, beside the methods' parameters.
    static const std::array<const char*, 10> valued{"--method", "--problem",   "--function", "--box",
                                                    "--limit",  "--tolerance", "--maths",    "--noise",
                                                    "--seed",   "--schedule"};
    const bool known = parameter != nullptr ||
                       std::find(valued.begin(), valued.end(), option) != valued.end() ||
                       (option == "--start" && acceptsStart);
    if (!known) {
        return Parsed::NotMine;
    }
    if (i + 1 == argc) {
        error = option + " needs a value";
        return Parsed::Bad;
    }
    const char* value = argv[++i];
    if (option == "--method") {
        method = value;
    } else if (option == "--problem") {
        problem = value;
        problemGiven = true;
    } else if (option == "--function") {
        typed = value;
    } else if (option == "--box") {
        if (!parseNumbers(value, 4, box) || !(box[0] <= box[1] && box[2] <= box[3])) {
            error = "--box takes XMIN,XMAX,YMIN,YMAX, four finite numbers, each minimum at most its maximum";
            return Parsed::Bad;
        }
    } else if (option == "--limit") {
        return takeLimit(value);
    } else if (option == "--maths") {
        return takeMaths(value);
    } else if (option == "--noise") {
        return takeNoise(value);
    } else if (option == "--seed") {
        return takeSeed(value);
    } else if (option == "--schedule") {
        return takeSchedule(value);
    } else if (option == "--start") {
        if (!parseNumbers(value, 2, givenStart)) {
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

Options::Parsed Options::takeMaths(const std::string& name)
{
    if (name != "system" && name != "portable") {
        error = "--maths takes system or portable, not '" + name + "'";
        return Parsed::Bad;
    }
    maths = name == "portable" ? Maths::Portable : Maths::System;
    return Parsed::Taken;
}

Options::Parsed Options::takeSchedule(const std::string& text)
{
    try {
        scheduleFrom(text, Maths::System);
    } catch (const std::invalid_argument&) {
        error = "--schedule " + text + " is not one of " + scheduleForms;
        return Parsed::Bad;
    }
    schedule = text;
    return Parsed::Taken;
}

Options::Parsed Options::takeNoise(const char* value)
{
    if (!parseNumber(value, noise) || !(noise >= 0.0)) {
        error = std::string("--noise takes a finite number, 0 or more, not '") + value + "'";
        return Parsed::Bad;
    }
    return Parsed::Taken;
}

Options::Parsed Options::takeSeed(const char* value)
{
    // Digits only: strtoull would take a sign or spaces, and wrap a negative.
    const std::string digits = value;
    errno = 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(value, &end, 10);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || *end != '\0' ||
        errno == ERANGE) {
        error = "--seed takes a whole number from 0 to 18446744073709551615, not '" + digits + "'";
        return Parsed::Bad;
    }
    seed = n;
    return Parsed::Taken;
}

Options::Parsed Options::takeLimit(const char* value)
{
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || n > 2147483647L || n < -2147483647L) {
        error = "--limit takes a whole number";
        return Parsed::Bad;
    }
    if (n > 0) {
        limit = n;
    } else {
        std::fprintf(stderr, "%s: --limit %s is not positive and is ignored: it stays %ld\n", program, value,
                     limit);
    }
    return Parsed::Taken;
}

bool Options::check()
{
    const MethodRow* chosen = findMethod(method);
    if (chosen == nullptr) {
        error = "unknown method '" + method + "'";
        return false;
    }
    if (!typed.empty() && problemGiven) {
        error = "--function and --problem exclude each other";
        return false;
    }
    if (typed.empty() && !box.empty()) {
        error = "--box goes with --function";
        return false;
    }
    if (!typed.empty()) {
        try {
            const std::vector<double>& b = box.empty() ? unitBox : box;
            const TypedFunction reading(typed, {b[0], b[2]}, {b[1], b[3]});
        } catch (const FormulaError& e) {
            error = "--function: " + describe(e, typed);
            return false;
        }
    } else if (findLandscape(problem) == nullptr) {
        error = "unknown problem '" + problem + "'";
        return false;
    }
    const auto foreign = std::find_if(numbers.begin(), numbers.end(), [chosen](const Given& given) {
        return given.option != "--tolerance" && findParameter(*chosen, given.option) == nullptr;
    });
    if (foreign != numbers.end()) {
        error = foreign->option + " is not a parameter of " + method;
        return false;
    }
    const auto refused = std::find_if(numbers.begin(), numbers.end(), [chosen](const Given& given) {
        const Parameter* p = findParameter(*chosen, given.option);
        return p != nullptr && p->accepts != nullptr && !p->accepts(given.value);
    });
    if (refused != numbers.end()) {
        error = refused->option + " " + refused->text + " is refused: it takes " +
                findParameter(*chosen, refused->option)->accepted;
        return false;
    }
    return ordered(*chosen);
}

// The latest value given for option, or its default on method.
double Options::valueOf(const MethodRow& method, const Parameter& p) const
{
    const auto given =
        std::find_if(numbers.rbegin(), numbers.rend(), [&p](const Given& g) { return g.option == p.option; });
    return given != numbers.rend() ? given->value : defaultValue(method, p);
}

bool Options::ordered(const MethodRow& method)
{
    const auto above = [this, &method](const Parameter& p) {
        const Parameter* upper = p.notAbove != nullptr ? findParameter(method, p.notAbove) : nullptr;
        return upper != nullptr && valueOf(method, p) > valueOf(method, *upper);
    };
    const auto beside = [this, &method](const Parameter& p) {
        const Parameter* flag = p.excludes != nullptr ? findParameter(method, p.excludes) : nullptr;
        return flag != nullptr && valueOf(method, p) != 0.0 && valueOf(method, *flag) != 0.0;
    };
    const auto excluded = std::find_if(method.parameters.begin(), method.parameters.end(), beside);
    if (excluded != method.parameters.end()) {
        error = std::string(excluded->option) + " " + formatNumber(valueOf(method, *excluded)) +
                " is refused: it takes 0 with " + excluded->excludes;
        return false;
    }
    const auto wrong = std::find_if(method.parameters.begin(), method.parameters.end(), above);
    if (wrong != method.parameters.end()) {
        const Parameter& upper = *findParameter(method, wrong->notAbove);
        error = std::string(wrong->option) + " " + formatNumber(valueOf(method, *wrong)) +
                " is refused: it takes at most " + upper.option + " (" +
                formatNumber(valueOf(method, upper)) + ")";
        return false;
    }
    return true;
}

Solver Options::build(bool report, std::shared_ptr<Problem> on) const
{
    Solver solver;
    solver.row = findMethod(method);
    solver.landscape = typed.empty() ? findLandscape(problem) : nullptr;
    if (on != nullptr) {
        solver.problem = std::move(on);
    } else if (typed.empty()) {
        solver.problem = solver.landscape->make(maths);
    } else {
        const std::vector<double>& b = box.empty() ? unitBox : box;
        solver.problem = std::make_shared<TypedFunction>(typed, std::vector<double>{b[0], b[2]},
                                                         std::vector<double>{b[1], b[3]});
    }
    solver.method = solver.row->make(solver.problem.get(), maths);
    solver.maths = maths;
    solver.print = solver.row->printingTo(stdout);
    Method& m = *solver.method;
    m.setIterationLimit(static_cast<int>(limit));
    if (!schedule.empty()) {
        const Schedule s = scheduleFrom(schedule, maths);
        m.setSchedule(s);
        solver.scheduled = !s.isConstant();
    }
    m.setNoise(noise);
    m.setSeed(seed);
    for (const Given& given : numbers) {
        const Parameter* p = findParameter(*solver.row, given.option);
        double held = 0.0;
        if (p != nullptr) {
            p->set(m, given.value);
            held = p->get(m);
        } else {
            m.setTolerance(given.value);
            held = m.getTolerance();
        }
        if (report && held != given.value) {
            std::fprintf(stderr, "%s: %s %s is not positive and is ignored: it stays %.17g\n", program,
                         given.option.c_str(), given.text.c_str(), held);
        }
    }
    for (const Parameter& p : solver.row->parameters) {
        solver.settings.emplace_back(p.option, p.get(m));
    }
    solver.settings.emplace_back("--tolerance", m.getTolerance());
    solver.settings.emplace_back("--limit", m.getIterationLimit());
    return solver;
}

const std::string& Options::function() const
{
    return typed;
}

std::string Options::gradientText() const
{
    const std::vector<double>& b = box.empty() ? unitBox : box;
    const TypedFunction f(typed, {b[0], b[2]}, {b[1], b[3]});
    return "df/dx = " + f.getGradientFormula(0) + "\ndf/dy = " + f.getGradientFormula(1) + "\n";
}

std::string Options::takeAll(const std::vector<std::string>& words)
{
    std::vector<std::string> copies{program};
    copies.insert(copies.end(), words.begin(), words.end());
    std::vector<char*> argv;
    argv.reserve(copies.size());
    for (std::string& word : copies) {
        argv.push_back(word.data());
    }
    const int argc = static_cast<int>(argv.size());
    for (int i = 1; i < argc; i++) {
        const Parsed parsed = take(argc, argv.data(), i);
        if (parsed == Parsed::Bad) {
            return error;
        }
        if (parsed == Parsed::NotMine) {
            return std::string("unknown option, or one that needs a value: ") + argv[i];
        }
    }
    return {};
}

std::string hexFloat(double value)
{
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%a", value);
    return buffer.data();
}

std::vector<double> Options::start(Problem& p) const
{
    if (!givenStart.empty()) {
        return givenStart;
    }
    std::srand(100);
    return p.getSample();
}

} // namespace adamopt::app
