// Explore Adam on f(x, y) = x^2 + y^2 - cos(18x) - cos(18y): the fixed
// experiment with any parameters and from any start.
//
//   explore [--alpha A] [--beta1 B] [--beta2 B] [--epsilon E] [--tolerance T]
//           [--limit N] [--start X,Y] [--path FILE] [--quiet]
//
// Prints the progress lines in adamopt's format (none with --quiet), then on
// standard error the stop reason, the iterations, the final point and the
// final value. Numbers are decimal or C hex floats (0x1.8p-3). Without
// --start it starts where adamopt does, from srand(100); with no options at
// all it prints exactly adamopt's lines. A parameter that is not positive is
// ignored, as the setters ignore it, and explore says so. --path writes the
// start and every iteration's point as "ITERATION X Y F" (17 significant
// digits), as scripts/plot-path.sh reads it. Bad options get a usage message
// and status 2.
#include <adamopt/adammethod.h>
#include <adamopt/rastriginproblem.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using adamopt::AdamMethod;
using adamopt::RastriginProblem;

namespace {

// A diverging step size never converges; the limit ends such a run.
constexpr int defaultLimit = 100000;

const char* const usageText =
    "usage: explore [--alpha A] [--beta1 B] [--beta2 B] [--epsilon E] [--tolerance T]\n"
    "               [--limit N] [--start X,Y] [--path FILE] [--quiet]\n"
    "  Adam on f(x, y) = x^2 + y^2 - cos(18x) - cos(18y). Defaults: alpha 0.0001,\n"
    "  beta1 0.9, beta2 0.99, epsilon 0.01, tolerance 0.001, limit 100000, the start\n"
    "  drawn after srand(100) (adamopt's). Numbers are decimal or C hex floats.\n";

// A finite double that is the whole of text.
bool parseNumber(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value);
}

bool parseStart(const char* text, std::vector<double>& start)
{
    const char* comma = std::strchr(text, ',');
    if (comma == nullptr) {
        return false;
    }
    const std::string x(text, comma);
    double a = 0.0;
    double b = 0.0;
    if (!parseNumber(x.c_str(), a) || !parseNumber(comma + 1, b)) {
        return false;
    }
    start = {a, b};
    return true;
}

int usage(const char* problem)
{
    if (problem != nullptr) {
        std::fprintf(stderr, "explore: %s\n", problem);
    }
    std::fputs(usageText, stderr);
    return 2;
}

struct Parameter {
    const char* option;
    void (AdamMethod::*set)(double);
    double (AdamMethod::*get)() const;
};

const std::array<Parameter, 5> parameters{{
    {"--alpha", &AdamMethod::setAlpha, &AdamMethod::getAlpha},
    {"--beta1", &AdamMethod::setBeta1, &AdamMethod::getBeta1},
    {"--beta2", &AdamMethod::setBeta2, &AdamMethod::getBeta2},
    {"--epsilon", &AdamMethod::setEpsilon, &AdamMethod::getEpsilon},
    {"--tolerance", &AdamMethod::setTolerance, &AdamMethod::getTolerance},
}};

struct Options {
    std::vector<double> start; // empty: adamopt's
    const char* pathFile = nullptr;
    bool quiet = false;
};

// Gives a parameter option's value to its setter: false if the option is not
// a parameter's, an exit status in status if the value is bad.
bool setParameter(AdamMethod& method, const char* option, const char* value, int& status)
{
    for (const Parameter& p : parameters) {
        if (std::strcmp(option, p.option) != 0) {
            continue;
        }
        double number = 0.0;
        if (!parseNumber(value, number)) {
            status = usage((std::string(option) + " takes a finite number, not '" + value + "'").c_str());
        } else {
            (method.*p.set)(number);
            if ((method.*p.get)() != number) {
                std::fprintf(stderr, "explore: %s %s is not positive and is ignored: it stays %.17g\n",
                             option, value, (method.*p.get)());
            }
        }
        return true;
    }
    return false;
}

int setLimit(AdamMethod& method, const char* value)
{
    char* end = nullptr;
    const long limit = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || limit > 2147483647L || limit < -2147483647L) {
        return usage("--limit takes a whole number");
    }
    method.setIterationLimit(static_cast<int>(limit));
    if (method.getIterationLimit() != limit) {
        std::fprintf(stderr, "explore: --limit %s is not positive and is ignored: it stays %d\n", value,
                     method.getIterationLimit());
    }
    return -1;
}

// Reads the command line into method and options: -1 to go on, or the exit
// status (0 after --help, 2 after a bad option).
int parseOptions(int argc, char** argv, AdamMethod& method, Options& options)
{
    for (int i = 1; i < argc; i++) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0) {
            std::fputs(usageText, stdout);
            return 0;
        }
        if (std::strcmp(option, "--quiet") == 0) {
            options.quiet = true;
            continue;
        }
        if (i + 1 == argc) {
            return usage((std::string(option) + " needs a value or is unknown").c_str());
        }
        const char* value = argv[++i];
        int status = -1;
        if (std::strcmp(option, "--limit") == 0) {
            status = setLimit(method, value);
        } else if (std::strcmp(option, "--start") == 0) {
            status = parseStart(value, options.start) ? -1 : usage("--start takes X,Y, two finite numbers");
        } else if (std::strcmp(option, "--path") == 0) {
            options.pathFile = value;
        } else if (!setParameter(method, option, value, status)) {
            status = usage((std::string("unknown option ") + option).c_str());
        }
        if (status >= 0) {
            return status;
        }
    }
    return -1;
}

// path holds x, y and f for each point.
bool writePath(const char* name, const std::vector<double>& path)
{
    std::FILE* out = std::fopen(name, "w");
    if (out == nullptr) {
        std::perror(name);
        return false;
    }
    for (std::size_t i = 0; i < path.size() / 3; i++) {
        std::fprintf(out, "%zu %.17g %.17g %.17g\n", i, path[3 * i], path[3 * i + 1], path[3 * i + 2]);
    }
    if (std::fclose(out) != 0) {
        std::perror(name);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    method.setIterationLimit(defaultLimit);
    Options options;
    const int status = parseOptions(argc, argv, method, options);
    if (status >= 0) {
        return status;
    }
    std::vector<double>& start = options.start;
    if (start.empty()) {
        std::srand(100);
        start = problem.getSample();
    }
    std::vector<double> path{start[0], start[1], problem.funmin(start)};
    const AdamMethod::Observer print = AdamMethod::printingTo(stdout);
    method.setObserver([&](int iteration, double value, const std::vector<double>& point) {
        if (options.pathFile != nullptr) {
            path.insert(path.end(), {point[0], point[1], value});
        }
        return options.quiet || print(iteration, value, point);
    });
    method.Solve(start);

    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::perror("explore: standard output");
        return 1;
    }
    if (options.pathFile != nullptr && !writePath(options.pathFile, path)) {
        return 1;
    }
    const std::vector<double> best = method.getBest();
    std::fprintf(stderr, "stop reason: %s\niterations: %d\nfinal point: %.17g %.17g\nfinal value: %.17g\n",
                 toString(method.getStopReason()), method.getIterations(), best[0], best[1],
                 method.getBestValue());
    return 0;
}
