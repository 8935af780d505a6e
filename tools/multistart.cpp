// A multi-start search: a method from many starting points at once, on all
// cores.
//
//   multistart [shared options, see app/options.h] [--starts N] [--threads T]
//              [--paths FILE]
//
// Draws N starts (default 200) with getSample after srand(100) in the chosen
// landscape's box (Rastrigin's by default), then solves each one silently
// from its start, on a problem and method of its own (Adam by default, with
// the options' parameters), on T threads (default: the hardware's count). It prints, in start
// order, each start and end point with the end's value, the iterations and the
// stop reason, then the best run. What it prints does not depend on T: the
// runs share nothing, and each result goes to its start's place. On a terminal
// it shows its progress on standard error. With --paths, every point of every
// run goes to FILE, one line per point: the start's number, the iteration (0
// for the start), x, y and f(x, y) with 17 significant digits
// (scripts/plot-multistart.sh draws them).
#include <app/options.h>
#include <app/recording.h>
#include <app/threads.h>

#include <adamopt/method.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using adamopt::app::Options;
using adamopt::app::PathPoint;

struct Run {
    std::vector<double> start;
    std::vector<double> end;
    double value = 0.0;
    int iterations = 0;
    adamopt::Method::StopReason reason = adamopt::Method::StopReason::NotRun;
    std::vector<PathPoint> path; // with --paths only
};

// Every run ends: the iteration limit (100000 unless --limit says otherwise)
// bounds a run that would not converge.
void solve(Run& run, const Options& choice, bool recordPath)
{
    const adamopt::app::Solver solver = choice.build(false);
    adamopt::Method& method = *solver.method;
    adamopt::app::PathRecorder path(*solver.problem, run.start);
    method.setObserver(recordPath ? path.record(nullptr) : nullptr);
    method.Solve(run.start);
    if (recordPath) {
        run.path = path.points();
    }
    run.end = method.getBest();
    run.value = method.getBestValue();
    run.iterations = method.getIterations();
    run.reason = method.getStopReason();
}

// A whole number from 1 to limit, or 0.
int positive(const char* text, int limit)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= 1 && value <= limit ? static_cast<int>(value) : 0;
}

int usage(const std::string& reason)
{
    if (!reason.empty()) {
        std::fprintf(stderr, "multistart: %s\n", reason.c_str());
    }
    std::fprintf(stderr, "usage: multistart [options] [--starts N] [--threads T] [--paths FILE]\n"
                         "  N from 1 to 1000000 (default 200), T from 1 to 1024 (default: all cores)\n");
    std::fputs(Options::sharedUsage().c_str(), stderr);
    return 2;
}

bool writePaths(const char* name, const std::vector<Run>& runs)
{
    return adamopt::app::writeFile(name, [&runs](std::FILE* out) {
        for (std::size_t r = 0; r < runs.size(); r++) {
            adamopt::app::writePoints(out, runs[r].path, std::to_string(r) + " ");
        }
    });
}

struct Settings {
    int starts = 200;
    int threads = 1;
    const char* pathsFile = nullptr;
};

// The reason a command line is refused; empty if it is not.
std::string parseOptions(int argc, char** argv, Settings& options, Options& choice)
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    options.threads = cores > 0 ? cores : 1;
    for (int i = 1; i < argc; i++) {
        const Options::Parsed parsed = choice.take(argc, argv, i);
        if (parsed == Options::Parsed::Bad) {
            return choice.reason();
        }
        if (parsed == Options::Parsed::Taken) {
            continue;
        }
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--starts") == 0 && hasValue) {
            options.starts = positive(argv[++i], 1000000);
        } else if (std::strcmp(argv[i], "--threads") == 0 && hasValue) {
            options.threads = positive(argv[++i], 1024);
        } else if (std::strcmp(argv[i], "--paths") == 0 && hasValue) {
            options.pathsFile = argv[++i];
        } else {
            return std::string("unknown option, or one that needs a value: ") + argv[i];
        }
        if (options.starts == 0 || options.threads == 0) {
            return "--starts and --threads take a whole number in their range";
        }
    }
    if (!choice.check()) {
        return choice.reason();
    }
    // Its starts are drawn in the box: there are no initial weights to shift.
    return choice.groupOffsets().empty()
               ? std::string()
               : "--offset shifts a start, and multistart draws its starts in the box";
}

// Solves every run on the given number of threads, each thread taking the
// next unsolved start until none is left; rethrows what a run threw.
void solveAll(std::vector<Run>& runs, const Options& choice, int threads, bool recordPaths)
{
    const bool showProgress = isatty(STDERR_FILENO) != 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> solved{0};
    std::mutex progress;
    const auto work = [&] {
        for (std::size_t r = next++; r < runs.size(); r = next++) {
            solve(runs[r], choice, recordPaths);
            const std::size_t done = ++solved;
            if (showProgress) {
                const std::lock_guard<std::mutex> lock(progress);
                std::fprintf(stderr, "\rsolved %zu of %zu", done, runs.size());
            }
        }
    };
    const auto endLine = [showProgress] {
        if (showProgress) {
            std::fprintf(stderr, "\n");
        }
    };
    try {
        adamopt::app::onThreads(threads, work);
    } catch (...) {
        endLine();
        throw;
    }
    endLine();
}

// The minima a typed function's converged runs end at: the ends within a
// hundredth of the box's width of a group's first end form one group.
void reportMinima(const std::vector<Run>& runs, const adamopt::Problem& problem)
{
    struct Minimum {
        double x, y, f;
        int count;
    };
    const std::vector<double> left = problem.getLeftMargin();
    const std::vector<double> right = problem.getRightMargin();
    const double tolerance = 0.01 * std::max(right[0] - left[0], right[1] - left[1]);
    std::vector<Minimum> minima;
    int converged = 0;
    for (const Run& run : runs) {
        if (run.reason != adamopt::Method::StopReason::Converged) {
            continue;
        }
        converged++;
        const auto near = std::find_if(minima.begin(), minima.end(), [&run, tolerance](const Minimum& m) {
            return std::hypot(m.x - run.end[0], m.y - run.end[1]) <= tolerance;
        });
        if (near == minima.end()) {
            minima.push_back({run.end[0], run.end[1], run.value, 1});
        } else {
            near->count++;
        }
    }
    std::stable_sort(minima.begin(), minima.end(),
                     [](const Minimum& a, const Minimum& b) { return a.f < b.f; });
    std::printf("%zu distinct minima among the %d of %zu starts that converge (ends within %.6g grouped):\n",
                minima.size(), converged, runs.size(), tolerance);
    for (const Minimum& m : minima) {
        std::printf("  f = %.10f at (%.6f, %.6f): %d %s\n", m.f, m.x, m.y, m.count,
                    m.count == 1 ? "start" : "starts");
    }
}

// The table in start order, then the count of converged runs at the global
// minimum (for a typed function, whose global minimum is not known, the
// minima found) and the best run: the lowest value wins, and of equal values
// the first start.
void report(const std::vector<Run>& runs, const adamopt::app::Solver& solver)
{
    std::size_t best = 0;
    int global = 0;
    for (std::size_t r = 0; r < runs.size(); r++) {
        const Run& run = runs[r];
        std::printf("%4zu start (%10.6f, %10.6f) end (%10.6f, %10.6f) f = %13.10f %6d iterations, %s\n", r,
                    run.start[0], run.start[1], run.end[0], run.end[1], run.value, run.iterations,
                    toString(run.reason));
        best = run.value < runs[best].value ? r : best;
        // Converged in the global minimum's basin: f is below every other
        // local minimum's value (on Rastrigin about -1.88 one basin away
        // along an axis).
        if (solver.landscape != nullptr) {
            global += adamopt::app::reachedGlobalMinimum(*solver.landscape, run.reason, run.value) ? 1 : 0;
        }
    }
    if (solver.landscape != nullptr) {
        std::printf("%d of %zu starts converge to the global minimum %s\n", global, runs.size(),
                    solver.landscape->minimumText);
    } else {
        reportMinima(runs, *solver.problem);
    }
    const Run& winner = runs[best];
    std::printf("best: start %zu, f = %.17g at (%.17g, %.17g) after %d iterations\n", best, winner.value,
                winner.end[0], winner.end[1], winner.iterations);
}

} // namespace

int main(int argc, char** argv)
{
    Settings options;
    Options choice("multistart", false);
    const std::string refused = parseOptions(argc, argv, options, choice);
    if (!refused.empty()) {
        return usage(refused);
    }
    // Said once, before the runs; each run builds its own method quietly.
    const adamopt::app::Solver sampler = choice.build(true);
    // The starts are drawn here, in order, before any thread runs.
    std::srand(100);
    std::vector<Run> runs(static_cast<std::size_t>(options.starts));
    for (Run& run : runs) {
        run.start = sampler.problem->getSample();
    }
    solveAll(runs, choice, options.threads, options.pathsFile != nullptr);
    report(runs, sampler);
    if (options.pathsFile != nullptr && !writePaths(options.pathsFile, runs)) {
        return 1;
    }
    if (std::fflush(stdout) != 0) {
        std::perror("multistart: standard output");
        return 1;
    }
    return 0;
}
