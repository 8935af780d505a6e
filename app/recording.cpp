#include "recording.h"

#include <utility>

namespace adamopt::app {

PathRecorder::PathRecorder(Problem& problem, const std::vector<double>& start)
{
    std::vector<double> point = start;
    path.push_back({start.at(0), start.at(1), problem.funmin(point)});
}

Method::Observer PathRecorder::record(Method::Observer next)
{
    return [this, next = std::move(next)](int iteration, double value, const std::vector<double>& point) {
        path.push_back({point[0], point[1], value});
        return !next || next(iteration, value, point);
    };
}

void writePoints(std::FILE* out, const std::vector<PathPoint>& path, const std::string& prefix)
{
    for (std::size_t i = 0; i < path.size(); i++) {
        const PathPoint& p = path[i];
        std::fprintf(out, "%s%zu %.17g %.17g %.17g\n", prefix.c_str(), i, p.x, p.y, p.f);
    }
}

namespace {

// A vector's n columns: " name0 name1 ... name<n-1>".
std::string columns(const char* name, std::size_t n)
{
    std::string text;
    for (std::size_t i = 0; i < n; i++) {
        text += std::string(" ") + name + std::to_string(i);
    }
    return text;
}

// Coordinates 0 to n - 1 of v, after values.
void append(std::vector<double>& values, const std::vector<double>& v, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++) {
        values.push_back(v.at(i));
    }
}

} // namespace

std::string traceHeader(const Solver& solver, std::size_t n)
{
    std::string header = "iteration value" + columns("x", n) + columns("gradient", n) + columns("step", n);
    for (const StateColumn& column : solver.row->state) {
        if (column.traced) {
            header += columns(column.name, n);
        }
    }
    return header + (solver.scheduled ? " alpha" : "");
}

std::vector<double> stateValues(const Solver& solver, bool shown, std::size_t n)
{
    const Method& method = *solver.method;
    std::vector<double> values;
    append(values, method.getGradient(), n);
    append(values, method.getStep(), n);
    for (const StateColumn& column : solver.row->state) {
        if (column.traced || shown) {
            append(values, column.values(method), n);
        }
    }
    if (solver.scheduled) {
        // The trace's one column; the page's state table has a pair per column.
        values.insert(values.end(), shown ? 2 : 1, method.getStepSize());
    }
    return values;
}

void writeTraceRow(std::FILE* out, const Solver& solver, int iteration, double value,
                   const std::vector<double>& point)
{
    std::fprintf(out, "%d %.17g %.17g %.17g", iteration, value, point.at(0), point.at(1));
    for (const double v : stateValues(solver, false)) {
        std::fprintf(out, " %.17g", v);
    }
    std::fputc('\n', out);
}

bool writeFile(const char* name, const std::function<void(std::FILE*)>& write)
{
    std::FILE* out = std::fopen(name, "w");
    if (out == nullptr) {
        std::perror(name);
        return false;
    }
    write(out);
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) {
        std::perror(name);
        return false;
    }
    return true;
}

} // namespace adamopt::app
