// The classes in the browser: C functions that the page's worker calls. A run
// is configured with explore's own options (the same parser, so the page
// accepts, refuses and ignores what explore does), then solved; the outcome
// stays until the next configuration.
//
// A solve keeps the path (x, y and f for the start and each iteration) and
// each iteration's step, and hands the new part of both to the page's worker
// (Module.onProgress) about every 50 ms, so the page shows a running run.
// Asked for a range of iterations, it also keeps explore --trace's columns
// for them and ends after the last one: the replay's state, recomputed from
// the start, bit for bit the run's own.
//
// Progress lines are made on demand by the method's own printingTo writing
// into a memory stream, so they are explore's lines byte for byte; numbers
// are parsed with strtod, as explore parses them. The page builds its menus,
// fields and legends from the catalogue (adamCatalogue), the one list of
// methods and landscapes.
#include <adamopt/expressionproblem.h>
#include <app/atlas.h>
#include <app/catalogue.h>
#include <app/options.h>
#include <app/recording.h>
#include <formula/formula.h>

#include <emscripten/emscripten.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Hands the iteration reached, and the path and steps so far (empty if not
// kept), to the worker, which sends on the part it has not sent yet.
EM_JS(void, adam_progress, (int iteration, const double* path, const double* steps), {
    if (Module.onProgress) {
        Module.onProgress(iteration, path, steps);
    }
});

namespace {

struct Session {
    std::unique_ptr<adamopt::app::Options> options;
    adamopt::app::Solver solver;
    std::vector<double> start;
    std::string error;
    // The latest solve's outcome.
    std::vector<double> path;  // x, y, f for the start, then for each iteration
    std::vector<double> steps; // step0, step1 for each iteration
    std::vector<double> rates; // with a schedule, the step size of each iteration
    std::vector<double> rows;  // the asked iterations' trace columns, row after row
    std::string reason = "not run";
    int iterations = 0;
    std::string text; // the latest string handed out
    std::vector<double> grid;
};

Session session;

// The atlas map that adamAtlas configured, and its latest pixels' records.
struct AtlasSession {
    std::unique_ptr<adamopt::app::Atlas> atlas;
    std::shared_ptr<adamopt::Problem> problem;
    std::vector<double> records;
};

AtlasSession atlasSession;

// The columns of a kept trace row: the point x after the step, the
// gradient, the step, and every state column of the method's catalogue row
// (those that explore --trace leaves out included).
std::vector<std::string> columnNames()
{
    std::vector<std::string> names{"x", "gradient", "step"};
    if (session.options) {
        for (const adamopt::app::StateColumn& column : session.solver.row->state) {
            names.emplace_back(column.name);
        }
        if (session.solver.scheduled) {
            names.emplace_back("alpha");
        }
    }
    return names;
}

const char* hold(std::string text)
{
    session.text = std::move(text);
    return session.text.c_str();
}

// explore's words from the page's text, one a line, after --maths portable:
// every run of the page computes with the portable maths.
std::vector<std::string> portableWords(const char* text)
{
    std::vector<std::string> words{"--maths", "portable"};
    std::istringstream in(text);
    for (std::string word; std::getline(in, word);) {
        words.push_back(word);
    }
    return words;
}

} // namespace

extern "C" {

// The double that text spells in full, or NaN.
EMSCRIPTEN_KEEPALIVE double adamParse(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end != text && *end == '\0' ? value : std::nan("");
}

// The maths every run of the page computes with (adamopt::portable, as
// explore --maths portable), for the test that checks it is faithful at
// every argument a run uses.
EMSCRIPTEN_KEEPALIVE double adamSin(double x)
{
    return adamopt::portable::sin(x);
}

EMSCRIPTEN_KEEPALIVE double adamCos(double x)
{
    return adamopt::portable::cos(x);
}

EMSCRIPTEN_KEEPALIVE double adamPow(double x, double y)
{
    return adamopt::portable::pow(x, y);
}

// The catalogue of methods and landscapes as JSON.
EMSCRIPTEN_KEEPALIVE const char* adamCatalogue()
{
    return hold(adamopt::app::catalogueJson());
}

// value with %.17g, the way explore prints numbers in full.
EMSCRIPTEN_KEEPALIVE const char* adamFormat(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return hold(buffer);
}

// Configures a run from explore's options, one word a line, as explore's
// argv has them (--method, adam, --function and x^2 + y^2 on four lines): a typed
// function can hold spaces. Every run computes with the portable maths, as
// explore --maths portable does, so that it is the same bytes on every
// machine. 0 on success; otherwise 2 and adamError says why, as explore
// would have said it.
EMSCRIPTEN_KEEPALIVE int adamConfigure(const char* text)
{
    session = Session{};
    std::vector<std::string> words = portableWords(text);
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    const int argc = static_cast<int>(argv.size());
    session.options = std::make_unique<adamopt::app::Options>("explore", true);
    for (int i = 0; i < argc; i++) {
        const adamopt::app::Options::Parsed parsed = session.options->take(argc, argv.data(), i);
        if (parsed != adamopt::app::Options::Parsed::Taken) {
            session.error = parsed == adamopt::app::Options::Parsed::Bad
                                ? session.options->reason()
                                : std::string("unknown option ") + argv[i];
            session.options.reset();
            return 2;
        }
    }
    if (!session.options->check()) {
        session.error = session.options->reason();
        session.options.reset();
        return 2;
    }
    session.solver = session.options->build(false);
    session.start = session.options->start(*session.solver.problem);
    session.solver.method->setObserver(nullptr);
    return 0;
}

// A typed function read and derived, as JSON: {"gradient": [df/dx, df/dy]
// (null where the text would pass a million characters), "python": [f's
// body, the gradient's body]}, or {"error": the message for people, with
// the column and the caret, "position": the 0-based offset}.
EMSCRIPTEN_KEEPALIVE const char* adamFunction(const char* text)
{
    try {
        const adamopt::ExpressionProblem function(text);
        const adamopt::detail::Formula tree(text);
        std::string json = "{\"gradient\":[";
        for (int i = 0; i < 2; i++) {
            try {
                json += (i == 0 ? "" : ",") + adamopt::app::jsonString(function.getGradientFormula(i));
            } catch (const std::length_error&) {
                json += i == 0 ? "null" : ",null";
            }
        }
        return hold(json + "],\"python\":[" + adamopt::app::jsonString(tree.python(0)) + "," +
                    adamopt::app::jsonString(tree.python(1)) + "]}");
    } catch (const adamopt::FormulaError& e) {
        return hold("{\"error\":" + adamopt::app::jsonString(adamopt::describe(e, text)) +
                    ",\"position\":" + std::to_string(e.getPosition()) + "}");
    }
}

EMSCRIPTEN_KEEPALIVE const char* adamError()
{
    return session.error.c_str();
}

// Each parameter the configured method holds, the tolerance and the limit,
// as a JSON object by name without the dashes: {"alpha":0.0001,...}.
EMSCRIPTEN_KEEPALIVE const char* adamSettings()
{
    std::string json = "{";
    for (const auto& [name, value] : session.solver.settings) {
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", value);
        json += (json.size() > 1 ? ",\"" : "\"") + name.substr(2) + "\":" + number;
    }
    return hold(json + "}");
}

// Solves the configured run from its start. With keepPath the path and the
// steps are kept (and reported as the run goes); with last >= first >= 0
// the trace columns of iterations first..last are kept (iteration 0's row
// holds the start, and NaN for the rest) and the run ends after iteration
// last.
// Returns the iterations taken, or -1 if nothing is configured.
EMSCRIPTEN_KEEPALIVE int adamSolve(int keepPath, int first, int last)
{
    if (!session.options) {
        return -1;
    }
    adamopt::app::Solver& solver = session.solver;
    adamopt::Method& method = *solver.method;
    const std::size_t width = columnNames().size() * 2;
    session.path.clear();
    session.steps.clear();
    session.rates.clear();
    session.rows.clear();
    std::vector<double> start = session.start;
    if (first == 0 && last >= 0) {
        session.rows.assign(width, std::nan(""));
        session.rows[0] = start[0];
        session.rows[1] = start[1];
    }
    if (keepPath != 0) {
        session.path = {start[0], start[1], solver.problem->funmin(start)};
    }
    double reported = emscripten_get_now();
    method.setObserver([&](int iteration, double value, const std::vector<double>& point) {
        if (keepPath != 0) {
            session.path.insert(session.path.end(), {point[0], point[1], value});
            session.steps.insert(session.steps.end(), method.getStep().begin(), method.getStep().end());
            if (solver.scheduled) {
                session.rates.push_back(method.getStepSize());
            }
        }
        if (iteration % 512 == 0 && emscripten_get_now() - reported >= 50.0) {
            adam_progress(iteration, session.path.data(), session.steps.data());
            reported = emscripten_get_now();
        }
        if (last >= 0 && iteration >= first) {
            const std::vector<double> row = adamopt::app::stateValues(solver, true);
            session.rows.insert(session.rows.end(), point.begin(), point.begin() + 2);
            session.rows.insert(session.rows.end(), row.begin(), row.end());
        }
        return last < 0 || iteration < last;
    });
    method.Solve(start);
    method.setObserver(nullptr);
    session.reason = toString(method.getStopReason());
    session.iterations = method.getIterations();
    return session.iterations;
}

EMSCRIPTEN_KEEPALIVE const double* adamPath()
{
    return session.path.data();
}

EMSCRIPTEN_KEEPALIVE const double* adamSteps()
{
    return session.steps.data();
}

// With a schedule, the kept step sizes (one per iteration); else none.
EMSCRIPTEN_KEEPALIVE const double* adamRates()
{
    return session.rates.data();
}

EMSCRIPTEN_KEEPALIVE int adamRateCount()
{
    return static_cast<int>(session.rates.size());
}

EMSCRIPTEN_KEEPALIVE const double* adamRows()
{
    return session.rows.data();
}

EMSCRIPTEN_KEEPALIVE int adamRowCount()
{
    const std::size_t width = columnNames().size() * 2;
    return static_cast<int>(session.rows.size() / width);
}

// The trace columns' names, separated by spaces, two values (coordinates 0
// and 1) each: "x gradient step m v mhat vhat sqrtvhat" for Adam.
EMSCRIPTEN_KEEPALIVE const char* adamColumns()
{
    std::string names;
    for (const std::string& name : columnNames()) {
        names += (names.empty() ? "" : " ") + name;
    }
    return hold(names);
}

EMSCRIPTEN_KEEPALIVE const char* adamReason()
{
    return session.reason.c_str();
}

EMSCRIPTEN_KEEPALIVE double adamBest(int which)
{
    if (!session.options || which < 0 || which > 2) {
        return std::nan("");
    }
    const std::vector<double> best = session.solver.method->getBest();
    return which < 2 ? best.at(static_cast<std::size_t>(which)) : session.solver.method->getBestValue();
}

// The configured method's progress lines for iterations first, first + 1,
// ... with the given values, written by the method's own printingTo.
EMSCRIPTEN_KEEPALIVE const char* adamLines(const double* values, int first, int count)
{
    if (!session.options || count < 0) {
        return hold("");
    }
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&buffer, &size);
    if (stream == nullptr) {
        return hold("");
    }
    const adamopt::Method::Observer print = session.solver.row->printingTo(stream);
    const std::vector<double> point{0.0, 0.0};
    for (int i = 0; i < count; i++) {
        print(first + i, values[i], point);
    }
    std::fclose(stream);
    std::string lines(buffer, size);
    std::free(buffer);
    return hold(std::move(lines));
}

// f of the configured problem on a columns x rows grid over [x0, x1] x
// [y0, y1], at the cells' centres, row 0 at y1 (the top).
EMSCRIPTEN_KEEPALIVE const double* adamGrid(double x0, double x1, double y0, double y1, int columns, int rows)
{
    session.grid.clear();
    if (!session.options || columns <= 0 || rows <= 0) {
        return session.grid.data();
    }
    session.grid.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    std::vector<double> point(2);
    for (int r = 0; r < rows; r++) {
        point[1] = y1 - (y1 - y0) * ((r + 0.5) / rows);
        for (int c = 0; c < columns; c++) {
            point[0] = x0 + (x1 - x0) * ((c + 0.5) / columns);
            session.grid.push_back(session.solver.problem->funmin(point));
        }
    }
    return session.grid.data();
}

// An atlas map (app/atlas.h), computed as atlas --maths portable computes
// it: explore's options one word a line, then the x axis, the y axis, the
// width and the height, a line each (--method, adam, alpha:0.001:1:log,
// beta1:0.5:0.99, 64 and 48 on six lines). 0 when the map can be made; otherwise 2 and
// adamError says why, as atlas would have said it.
EMSCRIPTEN_KEEPALIVE int adamAtlas(const char* text)
{
    atlasSession = AtlasSession{};
    std::vector<std::string> words = portableWords(text);
    adamopt::app::AtlasAxis x;
    adamopt::app::AtlasAxis y;
    std::string why = words.size() < 6 ? "an atlas needs its options, two axes and a size" : "";
    const std::size_t n = words.size();
    const int width = why.empty() ? std::atoi(words[n - 2].c_str()) : 0;
    const int height = why.empty() ? std::atoi(words[n - 1].c_str()) : 0;
    if (why.empty() &&
        (!adamopt::app::readAxis(words[n - 4], x, why) || !adamopt::app::readAxis(words[n - 3], y, why))) {
        session.error = why;
        return 2;
    }
    if (!why.empty()) {
        session.error = why;
        return 2;
    }
    words.resize(n - 4);
    auto atlas = std::make_unique<adamopt::app::Atlas>(words, x, y, adamopt::app::MapSize{width, height});
    why = atlas->check();
    if (!why.empty()) {
        session.error = why;
        return 2;
    }
    atlasSession.problem = atlas->problem();
    atlasSession.atlas = std::move(atlas);
    return 0;
}

// The records of count pixels of the configured map, their column and row
// given as pairs in cells: 7 doubles a pixel (px, py, the outcome as 0
// converged, 1 limit, 2 diverged, the iterations, x0, x1, value).
EMSCRIPTEN_KEEPALIVE const double* adamAtlasPixels(const double* cells, int count)
{
    atlasSession.records.clear();
    if (!atlasSession.atlas || count <= 0) {
        return atlasSession.records.data();
    }
    atlasSession.records.reserve(7 * static_cast<std::size_t>(count));
    std::vector<std::array<int, 2>> at;
    for (int k = 0; k < count; k++) {
        at.push_back({static_cast<int>(cells[2 * k]), static_cast<int>(cells[2 * k + 1])});
    }
    // Side by side in the module's lanes where they serve (app/atlaslanes.h).
    for (const adamopt::app::AtlasPixel& p : atlasSession.atlas->pixels(at, atlasSession.problem)) {
        atlasSession.records.insert(atlasSession.records.end(),
                                    {p.px, p.py, static_cast<double>(p.outcome),
                                     static_cast<double>(p.iterations), p.x0, p.x1, p.value});
    }
    return atlasSession.records.data();
}

} // extern "C"
