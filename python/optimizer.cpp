// adamopt._adamopt._Stepper: one parameter group of adamopt.optimizer
// (python/adamopt/_optimizer.py), a method of the catalogue built from run()'s
// keywords by run()'s own machinery (arguments.h) and stepped from outside
// with Method::begin and iterate. Its problem has the group's dimension and
// is never asked for anything: the gradients are the caller's.
//
//   _Stepper(method, start, *, maths="system", schedule=None, noise=0.0,
//            seed=0, **parameters)   start: a 1-D float64 array
//   step(point, gradient, value=None) -> the new point: point is where the
//       caller's array is now (taken as the run's point if the caller moved
//       it), both 1-D float64 arrays of the group's size; value the
//       objective there, which a plateau schedule steps on. The array holds
//       the point where the method takes its gradient
//       (Method::gradientPoint(): the point, or Schedule-Free's y, as
//       torch's parameter holds y in train mode), so that the caller's
//       gradient is taken there; a method whose gradient point is its own
//       cannot have it moved from outside (ValueError). A method that
//       evaluates the objective itself (L-BFGS, its row's evaluates) is
//       refused when the stepper is made (ValueError).
//   iteration, step_size, point, needs_value (the next step reads value)
//   state() -> {name: float or int or array}; load(state)
#include "optimizer.h"

#include "arguments.h"

#include <app/catalogue.h>
#include <app/options.h>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

using adamopt::Method;
using Vector = std::vector<double>;
using Flat = py::array_t<double, py::array::c_style | py::array::forcecast>;

// What Unasked throws: a method that asked the problem itself.
struct Asked : std::logic_error {
    using std::logic_error::logic_error;
};

// A problem of the group's dimension for the method to be built on; the
// stepping never asks it for anything.
class Unasked final : public adamopt::Problem {
public:
    explicit Unasked(int n) : Problem(n) {}
    double funmin(Vector& /*x*/) override { throw Asked("an optimizer's problem has no objective"); }
    Vector gradient(Vector& /*x*/) override { throw Asked("an optimizer's problem has no gradient"); }
};

Vector vectorOf(const Flat& values)
{
    if (values.ndim() != 1) {
        throw py::value_error("takes a 1-D array");
    }
    return {values.data(), values.data() + values.size()};
}

py::array_t<double> arrayOf(const Vector& values)
{
    return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// Method's words for a refused state or start, without the C++ name.
std::string withoutCaller(const std::string& what)
{
    const std::size_t colon = what.find(": ");
    return what.rfind("Method::", 0) == 0 && colon != std::string::npos ? what.substr(colon + 2) : what;
}

class Stepper {
public:
    Stepper(const std::string& method, const Flat& start, const std::string& maths,
            const py::object& schedule, double noise, const py::int_& seed, const py::kwargs& parameters)
    {
        const Vector from = vectorOf(start);
        if (from.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            throw py::value_error("the point has more coordinates than a method takes");
        }
        const adamopt::python::RunArguments arguments = adamopt::python::runArguments(
            "optimizer()", method, py::none(), py::none(), py::none(), py::none(), maths,
            adamopt::app::defaultTolerance(), adamopt::app::defaultLimit, schedule, noise, seed, parameters);
        adamopt::python::checked(arguments);
        solver = adamopt::python::built(arguments, std::make_shared<Unasked>(static_cast<int>(from.size())));
        if (solver.row != nullptr && solver.row->evaluates) {
            throw py::value_error(
                std::string(solver.row->name) +
                " evaluates the objective itself (its inner "
                "iterations and line search), which an optimizer stepped with gradients alone "
                "cannot give it: run it with adamopt.run on a problem");
        }
        solver.method->setObserver(nullptr);
        try {
            solver.method->begin(from);
        } catch (const std::invalid_argument& e) {
            throw py::value_error("the point: " + withoutCaller(e.what()));
        }
    }

    py::array_t<double> step(const Flat& point, const Flat& gradient, const py::object& value)
    {
        Method& m = *solver.method;
        const Vector at = vectorOf(point);
        const Vector g = vectorOf(gradient);
        if (g.size() != m.point().size() || at.size() != m.point().size()) {
            throw py::value_error("the gradient has " + std::to_string(g.size()) + " numbers, the point " +
                                  std::to_string(m.point().size()));
        }
        const bool own = &m.gradientPoint() != &m.point();
        if (!at.empty() &&
            std::memcmp(at.data(), m.gradientPoint().data(), at.size() * sizeof(double)) != 0) {
            if (own) {
                throw py::value_error(
                    "the point was moved between steps: this method takes its gradient at a "
                    "point of its own, which cannot be moved from outside");
            }
            // The caller moved the point (a projection, say): the run goes on
            // from there, the rest of its state as it was.
            std::vector<Method::StateEntry> state = m.getState();
            for (Method::StateEntry& entry : state) {
                if (entry.name == "point") {
                    entry.values = at;
                }
            }
            m.setState(state);
        }
        try {
            if (value.is_none()) {
                m.iterate(g);
            } else {
                m.iterate(g, value.cast<double>());
            }
        } catch (const Asked&) {
            throw py::value_error("this method asked the problem, which an optimizer's has not: run it with "
                                  "adamopt.run on a problem");
        }
        return arrayOf(m.gradientPoint());
    }

    int iteration() const { return solver.method->getIterations(); }
    // Whether the next step reads the objective (a plateau after the first).
    bool needsValue() const
    {
        return solver.method->getIterations() >= 1 && solver.method->getSchedule().readsValue();
    }
    double stepSize() const { return solver.method->getStepSize(); }
    py::array_t<double> point() const { return arrayOf(solver.method->gradientPoint()); }

    py::dict state() const
    {
        py::dict out;
        for (const Method::StateEntry& entry : solver.method->getState()) {
            if (entry.name == "iteration") {
                out[py::str(entry.name)] = py::int_(static_cast<long>(entry.values[0]));
            } else if (entry.scalar) {
                out[py::str(entry.name)] = py::float_(entry.values[0]);
            } else {
                out[py::str(entry.name)] = arrayOf(entry.values);
            }
        }
        return out;
    }

    void load(const py::dict& state)
    {
        const py::module_ numpy = py::module_::import("numpy");
        std::vector<Method::StateEntry> entries;
        for (const auto& [key, value] : state) {
            if (!py::isinstance<py::str>(key)) {
                throw py::type_error("the state's names are strings, not " +
                                     py::repr(key).cast<std::string>());
            }
            Method::StateEntry entry;
            entry.name = key.cast<std::string>();
            // Numbers only: numpy would read None as NaN and True as 1.
            const py::object read = numpy.attr("asarray")(value);
            const std::string kind = read.attr("dtype").attr("kind").cast<std::string>();
            const bool numbers = kind == "f" || kind == "i" || kind == "u";
            const Flat values = numbers ? Flat::ensure(read) : Flat();
            if (!numbers || !values || values.ndim() > 1) {
                throw py::type_error("the state's " + entry.name +
                                     " takes a number or a 1-D array of numbers, not " +
                                     py::repr(value).cast<std::string>());
            }
            entry.scalar = values.ndim() == 0;
            entry.values.assign(values.data(), values.data() + values.size());
            entries.push_back(entry);
        }
        try {
            solver.method->setState(entries);
        } catch (const std::invalid_argument& e) {
            throw py::value_error("the state's " + withoutCaller(e.what()));
        }
    }

private:
    adamopt::app::Solver solver;
};

} // namespace

void bindOptimizer(py::module_& module)
{
    py::class_<Stepper>(
        module, "_Stepper",
        "One parameter group of an adamopt.optimizer: a method stepped with the caller's gradients.")
        .def(py::init<const std::string&, const Flat&, const std::string&, const py::object&, double,
                      const py::int_&, const py::kwargs&>(),
             py::arg("method"), py::arg("start"), py::kw_only(), py::arg("maths") = "system",
             py::arg("schedule") = py::none(), py::arg("noise") = 0.0, py::arg("seed") = 0)
        .def("step", &Stepper::step, py::arg("point"), py::arg("gradient"), py::arg("value") = py::none())
        .def_property_readonly("iteration", &Stepper::iteration)
        .def_property_readonly("needs_value", &Stepper::needsValue)
        .def_property_readonly("step_size", &Stepper::stepSize)
        .def_property_readonly("point", &Stepper::point)
        .def("state", &Stepper::state)
        .def("load", &Stepper::load, py::arg("state"));
}
