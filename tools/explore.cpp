// Explore the gradient methods on the landscapes: the fixed experiment with
// any method, landscape, parameters and start.
//
//   explore [shared options, see app/options.h] [--start X,Y] [--path FILE]
//           [--trace FILE] [--quiet]
//   explore --function F [--box XMIN,XMAX,YMIN,YMAX] [--let NAME=VALUE,...] --show-gradient
//   explore --list methods|landscapes|catalogue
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
// the method's state after it (the columns its catalogue row names), two
// columns per vector. --list prints the catalogue's rows, one a line: "NAME
// COLOUR LABEL" for the methods, "NAME LABEL" for the landscapes, for the
// picture scripts; "catalogue" prints the whole catalogue as the page's
// JSON (app/catalogue.h), for the tests and tools that read every row. --show-gradient prints the typed
// function's derived df/dx and df/dy and runs nothing. Bad options get a usage message and status 2; a
// formula that cannot be read is one, with its column marked.
#include <app/catalogue.h>
#include <app/options.h>
#include <app/recording.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using adamopt::app::Options;

namespace {

const char* const usageText =
    "usage: explore [options] [--start X,Y] [--path FILE] [--trace FILE] [--quiet]\n"
    "       explore --list methods|landscapes|catalogue\n";

int usage(const std::string& reason)
{
    if (!reason.empty()) {
        std::fprintf(stderr, "explore: %s\n", reason.c_str());
    }
    std::fputs(usageText, stderr);
    std::fputs(Options::sharedUsage().c_str(), stderr);
    return 2;
}

int list(const char* what)
{
    if (std::strcmp(what, "methods") == 0) {
        for (const adamopt::app::MethodRow& row : adamopt::app::methodRows()) {
            std::printf("%s %s %s\n", row.name, row.colour, row.label);
        }
    } else if (std::strcmp(what, "landscapes") == 0) {
        for (const adamopt::app::LandscapeRow& row : adamopt::app::landscapeRows()) {
            std::printf("%s %s\n", row.name, row.label);
        }
    } else if (std::strcmp(what, "catalogue") == 0) {
        std::printf("%s\n", adamopt::app::catalogueJson().c_str());
    } else {
        return usage(std::string("--list takes methods, landscapes or catalogue, not '") + what + "'");
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

struct Files {
    const char* path = nullptr;
    const char* trace = nullptr;
    bool quiet = false;
    bool showGradient = false;
};

// The typed function's derived gradient, and the exit status.
int showGradient(const Options& options)
{
    if (options.function().empty()) {
        return usage("--show-gradient goes with --function");
    }
    std::fputs(options.gradientText().c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// Reads the command line: -1 to go on, or the exit status (0 after --help
// or --list, 2 after a bad option).
int parse(int argc, char** argv, Options& options, Files& files)
{
    for (int i = 1; i < argc; i++) {
        const char* option = argv[i];
        if (std::strcmp(option, "--help") == 0) {
            std::fputs(usageText, stdout);
            std::fputs(Options::sharedUsage().c_str(), stdout);
            return 0;
        }
        if (std::strcmp(option, "--list") == 0 && i + 1 < argc) {
            return list(argv[i + 1]);
        }
        if (std::strcmp(option, "--quiet") == 0 || std::strcmp(option, "--show-gradient") == 0) {
            (option[2] == 'q' ? files.quiet : files.showGradient) = true;
            continue;
        }
        const Options::Parsed parsed = options.take(argc, argv, i);
        if (parsed == Options::Parsed::Bad) {
            return usage(options.reason());
        }
        if (parsed == Options::Parsed::Taken) {
            continue;
        }
        const bool path = std::strcmp(option, "--path") == 0;
        if ((!path && std::strcmp(option, "--trace") != 0) || i + 1 == argc) {
            return usage(std::string("unknown option, or one that needs a value: ") + option);
        }
        (path ? files.path : files.trace) = argv[++i];
    }
    if (!options.check()) {
        return usage(options.reason());
    }
    return files.showGradient ? showGradient(options) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options("explore", true);
    Files files;
    const int status = parse(argc, argv, options, files);
    if (status >= 0) {
        return status;
    }
    adamopt::app::Solver solver = options.build(true);
    const std::vector<double> start = options.start(*solver.problem);
    adamopt::app::PathRecorder path(*solver.problem, start);
    std::FILE* trace = nullptr;
    if (files.trace != nullptr) {
        trace = std::fopen(files.trace, "w");
        if (trace == nullptr) {
            std::perror(files.trace);
            return 1;
        }
        std::fprintf(trace, "%s\n", adamopt::app::traceHeader(solver).c_str());
    }
    adamopt::Method::Observer observer = [&](int iteration, double value, const std::vector<double>& point) {
        if (trace != nullptr) {
            adamopt::app::writeTraceRow(trace, solver, iteration, value, point);
        }
        return files.quiet || solver.print(iteration, value, point);
    };
    solver.method->setObserver(files.path != nullptr ? path.record(observer) : observer);
    solver.method->Solve(start);

    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::perror("explore: standard output");
        return 1;
    }
    if (trace != nullptr) {
        const bool failed = std::ferror(trace) != 0;
        if (std::fclose(trace) != 0 || failed) {
            std::perror(files.trace);
            return 1;
        }
    }
    if (files.path != nullptr &&
        !adamopt::app::writeFile(files.path, [&](std::FILE* out) { writePoints(out, path.points(), ""); })) {
        return 1;
    }
    const std::vector<double> best = solver.method->getBest();
    std::fprintf(stderr, "stop reason: %s\niterations: %d\nfinal point: %.17g %.17g\nfinal value: %.17g\n",
                 toString(solver.method->getStopReason()), solver.method->getIterations(), best[0], best[1],
                 solver.method->getBestValue());
    return 0;
}
