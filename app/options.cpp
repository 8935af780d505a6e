#include "options.h"
#include "scheduleforms.h"

#include <adamopt/expressionproblem.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace adamopt::app {

bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

namespace {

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
        "  --let NAME=VALUE[,NAME=VALUE...]: the typed function's named constants, each used in F\n"
        "    (a name not x, y, pi, e or a function's); a name given again takes the new value\n"
        "  --schedule FORM: the step size alpha from one iteration to the next, as PyTorch's\n"
        "    schedulers change lr: " +
        scheduleForms + "; see adamopt/schedule.h\n" +
        "  --noise SIGMA [--seed N]: adds SIGMA times a standard normal number to each coordinate\n"
        "    of the gradient a step uses (default 0: none), from adamopt's own generator with seed N\n"
        "    (default 0), the same on every machine; see adamopt/noise.h\n"
        "  --maths system|portable: sin, cos and pow from the system's maths library (default)\n"
        "    or adamopt::portable's, the same bits on every machine (a typed function's are always\n"
        "    portable); see docs/reproducibility.md\n" +
        networkUsage();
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
    static const std::array<const char*, 13> valued{
        "--method", "--problem", "--function", "--box", "--limit",   "--tolerance", "--maths",
        "--noise",  "--seed",    "--schedule", "--let", "--network", "--offset"};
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
        return takeBox(value);
    } else if (option == "--let") {
        return takeLet(value);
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
    } else if (double number = 0.0; !groupedOption(option) && parseNumber(value, number)) {
        numbers.push_back({option, value, number});
    } else {
        return takeGrouped(option, value);
    }
    return Parsed::Taken;
}

Options::Parsed Options::takeBox(const char* value)
{
    if (!parseNumbers(value, 4, box) || !(box[0] <= box[1] && box[2] <= box[3])) {
        error = "--box takes XMIN,XMAX,YMIN,YMAX, four finite numbers, each minimum at most its maximum";
        return Parsed::Bad;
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
    if (!checkNetwork()) {
        return false;
    }
    if (typed.empty() && (!box.empty() || !lets.empty())) {
        error = box.empty() ? "--let goes with --function" : "--box goes with --function";
        return false;
    }
    if (!typed.empty()) {
        error = checkFunction();
        if (!error.empty()) {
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
    solver.landscape = typed.empty() && !networked ? findLandscape(problem) : nullptr;
    if (on != nullptr) {
        solver.problem = std::move(on);
    } else if (networked) {
        solver.problem = makeNetwork(shape, maths);
    } else if (typed.empty()) {
        solver.problem = solver.landscape->make(maths);
    } else {
        solver.problem = typedFunction();
    }
    giveConstants(*solver.problem);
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
    for (const auto& [group, step] : steps) {
        m.setGroupStepSize(group,
                           step); // a group's own holds over the plain --alpha, as torch's param groups
    }
    for (const Parameter& p : solver.row->parameters) {
        solver.settings.emplace_back(p.option, p.get(m));
    }
    solver.settings.emplace_back("--tolerance", m.getTolerance());
    solver.settings.emplace_back("--limit", m.getIterationLimit());
    return solver;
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

} // namespace adamopt::app
