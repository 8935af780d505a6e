// What the tools record of a run beside its progress lines: the path (x, y
// and f of the start and of every iteration) and the trace (each
// iteration's gradient, step and the method's state, the columns named by
// the method's catalogue row).
#ifndef ADAMOPT_APP_RECORDING_H
#define ADAMOPT_APP_RECORDING_H

#include "options.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace adamopt::app {

struct PathPoint {
    double x, y, f;
};

// The start and then every iteration's point, recorded by the observer that
// record() wraps around another (or none).
class PathRecorder {
public:
    PathRecorder(Problem& problem, const std::vector<double>& start);
    Method::Observer record(Method::Observer next);
    const std::vector<PathPoint>& points() const { return path; }

private:
    std::vector<PathPoint> path;
};

// "PREFIX ITERATION X Y F" for each point, 17 significant digits; prefix is
// empty or ends with a space (multistart's run number).
void writePoints(std::FILE* out, const std::vector<PathPoint>& path, const std::string& prefix);

// The trace's header: "iteration value x0 x1 gradient0 gradient1 step0
// step1", then two columns for each traced state vector, and with a
// schedule "alpha", the step size the iteration used. For a problem of n
// coordinates each vector has n columns, numbered 0 to n - 1 after its name
// ("x0 x1 x2 gradient0 gradient1 gradient2 ...").
std::string traceHeader(const Solver& solver, std::size_t n = 2);

// Coordinates 0 to n - 1 of the gradient, the step and each state column of
// the solver's method as the latest iteration left them, then with a
// schedule the step size the iteration used; with shown, the columns that
// only the page shows as well (Adam's √v̂), and the step size twice (the
// page's state table holds two values a column).
std::vector<double> stateValues(const Solver& solver, bool shown, std::size_t n = 2);

// One trace row: the iteration, f and the point, then stateValues.
void writeTraceRow(std::FILE* out, const Solver& solver, int iteration, double value,
                   const std::vector<double>& point);

// Opens name, lets write fill it and closes it; false after a message.
bool writeFile(const char* name, const std::function<void(std::FILE*)>& write);

} // namespace adamopt::app

#endif
