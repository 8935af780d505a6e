// The classes in the browser: C functions that JavaScript calls to run Adam on
// the Rastrigin problem and read the outcome. One run at a time; its outcome
// stays until the next.
//
// The progress lines are written by AdamMethod::printingTo into a memory
// stream, so they are the program's lines byte for byte; numbers are parsed
// with strtod, as explore parses them (decimal or C hex floats).
#include "adammethod.h"
#include "rastriginproblem.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using adamopt::AdamMethod;
using adamopt::RastriginProblem;

namespace {

struct Outcome {
    std::string lines;
    std::vector<double> path;  // x, y, f for the start, then for each iteration
    double parameters[6] = {}; // alpha, beta1, beta2, epsilon, tolerance, limit as stored
    std::string reason = "not run";
    int iterations = 0;
    double best[2] = {};
    double bestValue = 0.0;
    std::string text; // adamFormat's result
};

Outcome last;

// The iteration limit a run keeps when it is given one that is not positive:
// a run on the page always ends.
constexpr int defaultLimit = 100000;

} // namespace

extern "C" {

// The double that text spells in full, or NaN.
EMSCRIPTEN_KEEPALIVE double adamParse(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end != text && *end == '\0' ? value : std::nan("");
}

// The module's own maths library (musl's sin, cos and pow, compiled in), for
// the test that checks it is faithful at every argument a run uses.
EMSCRIPTEN_KEEPALIVE double adamSin(double x)
{
    return std::sin(x);
}

EMSCRIPTEN_KEEPALIVE double adamCos(double x)
{
    return std::cos(x);
}

EMSCRIPTEN_KEEPALIVE double adamPow(double x, double y)
{
    return std::pow(x, y);
}

// value with %.17g, the way explore prints the final point and value.
EMSCRIPTEN_KEEPALIVE const char* adamFormat(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    last.text = buffer;
    return last.text.c_str();
}

// Runs Adam from (x, y) with the given parameters, each passed to its setter
// (which ignores a value that is not positive). With keepLines the progress
// lines are kept; the path is always kept. Returns the iterations taken.
EMSCRIPTEN_KEEPALIVE int adamRun(double x, double y, double alpha, double beta1, double beta2, double epsilon,
                                 double tolerance, int limit, int keepLines)
{
    last = Outcome{};
    RastriginProblem problem;
    AdamMethod method(&problem);
    method.setAlpha(alpha);
    method.setBeta1(beta1);
    method.setBeta2(beta2);
    method.setEpsilon(epsilon);
    method.setTolerance(tolerance);
    method.setIterationLimit(defaultLimit);
    method.setIterationLimit(limit);
    last.parameters[0] = method.getAlpha();
    last.parameters[1] = method.getBeta1();
    last.parameters[2] = method.getBeta2();
    last.parameters[3] = method.getEpsilon();
    last.parameters[4] = method.getTolerance();
    last.parameters[5] = method.getIterationLimit();

    std::vector<double> start{x, y};
    last.path = {x, y, problem.funmin(start)};
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = keepLines != 0 ? open_memstream(&buffer, &size) : nullptr;
    const AdamMethod::Observer print = stream != nullptr ? AdamMethod::printingTo(stream) : nullptr;
    method.setObserver([&](int iteration, double value, const std::vector<double>& point) {
        last.path.insert(last.path.end(), {point[0], point[1], value});
        return !print || print(iteration, value, point);
    });
    method.Solve(start);
    if (stream != nullptr) {
        std::fclose(stream);
        last.lines.assign(buffer, size);
        std::free(buffer);
    }
    last.reason = toString(method.getStopReason());
    last.iterations = method.getIterations();
    const std::vector<double> best = method.getBest();
    last.best[0] = best[0];
    last.best[1] = best[1];
    last.bestValue = method.getBestValue();
    return last.iterations;
}

EMSCRIPTEN_KEEPALIVE const char* adamLines()
{
    return last.lines.c_str();
}

EMSCRIPTEN_KEEPALIVE const double* adamPath()
{
    return last.path.data();
}

EMSCRIPTEN_KEEPALIVE int adamPathPoints()
{
    return static_cast<int>(last.path.size() / 3);
}

// 0 alpha, 1 beta1, 2 beta2, 3 epsilon, 4 tolerance, 5 iteration limit, as
// the latest run stored them.
EMSCRIPTEN_KEEPALIVE double adamParameter(int which)
{
    return which >= 0 && which < 6 ? last.parameters[which] : std::nan("");
}

EMSCRIPTEN_KEEPALIVE const char* adamReason()
{
    return last.reason.c_str();
}

EMSCRIPTEN_KEEPALIVE double adamBest(int coordinate)
{
    return coordinate == 0 || coordinate == 1 ? last.best[coordinate] : std::nan("");
}

EMSCRIPTEN_KEEPALIVE double adamBestValue()
{
    return last.bestValue;
}

} // extern "C"
