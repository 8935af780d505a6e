// The Python module adamopt: explore's runs, as explore makes them, with
// each run handed back as numpy arrays.
//
//   run(method="adam", problem=None, *, function=None, box=None,
//       start=None, maths="system", tolerance=0.001, limit=100000,
//       schedule=None, noise=0.0, seed=0, record="lines", every=1,
//       progress=False, **parameters) -> Run
//   (problem a landscape's name, or one of any dimension: userproblem.h)
//   methods(), landscapes(): the catalogue's rows as dicts
//   portable.sin(x), ... portable.pow(x, y): the portable maths
//   the classes, with their C++ names (classes.cpp; the methods' from the
//   catalogue's rows, methodclasses.cpp)
//   __version__: the project's version
//
// run() fills explore's run description (app/rundescription.h) from its
// arguments (every number the double given, so each reaches the method bit
// for bit) and runs it through the same checker, catalogue and recorder as
// explore: Run.lines is explore's standard output byte for byte, Run.trace
// holds explore --trace's columns (Run.start the point before the first
// step). record chooses what is kept of each iteration ("lines": the lines
// and the trace; "trace"; "none": nothing), every thins the trace. Misuse
// raises rather than warns: an option explore does not know, a parameter
// the method does not use or a value of the wrong type raises TypeError; a
// value explore refuses or would ignore (one that is not positive) raises
// ValueError, with explore's words. The run holds no Python object, so it
// releases the GIL (two threads run two runs on two cores), taking it back
// only for the poll (longrun.h): Ctrl-C and the progress, ten times a second.
#include "arguments.h"
#include "atlas.h"
#include "classes.h"
#include "longrun.h"
#include "optimizer.h"
#include "userproblem.h"

#include <adamopt/portablemaths.h>
#include <app/options.h>
#include <app/recording.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;
using adamopt::python::RunArguments;

namespace {

// The run's outcome, as Python sees it: a value, its arrays read-only.
struct Run {
    std::string lines;
    py::dict trace; // column name: array
    int iterations = 0;
    std::string stopReason;
    py::array point;
    double value = 0.0;
    py::array start;
    // What ran, by name, and its box: what a view of the run draws the landscape from.
    std::string method;
    // The landscape's name, the Problem object given, or None for a typed
    // function or a pair of callables.
    py::object problem = py::none();
    std::optional<std::string> function; // the typed function; None for a landscape
    std::string maths;
    std::vector<double> box; // lo0, hi0, lo1, hi1, ...: as run()'s box=
    std::string record;
};

// An array that no one can write to, holding a copy of values.
template <class T>
py::array frozen(const std::vector<T>& values)
{
    py::array_t<T> array(static_cast<py::ssize_t>(values.size()), values.data());
    array.attr("setflags")(py::arg("write") = false);
    return std::move(array);
}

py::array frozen(const py::handle& array)
{
    py::array copy = py::module_::import("numpy").attr("array")(array);
    copy.attr("setflags")(py::arg("write") = false);
    return copy;
}

bool sameArrays(const py::handle& a, const py::handle& b)
{
    return a.attr("dtype").equal(b.attr("dtype")) && a.attr("shape").equal(b.attr("shape")) &&
           a.attr("tobytes")().equal(b.attr("tobytes")());
}

// The same double, bit for bit (a NaN equal to itself, 0 apart from -0).
bool sameBits(double a, double b)
{
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

bool operator==(const Run& a, const Run& b)
{
    if (!(a.lines == b.lines && a.iterations == b.iterations && a.stopReason == b.stopReason &&
          a.method == b.method && a.problem.equal(b.problem) && a.function == b.function &&
          a.maths == b.maths && a.box == b.box && a.record == b.record && sameBits(a.value, b.value) &&
          sameArrays(a.point, b.point) && sameArrays(a.start, b.start) &&
          py::list(a.trace.attr("keys")()).equal(py::list(b.trace.attr("keys")())))) {
        return false;
    }
    return std::all_of(a.trace.begin(), a.trace.end(),
                       [&b](const auto& column) { return sameArrays(column.second, b.trace[column.first]); });
}

// A FILE that collects what is written to it in memory (the progress lines).
class Captured {
public:
    Captured() : stream(open_memstream(&data, &size))
    {
        if (stream == nullptr) {
            throw std::runtime_error("cannot open a stream in memory for the progress lines");
        }
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    ~Captured()
    {
        if (stream != nullptr) {
            std::fclose(stream);
        }
        std::free(data);
    }
    std::FILE* file() const { return stream; }
    std::string text()
    {
        std::fflush(stream);
        return {data, size};
    }

private:
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* stream;
};

// What run() records of each iteration.
enum class Record { Lines, Trace, None };

Record recordNamed(const std::string& name)
{
    if (name == "lines") {
        return Record::Lines;
    }
    if (name == "trace") {
        return Record::Trace;
    }
    if (name != "none") {
        throw py::value_error(
            "record takes 'lines' (the progress lines and the trace), 'trace' or 'none', not '" + name + "'");
    }
    return Record::None;
}

Run run(const std::string& method, const py::object& problem, const py::object& function,
        const py::object& box, const py::object& start, const std::string& maths, double tolerance,
        long limit, const py::object& schedule, double noise, const py::int_& seed, const std::string& record,
        long every, const py::object& progress, const py::kwargs& parameters)
{
    const Record kept = recordNamed(record);
    if (every < 1) {
        throw py::value_error("every takes a whole number from 1, not " + std::to_string(every));
    }
    // A problem object or callables (userproblem.h) replace the landscape, in
    // their own dimension.
    const auto user = adamopt::python::userProblem(problem, function, box, start);
    RunArguments arguments = adamopt::python::runArguments(
        "run()", method, adamopt::python::optionsProblem(problem, user), function, user ? py::none() : box,
        user ? py::none() : start, maths, tolerance, limit, schedule, noise, seed, parameters);
    arguments.run.network = adamopt::python::networkOf(user);
    const adamopt::app::RunDescription& run = adamopt::python::checked(arguments);
    adamopt::app::Solver solver = adamopt::python::built(arguments, user ? user->problem : nullptr);
    const std::vector<double> from =
        user && !user->start.empty() ? user->start : adamopt::app::startOf(run, *solver.problem);
    const auto n = static_cast<std::size_t>(solver.problem->getDimension());

    Run out;
    out.method = solver.row->name;
    out.record = record;
    Captured lines;
    // The trace's columns (explore --trace's header) after the iteration:
    // its value, point and state.
    const std::string header = adamopt::app::traceHeader(solver, n);
    std::vector<std::int64_t> iterations;
    std::vector<std::vector<double>> columns(
        static_cast<std::size_t>(std::count(header.begin(), header.end(), ' ')));
    const auto keep = [&](int iteration, double value, const std::vector<double>& point) {
        const std::vector<double> state = adamopt::app::stateValues(solver, false, n);
        iterations.push_back(iteration);
        columns[0].push_back(value);
        for (std::size_t i = 0; i < n; i++) {
            columns[1 + i].push_back(point[i]);
        }
        for (std::size_t k = 0; k < state.size(); k++) {
            columns[1 + n + k].push_back(state[k]);
        }
    };
    adamopt::python::Poll poll(progress, limit, out.method, nullptr);
    {
        const py::gil_scoped_release free;
        const adamopt::Method::Observer print =
            kept == Record::Lines ? solver.row->printingTo(lines.file()) : adamopt::Method::Observer();
        solver.method->setObserver([&](int iteration, double value, const std::vector<double>& point) {
            poll(iteration, value, point);
            if (kept != Record::None && iteration % every == 0) {
                keep(iteration, value, point);
            }
            return !print || print(iteration, value, point);
        });
        solver.method->Solve(from);
    }
    adamopt::Method& m = *solver.method;
    if (kept != Record::None && (iterations.empty() || iterations.back() != m.getIterations())) {
        // The last iteration, where the run stopped, is always a row.
        keep(m.getIterations(), m.getBestValue(), m.getBest());
    }
    out.lines = lines.text();
    std::size_t k = 0;
    for (std::size_t at = 0; at <= header.size(); k++) {
        const std::size_t end = std::min(header.find(' ', at), header.size());
        const py::str name(header.substr(at, end - at));
        out.trace[name] = k == 0 ? frozen(iterations) : frozen(columns[k - 1]);
        at = end + 1;
    }
    out.iterations = m.getIterations();
    out.stopReason = adamopt::toString(m.getStopReason());
    out.point = frozen(m.getBest());
    out.value = m.getBestValue();
    out.start = frozen(from);
    poll.finish(out.iterations, out.value, m.getBest(), out.stopReason.c_str());
    out.method = solver.row->name;
    if (user) {
        // A problem object is itself what the run solved; callables name none.
        out.problem = py::isinstance<py::tuple>(problem) ? py::none() : problem;
    } else if (solver.landscape != nullptr) {
        out.problem = py::str(solver.landscape->name);
    } else {
        out.function = run.function;
    }
    out.maths = maths;
    const std::vector<double> left = solver.problem->getLeftMargin();
    const std::vector<double> right = solver.problem->getRightMargin();
    for (std::size_t i = 0; i < left.size(); i++) {
        out.box.insert(out.box.end(), {left[i], right.at(i)});
    }
    return out;
}

py::object catalogue(const char* part)
{
    py::object rows = py::module_::import("json").attr("loads")(adamopt::app::catalogueJson())[part];
    if (std::string(part) == "methods") {
        // Each parameter named as the keyword that sets it (weight_decay).
        for (const py::handle row : rows) {
            for (const py::handle p : row["parameters"]) {
                p["name"] = py::str(adamopt::python::keyword(p["option"].cast<std::string>()));
            }
        }
    }
    return rows;
}

// What the run solved, in words: the landscape's name, the typed function,
// the Problem object's class, or the callables.
std::string problemWords(const Run& r)
{
    if (py::isinstance<py::str>(r.problem)) {
        return r.problem.cast<std::string>();
    }
    if (r.function) {
        return *r.function;
    }
    if (r.problem.is_none()) {
        return "(f, grad)";
    }
    return py::type::handle_of(r.problem).attr("__name__").cast<std::string>();
}

std::string repr(const Run& r)
{
    return "<adamopt.Run " + r.method + " on " + problemWords(r) + ": " + std::to_string(r.iterations) +
           " iterations, " + r.stopReason + " at value " + py::repr(py::float_(r.value)).cast<std::string>() +
           ">";
}

// A run pickles as its fields (a Problem object given to run() as itself,
// so such a run pickles where its problem does).
py::tuple state(const Run& r)
{
    return py::make_tuple(r.lines, r.trace, r.iterations, r.stopReason, r.point, r.value, r.start, r.method,
                          r.problem, r.function, r.maths, r.box, r.record);
}

Run fromState(const py::tuple& t)
{
    if (t.size() != 13) {
        throw py::value_error("not the state of an adamopt.Run");
    }
    Run r;
    r.lines = t[0].cast<std::string>();
    for (const auto& [name, column] : t[1].cast<py::dict>()) {
        r.trace[name] = frozen(column);
    }
    r.iterations = t[2].cast<int>();
    r.stopReason = t[3].cast<std::string>();
    r.point = frozen(t[4]);
    r.value = t[5].cast<double>();
    r.start = frozen(t[6]);
    r.method = t[7].cast<std::string>();
    r.problem = t[8];
    r.function = t[9].cast<std::optional<std::string>>();
    r.maths = t[10].cast<std::string>();
    r.box = t[11].cast<std::vector<double>>();
    r.record = t[12].cast<std::string>();
    return r;
}

// The trace's rows as (iteration, value, point), as the observer sees them.
py::list rows(const Run& r)
{
    py::list out;
    if (!r.trace.contains("iteration")) {
        return out;
    }
    const py::object iteration = r.trace["iteration"];
    const py::object value = r.trace["value"];
    const py::object numpy = py::module_::import("numpy");
    // The point's columns, x0 ... x(n-1), as one array a row.
    py::list xs;
    for (std::size_t i = 0; r.trace.contains("x" + std::to_string(i)); i++) {
        xs.append(r.trace[py::str("x" + std::to_string(i))]);
    }
    const py::object points = numpy.attr("stack")(xs, py::arg("axis") = 1);
    const auto n = py::len(iteration);
    for (std::size_t i = 0; i < n; i++) {
        py::array point = numpy.attr("array")(points[py::int_(i)], "float64");
        point.attr("setflags")(py::arg("write") = false);
        out.append(
            py::make_tuple(iteration[py::int_(i)].attr("item")(), value[py::int_(i)].attr("item")(), point));
    }
    return out;
}

} // namespace

PYBIND11_MODULE(_adamopt, module)
{
    // numpy's C interface, taken now, while the import holds the import
    // lock: taken at a first use, by two threads at once, one would wait
    // inside numpy's import for the GIL the other holds.
    py::module_::import("numpy");
    static_cast<void>(py::dtype::of<double>());
    module.doc() = "adamopt's gradient methods and landscapes, run exactly as explore runs them";
    module.attr("__version__") = ADAMOPT_VERSION;
    bindClasses(module);
    bindAtlas(module);
    adamopt::python::bindUserProblems(module);
    bindOptimizer(module);

    py::class_<Run>(
        module, "Run",
        "One run: its progress lines, its trace and where it stopped; a value (compared, pickled, "
        "read-only). len(run) is the trace's rows; iterating gives each row as (iteration, value, "
        "point).")
        .def_readonly(
            "lines", &Run::lines,
            "The progress lines, byte for byte explore's standard output ('' unless record='lines').")
        .def_property_readonly(
            "trace",
            [](const Run& r) { return py::module_::import("types").attr("MappingProxyType")(r.trace); },
            "explore --trace's columns, each a read-only array (iteration int64, the others float64); the "
            "start, before the first step, is Run.start.")
        .def_readonly("iterations", &Run::iterations, "How many iterations the run took.")
        .def_readonly("stop_reason", &Run::stopReason, "Why it stopped, in explore's words.")
        .def_readonly("point", &Run::point, "The point where it stopped.")
        .def_readonly("value", &Run::value, "f at that point.")
        .def_readonly("start", &Run::start, "The point it started from.")
        .def_readonly("method", &Run::method, "The method's name.")
        .def_readonly(
            "problem", &Run::problem,
            "The landscape's name, the Problem object run() was given, or None for a typed function "
            "or a pair of callables.")
        .def_readonly("function", &Run::function, "The typed function; None for a landscape.")
        .def_readonly("maths", &Run::maths, "The maths library: \"system\" or \"portable\".")
        .def_property_readonly(
            "box", [](const Run& r) { return py::tuple(py::cast(r.box)); },
            "The box, lo and hi of each coordinate in turn: (xmin, xmax, ymin, ymax), as run()'s box=.")
        .def_readonly("record", &Run::record, "What was recorded: 'lines', 'trace' or 'none'.")
        .def("__len__",
             [](const Run& r) { return r.trace.contains("iteration") ? py::len(r.trace["iteration"]) : 0; })
        .def("__iter__", [](const Run& r) { return py::iter(rows(r)); })
        .def(
            "__eq__",
            [](const Run& a, const py::object& b) -> py::object {
                if (!py::isinstance<Run>(b)) {
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                }
                return py::bool_(a == b.cast<const Run&>());
            },
            py::is_operator())
        .def("__repr__", &repr)
        .def(py::pickle(&state, &fromState));

    module.def(
        "run", &run, py::arg("method") = adamopt::app::methodRows().front().name,
        py::arg("problem") = py::none(), py::kw_only(), py::arg("function") = py::none(),
        py::arg("box") = py::none(), py::arg("start") = py::none(), py::arg("maths") = "system",
        py::arg("tolerance") = adamopt::app::defaultTolerance(),
        py::arg("limit") = adamopt::app::defaultLimit, py::arg("schedule") = py::none(),
        py::arg("noise") = 0.0, py::arg("seed") = 0, py::arg("record") = "lines", py::arg("every") = 1,
        py::arg("progress") = false,
        "Runs a method on a landscape (problem, by default the catalogue's first) or a typed function "
        "as explore does. The method's parameters are keyword arguments named as explore's options "
        "(alpha=, beta1=, nesterov=True) or as torch.optim names them where that is one parameter "
        "(lr=, eps=, betas=, rho=, etas=, step_sizes=). record: 'lines' (the progress lines and the "
        "trace), 'trace' or 'none'; every=N keeps each N-th iteration and the last in the "
        "trace; progress=True shows a bar (tqdm's where installed), a callable(iteration, value, point) "
        "is called ten times a second. Ctrl-C stops the run (KeyboardInterrupt).");
    module.def(
        "methods", [] { return catalogue("methods"); },
        "The methods: names, labels, parameters with their defaults, colours.");
    // The portable maths, on floats and elementwise on float64 arrays.
    py::module_ portable = module.def_submodule(
        "portable",
        "sin, cos, tan, exp, log, pow, tanh and atan from +, -, *, / and sqrt alone: the same bits on "
        "every machine, as the C++ functions and the Python twin (python/portable_maths.py) give");
    portable.def("sin", py::vectorize(adamopt::portable::sin), py::arg("x"));
    portable.def("cos", py::vectorize(adamopt::portable::cos), py::arg("x"));
    portable.def("tan", py::vectorize(adamopt::portable::tan), py::arg("x"));
    portable.def("exp", py::vectorize(adamopt::portable::exp), py::arg("x"));
    portable.def("log", py::vectorize(adamopt::portable::log), py::arg("x"));
    portable.def("pow", py::vectorize(adamopt::portable::pow), py::arg("x"), py::arg("y"));
    portable.def("tanh", py::vectorize(adamopt::portable::tanh), py::arg("x"));
    portable.def("atan", py::vectorize(adamopt::portable::atan), py::arg("x"));
    module.def(
        "landscapes", [] { return catalogue("landscapes"); },
        "The landscapes: names, labels, boxes, minima.");
}
