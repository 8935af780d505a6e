// Explore the gradient methods on the landscapes: the fixed experiment with
// any method, landscape, parameters and start.
//
//   explore [shared options, see options.h] [--start X,Y] [--path FILE]
//           [--trace FILE] [--quiet]
//
// Prints the method's progress lines (none with --quiet), then on standard
// error the stop reason, the iterations, the final point and the final
// value. Without --start it starts from the first getSample after srand(100)
// in the chosen landscape's box; with no options at all it prints exactly
// adamopt's lines. --path writes the start and every iteration's point as
// "ITERATION X Y F" (17 significant digits), as scripts/plot-path.sh reads
// it. --trace writes a header of column names and then one row per
// iteration k, every number with 17 significant digits: the iteration, f and
// the point after step k, the gradient step k used, what it subtracted, and
// the method's state after it (Adam's m, v, mhat, vhat; momentum's velocity;
// RMSProp's square average; AdaGrad's square sum), two columns per vector.
// Bad options get a usage message and status 2.
#include "options.h"

#include <adamopt/method.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const usageText =
    "usage: explore [options] [--start X,Y] [--path FILE] [--trace FILE] [--quiet]\n";

int usage(const std::string& reason)
{
    if (!reason.empty()) {
        std::fprintf(stderr, "explore: %s\n", reason.c_str());
    }
    std::fputs(usageText, stderr);
    std::fputs(examples::Options::sharedUsage(), stderr);
    return 2;
}

struct Files {
    const char* path = nullptr;
    const char* trace = nullptr;
    bool quiet = false;
};

// Reads the command line: -1 to go on, or the exit status (0 after --help,
// 2 after a bad option).
int parse(int argc, char** argv, examples::Options& options, Files& files)
{
    for (int i = 1; i < argc; i++) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0) {
            std::fputs(usageText, stdout);
            std::fputs(examples::Options::sharedUsage(), stdout);
            return 0;
        }
        if (std::strcmp(option, "--quiet") == 0) {
            files.quiet = true;
            continue;
        }
        const examples::Options::Parsed parsed = options.take(argc, argv, i);
        if (parsed == examples::Options::Parsed::Bad) {
            return usage(options.reason());
        }
        if (parsed == examples::Options::Parsed::Taken) {
            continue;
        }
        const bool path = std::strcmp(option, "--path") == 0;
        if ((!path && std::strcmp(option, "--trace") != 0) || i + 1 == argc) {
            return usage(std::string("unknown option, or one that needs a value: ") + option);
        }
        (path ? files.path : files.trace) = argv[++i];
    }
    return options.check() ? -1 : usage(options.reason());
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

void writeTraceHeader(std::FILE* out, const examples::Solver& solver)
{
    std::fputs("iteration value x0 x1 gradient0 gradient1 step0 step1", out);
    for (const examples::StateColumn& column : solver.state) {
        std::fprintf(out, " %s0 %s1", column.name.c_str(), column.name.c_str());
    }
    std::fputc('\n', out);
}

void writeTraceRow(std::FILE* out, const examples::Solver& solver, int iteration, double value,
                   const std::vector<double>& point)
{
    const std::vector<double>& g = solver.method->getGradient();
    const std::vector<double>& step = solver.method->getStep();
    std::fprintf(out, "%d %.17g %.17g %.17g %.17g %.17g %.17g %.17g", iteration, value, point[0], point[1],
                 g[0], g[1], step[0], step[1]);
    for (const examples::StateColumn& column : solver.state) {
        std::fprintf(out, " %.17g %.17g", (*column.values)[0], (*column.values)[1]);
    }
    std::fputc('\n', out);
}

} // namespace

int main(int argc, char** argv)
{
    examples::Options options("explore", true);
    Files files;
    const int status = parse(argc, argv, options, files);
    if (status >= 0) {
        return status;
    }
    examples::Solver solver = options.build(true);
    const std::vector<double> start = options.start(*solver.problem);
    std::vector<double> startPoint = start;
    std::vector<double> path{start[0], start[1], solver.problem->funmin(startPoint)};
    std::FILE* trace = nullptr;
    if (files.trace != nullptr) {
        trace = std::fopen(files.trace, "w");
        if (trace == nullptr) {
            std::perror(files.trace);
            return 1;
        }
        writeTraceHeader(trace, solver);
    }
    solver.method->setObserver([&](int iteration, double value, const std::vector<double>& point) {
        if (files.path != nullptr) {
            path.insert(path.end(), {point[0], point[1], value});
        }
        if (trace != nullptr) {
            writeTraceRow(trace, solver, iteration, value, point);
        }
        return files.quiet || solver.print(iteration, value, point);
    });
    solver.method->Solve(start);

    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::perror("explore: standard output");
        return 1;
    }
    if (trace != nullptr && (std::ferror(trace) != 0 || std::fclose(trace) != 0)) {
        std::perror(files.trace);
        return 1;
    }
    if (files.path != nullptr && !writePath(files.path, path)) {
        return 1;
    }
    const std::vector<double> best = solver.method->getBest();
    std::fprintf(stderr, "stop reason: %s\niterations: %d\nfinal point: %.17g %.17g\nfinal value: %.17g\n",
                 toString(solver.method->getStopReason()), solver.method->getIterations(), best[0], best[1],
                 solver.method->getBestValue());
    return 0;
}
