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

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

const Parameter parameters[] = {
    {"--alpha", &AdamMethod::setAlpha, &AdamMethod::getAlpha},
    {"--beta1", &AdamMethod::setBeta1, &AdamMethod::getBeta1},
    {"--beta2", &AdamMethod::setBeta2, &AdamMethod::getBeta2},
    {"--epsilon", &AdamMethod::setEpsilon, &AdamMethod::getEpsilon},
    {"--tolerance", &AdamMethod::setTolerance, &AdamMethod::getTolerance},
};

} // namespace

int main(int argc, char** argv)
{
    RastriginProblem problem;
    AdamMethod method(&problem);
    method.setIterationLimit(defaultLimit);
    std::vector<double> start;
    const char* pathFile = nullptr;
    bool quiet = false;

    for (int i = 1; i < argc; i++) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0) {
            std::fputs(usageText, stdout);
            return 0;
        }
        if (std::strcmp(option, "--quiet") == 0) {
            quiet = true;
            continue;
        }
        if (i + 1 == argc) {
            return usage((std::string(option) + " needs a value or is unknown").c_str());
        }
        const char* value = argv[++i];
        bool known = false;
        for (const Parameter& p : parameters) {
            if (std::strcmp(option, p.option) != 0) {
                continue;
            }
            known = true;
            double number = 0.0;
            if (!parseNumber(value, number)) {
                return usage((std::string(option) + " takes a finite number, not '" + value + "'").c_str());
            }
            (method.*p.set)(number);
            if ((method.*p.get)() != number) {
                std::fprintf(stderr, "explore: %s %s is not positive and is ignored: it stays %.17g\n", option,
                             value, (method.*p.get)());
            }
        }
        if (known) {
            continue;
        }
        if (std::strcmp(option, "--limit") == 0) {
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
        } else if (std::strcmp(option, "--start") == 0) {
            if (!parseStart(value, start)) {
                return usage("--start takes X,Y, two finite numbers");
            }
        } else if (std::strcmp(option, "--path") == 0) {
            pathFile = value;
        } else {
            return usage((std::string("unknown option ") + option).c_str());
        }
    }

    if (start.empty()) {
        std::srand(100);
        start = problem.getSample();
    }
    std::vector<double> path{start[0], start[1], problem.funmin(start)};
    const AdamMethod::Observer print = AdamMethod::printingTo(stdout);
    method.setObserver([&](int iteration, double value, const std::vector<double>& point) {
        if (pathFile != nullptr) {
            path.insert(path.end(), {point[0], point[1], value});
        }
        return quiet || print(iteration, value, point);
    });
    method.Solve(start);

    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::perror("explore: standard output");
        return 1;
    }
    if (pathFile != nullptr) {
        std::FILE* out = std::fopen(pathFile, "w");
        if (out == nullptr) {
            std::perror(pathFile);
            return 1;
        }
        for (std::size_t i = 0; i < path.size() / 3; i++) {
            std::fprintf(out, "%zu %.17g %.17g %.17g\n", i, path[3 * i], path[3 * i + 1], path[3 * i + 2]);
        }
        if (std::fclose(out) != 0) {
            std::perror(pathFile);
            return 1;
        }
    }
    const std::vector<double> best = method.getBest();
    std::fprintf(stderr, "stop reason: %s\niterations: %d\nfinal point: %.17g %.17g\nfinal value: %.17g\n",
                 toString(method.getStopReason()), method.getIterations(), best[0], best[1],
                 method.getBestValue());
    return 0;
}
