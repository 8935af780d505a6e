// The classes in Python, with their C++ names: Problem (to subclass in
// Python), the five landscapes, ExpressionProblem and FormulaError, and
// Method, the loop the methods share, whose classes are the catalogue's rows
// (methodclasses.cpp). Each setter of a parameter checks its value as run()
// does (arguments.h) before the C++ setter, which keeps its own rule; a
// method made here prints through sys.stdout, and Solve polls for Ctrl-C
// (longrun.h).
//
// A problem is held behind a shared pointer that deletes it as what it is
// (Problem's destructor is protected); a method keeps its problem's Python
// object alive, as the C++ method requires of its problem. Solve(start)
// releases the GIL (Solve() keeps it: its start comes from the process's
// one rand()); a problem or observer written in Python takes it back only
// while its Python code runs, and an exception raised there ends the run and
// reaches the caller as itself (the method stays usable, its stop reason
// "not run").
#include "classes.h"
#include "problemhandle.h"

#include "arguments.h"
#include "handles.h"
#include "longrun.h"
#include "methodclasses.h"

#include <adamopt/bealeproblem.h>
#include <adamopt/ellipticproblem.h>
#include <adamopt/expressionproblem.h>
#include <adamopt/himmelblauproblem.h>
#include <adamopt/rastriginproblem.h>
#include <adamopt/rosenbrockproblem.h>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

using adamopt::Method;
using adamopt::Problem;
namespace python = adamopt::python;
using python::array;
using python::mathsNamed;
using python::ProblemHandle;

// A problem as its own final type, destroyed as what it is.
template <class P>
struct Owned final : P {
    using P::P;
};

// One Python class per landscape: a handle type of its own.
template <class P>
struct Landscape final : ProblemHandle {
    P& get() const { return static_cast<P&>(*problem); }
};

// A problem whose funmin and gradient are a Python subclass's methods.
class PythonProblem final : public Problem {
public:
    PythonProblem(int n, const ProblemHandle* handle) : Problem(n), owner(handle) {}

    double funmin(std::vector<double>& x) override
    {
        const py::gil_scoped_acquire python;
        const py::object value = call("funmin", x);
        if (PyFloat_CheckExact(value.ptr()) != 0) {
            return PyFloat_AS_DOUBLE(value.ptr());
        }
        return python::realNumber(value, named("funmin"), "returns");
    }

    std::vector<double> gradient(std::vector<double>& x) override
    {
        const py::gil_scoped_acquire python;
        return python::realNumbers(call("gradient", x), named("gradient"),
                                   static_cast<std::size_t>(getDimension()), "returns");
    }

private:
    py::object call(const char* name, const std::vector<double>& x) const
    {
        const py::function override = py::get_override(owner, name);
        if (!override) {
            throw py::type_error(std::string("a Problem subclass defines ") + name + "(x)");
        }
        return override(py::cast(x));
    }

    // "Sphere.gradient(x)", for a TypeError's words.
    std::string named(const char* name) const
    {
        const py::object self = py::cast(owner, py::return_value_policy::reference);
        return py::type::handle_of(self).attr("__qualname__").cast<std::string>() + "." + name + "(x)";
    }

    const ProblemHandle* owner;
};

template <class P, class... Args>
std::unique_ptr<Landscape<P>> madeLandscape(Args&&... args)
{
    auto handle = std::make_unique<Landscape<P>>();
    handle->problem = std::make_shared<Owned<P>>(std::forward<Args>(args)...);
    return handle;
}

void bindProblems(py::module_& module)
{
    py::class_<ProblemHandle>(
        module, "Problem",
        "An objective over a box. Subclass it: call Problem.__init__(self, dimension), set "
        "the box with setLeftMargin and setRightMargin, and define funmin(x) and "
        "gradient(x), x a list of floats.")
        .def(py::init([](int n) {
                 auto handle = std::make_unique<ProblemHandle>();
                 handle->problem = std::make_shared<PythonProblem>(n, handle.get());
                 return handle;
             }),
             py::arg("dimension"))
        .def("__repr__",
             [](const py::object& self) {
                 return python::problemRepr(self, *self.cast<const ProblemHandle&>().problem, "");
             })
        .def("getDimension", [](const ProblemHandle& h) { return h.problem->getDimension(); })
        .def(
            "setLeftMargin",
            [](ProblemHandle& h, const py::handle& b) {
                std::vector<double> bounds = python::realNumbers(b, "setLeftMargin(): bounds", 0);
                h.problem->setLeftMargin(bounds);
            },
            py::arg("bounds"))
        .def(
            "setRightMargin",
            [](ProblemHandle& h, const py::handle& b) {
                std::vector<double> bounds = python::realNumbers(b, "setRightMargin(): bounds", 0);
                h.problem->setRightMargin(bounds);
            },
            py::arg("bounds"))
        .def("getLeftMargin", [](const ProblemHandle& h) { return array(h.problem->getLeftMargin()); })
        .def("getRightMargin", [](const ProblemHandle& h) { return array(h.problem->getRightMargin()); })
        .def("getSample", [](ProblemHandle& h) { return array(h.problem->getSample()); })
        .def(
            "grms", [](ProblemHandle& h, std::vector<double> x) { return h.problem->grms(x); }, py::arg("x"))
        .def(
            "funmin", [](ProblemHandle& h, std::vector<double> x) { return h.problem->funmin(x); },
            py::arg("x"))
        .def(
            "gradient", [](ProblemHandle& h, std::vector<double> x) { return array(h.problem->gradient(x)); },
            py::arg("x"));

    using adamopt::RastriginProblem;
    py::class_<Landscape<RastriginProblem>, ProblemHandle>(
        module, "RastriginProblem",
        "f(x, y) = x² + y² − cos 18x − cos 18y on [−1, 1]², the program's landscape.")
        .def(py::init(
                 [](const std::string& maths) { return madeLandscape<RastriginProblem>(mathsNamed(maths)); }),
             py::arg("maths") = "system");
    py::class_<Landscape<adamopt::EllipticProblem>, ProblemHandle>(
        module, "EllipticProblem", "f(x, y) = 0.1 x² + 2 y², a narrow valley.")
        .def(py::init([] { return madeLandscape<adamopt::EllipticProblem>(); }));
    py::class_<Landscape<adamopt::RosenbrockProblem>, ProblemHandle>(module, "RosenbrockProblem",
                                                                     "f(x, y) = (1 − x)² + 100 (y − x²)².")
        .def(py::init([] { return madeLandscape<adamopt::RosenbrockProblem>(); }));
    py::class_<Landscape<adamopt::HimmelblauProblem>, ProblemHandle>(
        module, "HimmelblauProblem", "f(x, y) = (x² + y − 11)² + (x + y² − 7)², four minima.")
        .def(py::init([] { return madeLandscape<adamopt::HimmelblauProblem>(); }));
    py::class_<Landscape<adamopt::BealeProblem>, ProblemHandle>(module, "BealeProblem", "Beale's function.")
        .def(py::init([] { return madeLandscape<adamopt::BealeProblem>(); }));

    using adamopt::ExpressionProblem;
    py::class_<Landscape<ExpressionProblem>, ProblemHandle>(
        module, "ExpressionProblem",
        "f(x, y) typed as a formula, its gradient derived exactly, on [left, right] (default [-1, 1]²).")
        .def(py::init([](const std::string& formula, const py::object& left, const py::object& right) {
                 if (left.is_none() != right.is_none()) {
                     throw py::value_error("left and right go together");
                 }
                 if (left.is_none()) {
                     return madeLandscape<ExpressionProblem>(formula);
                 }
                 return madeLandscape<ExpressionProblem>(
                     formula, python::realNumbers(left, "ExpressionProblem(): left", 0),
                     python::realNumbers(right, "ExpressionProblem(): right", 0));
             }),
             py::arg("formula"), py::arg("left") = py::none(), py::arg("right") = py::none())
        .def("__repr__",
             [](const py::object& self) {
                 const auto& h = self.cast<const Landscape<ExpressionProblem>&>();
                 return python::problemRepr(self, h.get(), h.get().getFormula());
             })
        .def("getFormula", [](const Landscape<ExpressionProblem>& h) { return h.get().getFormula(); })
        .def(
            "getGradientFormula",
            [](const Landscape<ExpressionProblem>& h, int i) { return h.get().getGradientFormula(i); },
            py::arg("i"));

    // FormulaError is a ValueError with the offset where reading stopped.
    static py::exception<adamopt::FormulaError> formulaError(module, "FormulaError", PyExc_ValueError);
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) {
                std::rethrow_exception(thrown);
            }
        } catch (const adamopt::FormulaError& e) {
            py::object error = py::reinterpret_borrow<py::object>(formulaError.ptr())(e.what());
            error.attr("position") = e.getPosition();
            PyErr_SetObject(formulaError.ptr(), error.ptr());
        }
    });
}

void bindMethods(py::module_& module)
{
    py::class_<Method> method(module, "Method",
                              "The loop every method shares: Solve, the tolerance, the limit, the observer.");
    method
        .def(
            "setTolerance",
            [](Method& m, const py::handle& value) {
                const double r = python::realNumber(value, "setTolerance(): r");
                m.setTolerance(r);
                if (!(m.getTolerance() == r)) {
                    throw py::value_error(python::ignoredWords("--tolerance", r, m.getTolerance()));
                }
            },
            py::arg("r"))
        .def("__repr__",
             [](const py::object& self) { return python::methodRepr(self, self.cast<const Method&>()); })
        .def("getTolerance", &Method::getTolerance)
        .def(
            "setIterationLimit",
            [](Method& m, long n) {
                python::checkLimit(n);
                m.setIterationLimit(static_cast<int>(n));
            },
            py::arg("n"))
        .def("getIterationLimit", &Method::getIterationLimit)
        .def(
            "setNoise",
            [](Method& m, const py::handle& v) { m.setNoise(python::realNumber(v, "setNoise(): sigma")); },
            py::arg("sigma"))
        .def("setSeed", &Method::setSeed, py::arg("seed"))
        .def("getNoise", &Method::getNoise)
        .def("getSeed", &Method::getSeed)
        .def("getBest", [](const Method& m) { return array(m.getBest()); })
        .def("getBestValue", &Method::getBestValue)
        .def("getIterations", &Method::getIterations)
        .def("getStopReason",
             [](const Method& m) { return std::string(adamopt::toString(m.getStopReason())); })
        .def("getGradient", [](const Method& m) { return array(m.getGradient()); })
        .def("getStep", [](const Method& m) { return array(m.getStep()); });
    python::bindSolve(method);

    python::bindMethodClasses(module, method);
}

} // namespace

void bindClasses(py::module_& module)
{
    bindProblems(module);
    bindMethods(module);
}
