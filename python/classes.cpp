// The classes in Python, with their C++ names: Problem (to subclass in
// Python), the five landscapes, ExpressionProblem and FormulaError, and the
// methods on their shared Method (NAdam, Adadelta, Rprop and ASGD in
// latermethods.cpp). Each setter of a parameter checks its value as run()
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

#include <adamopt/adagradmethod.h>
#include <adamopt/adamaxmethod.h>
#include <adamopt/adammethod.h>
#include <adamopt/adamwmethod.h>
#include <adamopt/bealeproblem.h>
#include <adamopt/ellipticproblem.h>
#include <adamopt/expressionproblem.h>
#include <adamopt/gradientdescentmethod.h>
#include <adamopt/himmelblauproblem.h>
#include <adamopt/momentummethod.h>
#include <adamopt/radammethod.h>
#include <adamopt/rastriginproblem.h>
#include <adamopt/rmspropmethod.h>
#include <adamopt/rosenbrockproblem.h>
#include <adamopt/torchadammethod.h>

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
using adamopt::python::checkedFlag;
using adamopt::python::checkedSetter;
namespace python = adamopt::python;
using python::array;
using python::made;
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
    PythonProblem(int n, const ProblemHandle* owner) : Problem(n), owner(owner) {}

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

    using adamopt::AdamMethod;
    py::class_<AdamMethod, Method>(module, "AdamMethod", "Adam, as the program runs it.")
        .def(py::init([](ProblemHandle& p, const std::string& maths) {
                 return made<AdamMethod>(p.problem.get(), mathsNamed(maths));
             }),
             py::arg("problem"), py::arg("maths") = "system", py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &AdamMethod::setAlpha, &AdamMethod::getAlpha), py::arg("a"))
        .def("setBeta1", checkedSetter("--beta1", &AdamMethod::setBeta1, &AdamMethod::getBeta1), py::arg("b"))
        .def("setBeta2", checkedSetter("--beta2", &AdamMethod::setBeta2, &AdamMethod::getBeta2), py::arg("b"))
        .def("setEpsilon", checkedSetter("--epsilon", &AdamMethod::setEpsilon, &AdamMethod::getEpsilon),
             py::arg("e"))
        .def("getAlpha", &AdamMethod::getAlpha)
        .def("getBeta1", &AdamMethod::getBeta1)
        .def("getBeta2", &AdamMethod::getBeta2)
        .def("getEpsilon", &AdamMethod::getEpsilon)
        .def("getFirstMoment", [](const AdamMethod& m) { return array(m.getFirstMoment()); })
        .def("getSecondMoment", [](const AdamMethod& m) { return array(m.getSecondMoment()); })
        .def("getCorrectedFirstMoment",
             [](const AdamMethod& m) { return array(m.getCorrectedFirstMoment()); })
        .def("getCorrectedSecondMoment",
             [](const AdamMethod& m) { return array(m.getCorrectedSecondMoment()); })
        .def("setAmsgrad", checkedFlag("--amsgrad", &AdamMethod::setAmsgrad), py::arg("on"))
        .def("setWeightDecay",
             checkedSetter("--weight-decay", &AdamMethod::setWeightDecay, &AdamMethod::getWeightDecay),
             py::arg("weight_decay"))
        .def("getAmsgrad", &AdamMethod::getAmsgrad)
        .def("getWeightDecay", &AdamMethod::getWeightDecay)
        .def("getMaxSecondMoment", [](const AdamMethod& m) { return array(m.getMaxSecondMoment()); });

    using adamopt::GradientDescentMethod;
    py::class_<GradientDescentMethod, Method>(module, "GradientDescentMethod", "Gradient descent.")
        .def(py::init([](ProblemHandle& p) { return made<GradientDescentMethod>(p.problem.get()); }),
             py::arg("problem"), py::keep_alive<1, 2>())
        .def("setAlpha",
             checkedSetter("--alpha", &GradientDescentMethod::setAlpha, &GradientDescentMethod::getAlpha),
             py::arg("a"))
        .def("getAlpha", &GradientDescentMethod::getAlpha)
        .def("setWeightDecay",
             checkedSetter("--weight-decay", &GradientDescentMethod::setWeightDecay,
                           &GradientDescentMethod::getWeightDecay),
             py::arg("weight_decay"))
        .def("getWeightDecay", &GradientDescentMethod::getWeightDecay);

    using adamopt::MomentumMethod;
    py::class_<MomentumMethod, Method>(module, "MomentumMethod",
                                       "Momentum, or Nesterov's with setNesterov(True).")
        .def(py::init([](ProblemHandle& p) { return made<MomentumMethod>(p.problem.get()); }),
             py::arg("problem"), py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &MomentumMethod::setAlpha, &MomentumMethod::getAlpha),
             py::arg("a"))
        .def("setMomentum",
             checkedSetter("--momentum", &MomentumMethod::setMomentum, &MomentumMethod::getMomentum),
             py::arg("m"))
        .def("setNesterov", checkedFlag("--nesterov", &MomentumMethod::setNesterov), py::arg("on"))
        .def("getAlpha", &MomentumMethod::getAlpha)
        .def("getMomentum", &MomentumMethod::getMomentum)
        .def("getNesterov", &MomentumMethod::getNesterov)
        .def("getVelocity", [](const MomentumMethod& m) { return array(m.getVelocity()); })
        .def("setDampening",
             checkedSetter("--dampening", &MomentumMethod::setDampening, &MomentumMethod::getDampening),
             py::arg("dampening"))
        .def(
            "setWeightDecay",
            checkedSetter("--weight-decay", &MomentumMethod::setWeightDecay, &MomentumMethod::getWeightDecay),
            py::arg("weight_decay"))
        .def("getDampening", &MomentumMethod::getDampening)
        .def("getWeightDecay", &MomentumMethod::getWeightDecay);

    using adamopt::RMSPropMethod;
    py::class_<RMSPropMethod, Method>(module, "RMSPropMethod", "RMSProp.")
        .def(py::init([](ProblemHandle& p) { return made<RMSPropMethod>(p.problem.get()); }),
             py::arg("problem"), py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &RMSPropMethod::setAlpha, &RMSPropMethod::getAlpha),
             py::arg("a"))
        .def("setDecay", checkedSetter("--decay", &RMSPropMethod::setDecay, &RMSPropMethod::getDecay),
             py::arg("r"))
        .def("setEpsilon", checkedSetter("--epsilon", &RMSPropMethod::setEpsilon, &RMSPropMethod::getEpsilon),
             py::arg("e"))
        .def("getAlpha", &RMSPropMethod::getAlpha)
        .def("getDecay", &RMSPropMethod::getDecay)
        .def("getEpsilon", &RMSPropMethod::getEpsilon)
        .def("getSquareAverage", [](const RMSPropMethod& m) { return array(m.getSquareAverage()); })
        .def("setCentered", checkedFlag("--centered", &RMSPropMethod::setCentered), py::arg("on"))
        .def("setMomentum",
             checkedSetter("--momentum", &RMSPropMethod::setMomentum, &RMSPropMethod::getMomentum),
             py::arg("momentum"))
        .def("setWeightDecay",
             checkedSetter("--weight-decay", &RMSPropMethod::setWeightDecay, &RMSPropMethod::getWeightDecay),
             py::arg("weight_decay"))
        .def("getCentered", &RMSPropMethod::getCentered)
        .def("getMomentum", &RMSPropMethod::getMomentum)
        .def("getWeightDecay", &RMSPropMethod::getWeightDecay)
        .def("getGradientAverage", [](const RMSPropMethod& m) { return array(m.getGradientAverage()); })
        .def("getBuffer", [](const RMSPropMethod& m) { return array(m.getBuffer()); });

    using adamopt::AdaGradMethod;
    py::class_<AdaGradMethod, Method>(module, "AdaGradMethod", "AdaGrad.")
        .def(py::init([](ProblemHandle& p) { return made<AdaGradMethod>(p.problem.get()); }),
             py::arg("problem"), py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &AdaGradMethod::setAlpha, &AdaGradMethod::getAlpha),
             py::arg("a"))
        .def("setEpsilon", checkedSetter("--epsilon", &AdaGradMethod::setEpsilon, &AdaGradMethod::getEpsilon),
             py::arg("e"))
        .def("getAlpha", &AdaGradMethod::getAlpha)
        .def("getEpsilon", &AdaGradMethod::getEpsilon)
        .def("getSquareSum", [](const AdaGradMethod& m) { return array(m.getSquareSum()); })
        .def("setLearningRateDecay",
             checkedSetter("--lr-decay", &AdaGradMethod::setLearningRateDecay,
                           &AdaGradMethod::getLearningRateDecay),
             py::arg("lr_decay"))
        .def("setInitialAccumulator",
             checkedSetter("--initial-accumulator", &AdaGradMethod::setInitialAccumulator,
                           &AdaGradMethod::getInitialAccumulator),
             py::arg("initial_accumulator"))
        .def("setWeightDecay",
             checkedSetter("--weight-decay", &AdaGradMethod::setWeightDecay, &AdaGradMethod::getWeightDecay),
             py::arg("weight_decay"))
        .def("getLearningRateDecay", &AdaGradMethod::getLearningRateDecay)
        .def("getInitialAccumulator", &AdaGradMethod::getInitialAccumulator)
        .def("getWeightDecay", &AdaGradMethod::getWeightDecay);

    using adamopt::AdamWMethod;
    py::class_<AdamWMethod, Method>(module, "AdamWMethod", "AdamW, as torch.optim.AdamW computes it.")
        .def(py::init([](ProblemHandle& p, const std::string& maths) {
                 return made<AdamWMethod>(p.problem.get(), mathsNamed(maths));
             }),
             py::arg("problem"), py::arg("maths") = "system", py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &AdamWMethod::setAlpha, &AdamWMethod::getAlpha),
             py::arg("a"))
        .def("setBeta1", checkedSetter("--beta1", &AdamWMethod::setBeta1, &AdamWMethod::getBeta1),
             py::arg("b"))
        .def("setBeta2", checkedSetter("--beta2", &AdamWMethod::setBeta2, &AdamWMethod::getBeta2),
             py::arg("b"))
        .def("setEpsilon", checkedSetter("--epsilon", &AdamWMethod::setEpsilon, &AdamWMethod::getEpsilon),
             py::arg("e"))
        .def("setWeightDecay",
             checkedSetter("--weight-decay", &AdamWMethod::setWeightDecay, &AdamWMethod::getWeightDecay),
             py::arg("weight_decay"))
        .def("setAmsgrad", checkedFlag("--amsgrad", &AdamWMethod::setAmsgrad), py::arg("on"))
        .def("getAlpha", &AdamWMethod::getAlpha)
        .def("getBeta1", &AdamWMethod::getBeta1)
        .def("getBeta2", &AdamWMethod::getBeta2)
        .def("getEpsilon", &AdamWMethod::getEpsilon)
        .def("getWeightDecay", &AdamWMethod::getWeightDecay)
        .def("getAmsgrad", &AdamWMethod::getAmsgrad)
        .def("getFirstMoment", [](const AdamWMethod& m) { return array(m.getFirstMoment()); })
        .def("getSecondMoment", [](const AdamWMethod& m) { return array(m.getSecondMoment()); })
        .def("getMaxSecondMoment", [](const AdamWMethod& m) { return array(m.getMaxSecondMoment()); });

    using adamopt::TorchAdamMethod;
    py::class_<TorchAdamMethod, AdamWMethod>(
        module, "TorchAdamMethod",
        "Adam as torch.optim.Adam computes it: AdamW's kernel, its weight "
        "decay torch Adam's L2 weight_decay (0 by default).")
        .def(py::init([](ProblemHandle& p, const std::string& maths) {
                 return made<TorchAdamMethod>(p.problem.get(), mathsNamed(maths));
             }),
             py::arg("problem"), py::arg("maths") = "system", py::keep_alive<1, 2>());

    using adamopt::AdamaxMethod;
    py::class_<AdamaxMethod, Method>(module, "AdamaxMethod", "Adamax, as torch.optim.Adamax computes it.")
        .def(py::init([](ProblemHandle& p, const std::string& maths) {
                 return made<AdamaxMethod>(p.problem.get(), mathsNamed(maths));
             }),
             py::arg("problem"), py::arg("maths") = "system", py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &AdamaxMethod::setAlpha, &AdamaxMethod::getAlpha),
             py::arg("a"))
        .def("setBeta1", checkedSetter("--beta1", &AdamaxMethod::setBeta1, &AdamaxMethod::getBeta1),
             py::arg("b"))
        .def("setBeta2", checkedSetter("--beta2", &AdamaxMethod::setBeta2, &AdamaxMethod::getBeta2),
             py::arg("b"))
        .def("setEpsilon", checkedSetter("--epsilon", &AdamaxMethod::setEpsilon, &AdamaxMethod::getEpsilon),
             py::arg("e"))
        .def("setWeightDecay",
             checkedSetter("--weight-decay", &AdamaxMethod::setWeightDecay, &AdamaxMethod::getWeightDecay),
             py::arg("weight_decay"))
        .def("getAlpha", &AdamaxMethod::getAlpha)
        .def("getBeta1", &AdamaxMethod::getBeta1)
        .def("getBeta2", &AdamaxMethod::getBeta2)
        .def("getEpsilon", &AdamaxMethod::getEpsilon)
        .def("getWeightDecay", &AdamaxMethod::getWeightDecay)
        .def("getFirstMoment", [](const AdamaxMethod& m) { return array(m.getFirstMoment()); })
        .def("getInfinityNorm", [](const AdamaxMethod& m) { return array(m.getInfinityNorm()); });

    using adamopt::RAdamMethod;
    py::class_<RAdamMethod, Method>(module, "RAdamMethod", "RAdam, as torch.optim.RAdam computes it.")
        .def(py::init([](ProblemHandle& p, const std::string& maths) {
                 return made<RAdamMethod>(p.problem.get(), mathsNamed(maths));
             }),
             py::arg("problem"), py::arg("maths") = "system", py::keep_alive<1, 2>())
        .def("setAlpha", checkedSetter("--alpha", &RAdamMethod::setAlpha, &RAdamMethod::getAlpha),
             py::arg("a"))
        .def("setBeta1", checkedSetter("--beta1", &RAdamMethod::setBeta1, &RAdamMethod::getBeta1),
             py::arg("b"))
        .def("setBeta2", checkedSetter("--beta2", &RAdamMethod::setBeta2, &RAdamMethod::getBeta2),
             py::arg("b"))
        .def("setEpsilon", checkedSetter("--epsilon", &RAdamMethod::setEpsilon, &RAdamMethod::getEpsilon),
             py::arg("e"))
        .def("setWeightDecay",
             checkedSetter("--weight-decay", &RAdamMethod::setWeightDecay, &RAdamMethod::getWeightDecay),
             py::arg("weight_decay"))
        .def("getAlpha", &RAdamMethod::getAlpha)
        .def("getBeta1", &RAdamMethod::getBeta1)
        .def("getBeta2", &RAdamMethod::getBeta2)
        .def("getEpsilon", &RAdamMethod::getEpsilon)
        .def("getWeightDecay", &RAdamMethod::getWeightDecay)
        .def("getFirstMoment", [](const RAdamMethod& m) { return array(m.getFirstMoment()); })
        .def("getSecondMoment", [](const RAdamMethod& m) { return array(m.getSecondMoment()); })
        .def("getCorrectedFirstMoment",
             [](const RAdamMethod& m) { return array(m.getCorrectedFirstMoment()); })
        .def("getRectification", [](const RAdamMethod& m) { return array(m.getRectification()); });
    python::bindLaterMethods(module);
}

} // namespace

void bindClasses(py::module_& module)
{
    bindProblems(module);
    bindMethods(module);
}
