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

Options::Options(const char* programName, bool start) : program(programName), acceptsStart(start) {}

Options::Options(const char* programName, bool start, RunDescription described)
    : program(programName), acceptsStart(start), run(std::move(described))
{
    for (const GivenValue& given : run.parameters) {
        const Parameter* p = anyParameter(given.option);
        texts.push_back(p != nullptr && p->flag ? "" : hexFloat(given.value));
    }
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
        run.parameters.push_back({option, 1.0});
        texts.emplace_back();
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
        run.method = value;
    } else if (option == "--problem") {
        run.landscape = value;
    } else if (option == "--function") {
        run.function = value;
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
        if (!parseNumbers(value, 2, run.start)) {
            error = "--start takes X,Y, two finite numbers";
            return Parsed::Bad;
        }
    } else if (double number = 0.0; !groupedOption(option) && parseNumber(value, number)) {
        run.parameters.push_back({option, number});
        texts.emplace_back(value);
    } else {
        return takeGrouped(option, value);
    }
    return Parsed::Taken;
}

Options::Parsed Options::takeBox(const char* value)
{
    std::vector<double>& box = run.box;
    if (!parseNumbers(value, 4, box) || !(box[0] <= box[1] && box[2] <= box[3])) {
        error = "--box takes XMIN,XMAX,YMIN,YMAX, four finite numbers, each minimum at most its maximum";
        return Parsed::Bad;
    }
    return Parsed::Taken;
}

Options::Parsed Options::takeMaths(const std::string& name)
{
    const std::optional<Maths> maths = readMaths(name, error);
    if (!maths) {
        return Parsed::Bad;
    }
    run.maths = *maths;
    if (run.schedule) {
        run.schedule = readSchedule(run.scheduleForm, run.maths, error); // its cosines and powers from these
    }
    return Parsed::Taken;
}

Options::Parsed Options::takeSchedule(const std::string& text)
{
    std::optional<Schedule> read = readSchedule(text, run.maths, error);
    if (!read) {
        return Parsed::Bad;
    }
    run.schedule = std::move(read);
    run.scheduleForm = text;
    return Parsed::Taken;
}

Options::Parsed Options::takeNoise(const char* value)
{
    if (!parseNumber(value, run.noise) || !(run.noise >= 0.0)) {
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
    run.seed = n;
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
        run.limit = n;
    } else {
        std::fprintf(stderr, "%s: --limit %s is not positive and is ignored: it stays %ld\n", program, value,
                     run.limit);
    }
    return Parsed::Taken;
}

bool Options::check()
{
    error = refusalWords(run, refusal(run), [this](std::size_t given) { return texts.at(given); });
    return error.empty();
}

Solver Options::build(bool report, std::shared_ptr<Problem> on) const
{
    if (!report) {
        return app::build(run, std::move(on));
    }
    return app::build(run, std::move(on), [this](std::size_t given, double held) {
        std::fprintf(stderr, "%s: %s %s is not positive and is ignored: it stays %.17g\n", program,
                     run.parameters[given].option.c_str(), texts[given].c_str(), held);
    });
}

std::vector<double> Options::start(Problem& problem) const
{
    return startOf(run, problem);
}

std::vector<double> Options::plainStart(Problem& problem) const
{
    return app::plainStart(run, problem);
}

std::vector<double> Options::offsetStart(std::vector<double> from, const Problem& problem) const
{
    return app::offsetStart(run, std::move(from), problem);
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
