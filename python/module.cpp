// The Python module adamopt: explore's runs, as explore makes them, with
// each run handed back as numpy arrays.
//
//   run(method="adam", problem="rastrigin", *, function=None, box=None,
//       start=None, maths="system", tolerance=0.001, limit=100000,
//       **parameters) -> Run
//   (problem a landscape's name, or one of any dimension: userproblem.h)
//   methods(), landscapes(): the catalogue's rows as dicts
//   portable.sin(x), ... portable.pow(x, y): the portable maths
//   the classes, with their C++ names (classes.cpp)
//
// run() builds explore's own options from its arguments (every number as a
// C hex float, so each reaches the method bit for bit) and runs them through
// the same parser, catalogue and recorder as explore: Run.lines is explore's
// standard output byte for byte, Run.trace holds explore --trace's columns.
// Misuse raises rather than warns: an option explore does not know, or a
// parameter the method does not use, raises TypeError; a value explore
// refuses or would ignore (one that is not positive) raises ValueError, with
// explore's words. The run holds no Python object, so it releases the GIL:
// two threads run two runs on two cores.
#include "arguments.h"
#include "atlas.h"
#include "classes.h"
#include "userproblem.h"
#include "optimizer.h"

#include <adamopt/portablemaths.h>
#include <app/options.h>
#include <app/recording.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;
using adamopt::app::Options;
using adamopt::python::RunArguments;

namespace {

// The run's outcome, as Python sees it.
struct Run {
    std::string lines;
    py::dict trace;
    int iterations = 0;
    std::string stopReason;
    std::vector<double> point;
    double value = 0.0;
    // What ran, by name, and its box: what a view of the run draws the landscape from.
    std::string method;
    // The landscape's name, the Problem object given, or None for a typed
    // function or a pair of callables.
    py::object problem = py::none();
    std::optional<std::string> function; // the typed function; None for a landscape
    std::string maths;
    std::vector<double> box; // lo0, hi0, lo1, hi1, ...: as run()'s box=
};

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

Run run(const std::string& method, const py::object& problem, const py::object& function,
        const py::object& box, const py::object& start, const std::string& maths, double tolerance,
        long limit, const py::object& schedule, double noise, const py::int_& seed,
        const py::kwargs& parameters)
{
    // A problem object or callables (userproblem.h) replace the landscape, in
    // their own dimension.
    const auto user = adamopt::python::userProblem(problem, function, box, start);
    const RunArguments arguments = adamopt::python::runArguments(
        "run()", method, adamopt::python::optionsProblem(problem, user), function, user ? py::none() : box,
        user ? py::none() : start, maths, tolerance, limit, schedule, noise, seed, parameters);
    const Options options = adamopt::python::parsed("adamopt.run", arguments);
    adamopt::app::Solver solver = adamopt::python::built(options, arguments, user ? user->problem : nullptr);
    const std::vector<double> from =
        user && !user->start.empty() ? user->start : options.start(*solver.problem);
    const auto n = static_cast<std::size_t>(solver.problem->getDimension());

    Run out;
    Captured lines;
    std::vector<std::vector<double>> columns;
    {
        const py::gil_scoped_release free;
        const adamopt::Method::Observer print = solver.row->printingTo(lines.file());
        solver.method->setObserver([&](int iteration, double value, const std::vector<double>& point) {
            std::vector<double> row{static_cast<double>(iteration), value};
            row.insert(row.end(), point.begin(), point.begin() + static_cast<std::ptrdiff_t>(n));
            const std::vector<double> state = adamopt::app::stateValues(solver, false, n);
            row.insert(row.end(), state.begin(), state.end());
            columns.resize(row.size());
            for (std::size_t k = 0; k < row.size(); k++) {
                columns[k].push_back(row[k]);
            }
            return print(iteration, value, point);
        });
        solver.method->Solve(from);
    }
    out.lines = lines.text();
    const std::string header = adamopt::app::traceHeader(solver, n);
    std::size_t k = 0;
    for (std::size_t at = 0; at <= header.size(); k++) {
        const std::size_t end = std::min(header.find(' ', at), header.size());
        const std::vector<double> empty;
        const std::vector<double>& column = k < columns.size() ? columns[k] : empty;
        out.trace[py::str(header.substr(at, end - at))] = py::array_t<double>(column.size(), column.data());
        at = end + 1;
    }
    out.iterations = solver.method->getIterations();
    out.stopReason = adamopt::toString(solver.method->getStopReason());
    out.point = solver.method->getBest();
    out.value = solver.method->getBestValue();
    out.method = solver.row->name;
    if (user) {
        // A problem object is itself what the run solved; callables name none.
        out.problem = py::isinstance<py::tuple>(problem) ? py::none() : problem;
    } else if (solver.landscape != nullptr) {
        out.problem = py::str(solver.landscape->name);
    } else {
        out.function = options.function();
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
    return py::module_::import("json").attr("loads")(adamopt::app::catalogueJson())[part];
}

} // namespace

PYBIND11_MODULE(_adamopt, module)
{
    module.doc() = "adamopt's gradient methods and landscapes, run exactly as explore runs them";
    bindClasses(module);
    bindAtlas(module);
    adamopt::python::bindUserProblems(module);
    bindOptimizer(module);

    py::class_<Run>(module, "Run", "One run: its progress lines, its trace and where it stopped.")
        .def_readonly("lines", &Run::lines, "The progress lines, byte for byte explore's standard output.")
        .def_readonly("trace", &Run::trace, "explore --trace's columns, each a float64 array.")
        .def_readonly("iterations", &Run::iterations, "How many iterations the run took.")
        .def_readonly("stop_reason", &Run::stopReason, "Why it stopped, in explore's words.")
        .def_property_readonly(
            "point", [](const Run& r) { return py::array_t<double>(r.point.size(), r.point.data()); },
            "The point where it stopped.")
        .def_readonly("value", &Run::value, "f at that point.")
        .def_readonly("method", &Run::method, "The method's name.")
        .def_readonly("problem", &Run::problem,
                      "The landscape's name, the Problem object run() was given, or None for a typed function "
                      "or a pair of callables.")
        .def_readonly("function", &Run::function, "The typed function; None for a landscape.")
        .def_readonly("maths", &Run::maths, "The maths library: \"system\" or \"portable\".")
        .def_property_readonly(
            "box", [](const Run& r) { return py::tuple(py::cast(r.box)); },
            "The box, lo and hi of each coordinate in turn: (xmin, xmax, ymin, ymax), as run()'s box=.")
        .def("__repr__", [](const Run& r) {
            return "<adamopt.Run: " + std::to_string(r.iterations) + " iterations, " + r.stopReason + ">";
        });

    module.def("run", &run, py::arg("method") = "adam", py::arg("problem") = "rastrigin", py::kw_only(),
               py::arg("function") = py::none(), py::arg("box") = py::none(), py::arg("start") = py::none(),
               py::arg("maths") = "system", py::arg("tolerance") = adamopt::app::defaultTolerance(),
               py::arg("limit") = adamopt::app::defaultLimit, py::arg("schedule") = py::none(),
               py::arg("noise") = 0.0, py::arg("seed") = 0,
               "Runs a method on a landscape (or a typed function) as explore does; the method's parameters "
               "are keyword arguments named as explore's options (alpha=, beta1=, nesterov=True).");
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
