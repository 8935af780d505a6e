// Problems of any dimension in run() and atlas(): a Problem object, or a
// pair of callables f(x) -> float and grad(x) -> array of n floats, x a
// fresh float64 array of n coordinates at each call, on a box given as 2n
// numbers (x0min, x0max, x1min, x1max, ...) or an (n, 2) array. What the
// callables return is checked at every call: a gradient of another shape,
// or anything that is not a number for f, raises (ValueError, TypeError)
// and ends the run, as an exception raised inside them does.
#include "userproblem.h"

#include "handles.h"
#include "problemhandle.h"

#include <adamopt/networkproblem.h>
#include <adamopt/quadraticproblem.h>
#include <adamopt/rastriginnproblem.h>
#include <adamopt/rosenbrocknproblem.h>
#include <app/catalogue.h>
#include <app/networkoptions.h>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstddef>
#include <utility>

namespace py = pybind11;

namespace adamopt::python {

namespace {

// A problem as its own final type, destroyed as what it is.
template <class P>
struct Owned final : P {
    using P::P;
};

// A landscape of any dimension: copied for each thread of an atlas.
template <class P>
struct LandscapeN final : ProblemHandle {
    const P& get() const { return static_cast<const P&>(*problem); }
    std::shared_ptr<Problem> copy() const override
    {
        return std::make_shared<Owned<P>>(static_cast<const Owned<P>&>(*problem));
    }
};

template <class P, class... Args>
std::unique_ptr<LandscapeN<P>> landscapeN(Args&&... args)
{
    auto handle = std::make_unique<LandscapeN<P>>();
    handle->problem = std::make_shared<Owned<P>>(std::forward<Args>(args)...);
    return handle;
}

std::string shapeOf(const py::array& a)
{
    std::string text = "(";
    for (py::ssize_t k = 0; k < a.ndim(); k++) {
        text += std::to_string(a.shape(k)) + (a.ndim() == 1 || k + 1 < a.ndim() ? "," : "");
        text += k + 1 < a.ndim() ? " " : "";
    }
    return text + ")";
}

std::string typeName(const py::handle& h)
{
    return py::type::handle_of(h).attr("__name__").cast<std::string>();
}

// A float64 array of the numbers in value; TypeError naming what if they
// are not numbers.
py::array_t<double> numbers(const py::handle& value, const std::string& what)
{
    try {
        return py::module_::import("numpy").attr("asarray")(value, py::arg("dtype") = "float64");
    } catch (const py::error_already_set&) {
        throw py::type_error(what + " takes numbers, not " + typeName(value));
    }
}

// The callables' objects, released under the GIL wherever the last copy of
// the problem goes.
std::shared_ptr<py::object> held(const py::object& o)
{
    return {new py::object(o), [](py::object* p) {
                const py::gil_scoped_acquire python;
                delete p;
            }};
}

// f and grad written in Python, on a box.
class CallableProblem final : public Problem {
public:
    CallableProblem(const py::object& objective, const py::object& gradientOf, const std::vector<double>& box)
        : Problem(static_cast<int>(box.size() / 2)), f(held(objective)), grad(held(gradientOf))
    {
        std::vector<double> left;
        std::vector<double> right;
        for (std::size_t i = 0; i + 1 < box.size(); i += 2) {
            left.push_back(box[i]);
            right.push_back(box[i + 1]);
        }
        setLeftMargin(left);
        setRightMargin(right);
    }

    double funmin(std::vector<double>& x) override
    {
        const py::gil_scoped_acquire python;
        const py::object value = (*f)(point(x));
        const bool array = py::isinstance<py::array>(value);
        if (value.is_none() || (array && py::array(value).ndim() != 0)) {
            throw py::type_error(
                "f(x) returned " +
                (array ? "an array of shape " + shapeOf(py::array(value)) : typeName(value)) +
                ", not a number");
        }
        PyObject* number = PyNumber_Check(value.ptr()) != 0 ? PyNumber_Float(value.ptr()) : nullptr;
        if (number == nullptr) {
            PyErr_Clear();
            throw py::type_error("f(x) returned " + typeName(value) + ", not a number");
        }
        return py::reinterpret_steal<py::float_>(number).cast<double>();
    }

    std::vector<double> gradient(std::vector<double>& x) override
    {
        const py::gil_scoped_acquire python;
        const py::object value = (*grad)(point(x));
        const auto n = static_cast<py::ssize_t>(getDimension());
        if (value.is_none()) {
            throw py::type_error("grad(x) returned None, not an array of " + std::to_string(n) + " numbers");
        }
        const py::array_t<double> g = numbers(value, "grad(x)'s value");
        if (g.ndim() != 1 || g.shape(0) != n) {
            throw py::value_error("grad(x) returned an array of shape " + shapeOf(g) + ", not (" +
                                  std::to_string(n) + ",)");
        }
        return {g.data(), g.data() + n};
    }

private:
    // A fresh copy of x, so that a callable that changes its argument
    // changes nothing of the run.
    static py::array_t<double> point(const std::vector<double>& x)
    {
        return py::array_t<double>(static_cast<py::ssize_t>(x.size()), x.data());
    }

    std::shared_ptr<py::object> f;
    std::shared_ptr<py::object> grad;
};

// box as 2n finite numbers, each minimum at most its maximum.
std::vector<double> boxOf(const py::object& box)
{
    const py::array_t<double> b = numbers(box, "box");
    const bool flat = b.ndim() == 1 && b.shape(0) >= 2 && b.shape(0) % 2 == 0;
    const bool pairs = b.ndim() == 2 && b.shape(0) >= 1 && b.shape(1) == 2;
    if (!flat && !pairs) {
        throw py::value_error("box takes 2n numbers (x0min, x0max, x1min, x1max, ...) or an (n, 2) array, "
                              "not an array of shape " +
                              shapeOf(b));
    }
    const std::vector<double> out(b.data(), b.data() + b.size());
    for (std::size_t i = 0; i < out.size(); i += 2) {
        if (!(std::isfinite(out[i]) && std::isfinite(out[i + 1]) && out[i] <= out[i + 1])) {
            throw py::value_error("box: coordinate " + std::to_string(i / 2) +
                                  " needs finite bounds, the minimum at most the maximum");
        }
    }
    return out;
}

std::vector<double> startOf(const py::object& start, std::size_t n)
{
    const py::array_t<double> s = numbers(start, "start");
    if (s.ndim() != 1 || static_cast<std::size_t>(s.shape(0)) != n) {
        throw py::value_error("start takes " + std::to_string(n) +
                              " numbers, one a coordinate, not an array of "
                              "shape " +
                              shapeOf(s));
    }
    std::vector<double> out(s.data(), s.data() + n);
    for (std::size_t i = 0; i < n; i++) {
        if (!std::isfinite(out[i])) {
            throw py::value_error("start takes finite numbers; coordinate " + std::to_string(i) + " is " +
                                  py::repr(py::float_(out[i])).cast<std::string>());
        }
    }
    return out;
}

// NetworkProblem (adamopt/networkproblem.h): its shape as keywords, and
// data of one's own (x, targets) or the generator's.
void bindNetwork(py::module_& module)
{
    using Network = LandscapeN<NetworkProblem>;
    const auto array = [](const std::vector<double>& v, py::ssize_t rows) {
        const auto n = static_cast<py::ssize_t>(v.size());
        return py::array_t<double>(
            rows > 0 ? std::vector<py::ssize_t>{rows, n / rows} : std::vector<py::ssize_t>{n}, v.data());
    };
    py::class_<Network, ProblemHandle>(
        module, "NetworkProblem",
        "The mean squared error of a fully connected network without biases on a data set, over its "
        "weights (layer0, layer1, ...: its coordinate groups): inputs to depth hidden layers of width "
        "units, tanh(√2 z), relu(√2 z) or z, each layer dividing by the root of its fan-in, and one "
        "output. The data set's points (x, targets) and the initial weights are standard normal numbers "
        "from adamopt's own generator with that seed, unless x (points × inputs) and targets are given. "
        "By default the network of Sohl-Dickstein (2024): 16 inputs, 16 tanh units, 272 points and "
        "272 weights.")
        .def(py::init([](int inputs, int width, int depth, int points, const std::string& activation,
                         std::uint64_t seed, const std::string& maths, const py::object& x,
                         const py::object& targets) {
                 NetworkShape shape{inputs, width, depth, points, activationNamed(activation), seed};
                 if (x.is_none() != targets.is_none()) {
                     throw py::value_error("NetworkProblem: x and targets go together");
                 }
                 if (x.is_none()) {
                     return landscapeN<NetworkProblem>(shape, mathsNamed(maths));
                 }
                 std::vector<double> read =
                     numbers(x, "NetworkProblem: x").attr("ravel")().cast<std::vector<double>>();
                 std::vector<double> t =
                     numbers(targets, "NetworkProblem: targets").attr("ravel")().cast<std::vector<double>>();
                 shape.points = static_cast<int>(t.size());
                 return landscapeN<NetworkProblem>(shape, std::move(read), std::move(t), mathsNamed(maths));
             }),
             py::kw_only(), py::arg("inputs") = 16, py::arg("width") = 16, py::arg("depth") = 1,
             py::arg("points") = 272, py::arg("activation") = "tanh", py::arg("seed") = 0,
             py::arg("maths") = "system", py::arg("x") = py::none(), py::arg("targets") = py::none())
        .def("getInputs",
             [array](const Network& h) { return array(h.get().getInputs(), h.get().getShape().points); })
        .def("getTargets", [array](const Network& h) { return array(h.get().getTargets(), 0); })
        .def("getInitialWeights", [array](const Network& h) { return array(h.get().getInitialWeights(), 0); })
        .def("getGroups", [](const Network& h) {
            py::list groups;
            for (const CoordinateGroup& g : h.get().getGroups()) {
                groups.append(py::make_tuple(g.name, g.first, g.count));
            }
            return groups;
        });
}

} // namespace

std::optional<UserProblem> userProblem(const py::object& problem, const py::object& function,
                                       const py::object& box, const py::object& start)
{
    if (problem.is_none() || py::isinstance<py::str>(problem)) {
        return std::nullopt;
    }
    const bool handle = py::isinstance<ProblemHandle>(problem);
    const bool pair = py::isinstance<py::tuple>(problem) && py::len(problem) == 2;
    if (!handle && !pair) {
        throw py::type_error(
            "problem takes a landscape's name, a Problem or a pair (f, grad) of callables, not " +
            typeName(problem));
    }
    if (!function.is_none()) {
        throw py::value_error("function and problem exclude each other: problem here is a " +
                              typeName(problem));
    }
    UserProblem user;
    if (handle) {
        if (!box.is_none()) {
            throw py::value_error("box goes with a function or a pair (f, grad): a Problem has its own box");
        }
        const auto& h = problem.cast<const ProblemHandle&>();
        user.problem = h.problem;
        if (h.copy() != nullptr) {
            user.perThread = [&h] { return h.copy(); };
        }
    } else {
        const py::object f = py::tuple(problem)[0];
        const py::object grad = py::tuple(problem)[1];
        if (!PyCallable_Check(f.ptr()) || !PyCallable_Check(grad.ptr())) {
            throw py::type_error("problem takes a pair (f, grad) of callables; " +
                                 std::string(PyCallable_Check(f.ptr()) ? "grad" : "f") + " is a " +
                                 typeName(PyCallable_Check(f.ptr()) ? grad : f));
        }
        if (box.is_none()) {
            throw py::value_error(
                "a problem given as (f, grad) needs its box: 2n numbers (x0min, x0max, ...)");
        }
        user.problem = std::make_shared<CallableProblem>(f, grad, boxOf(box));
    }
    const int n = user.problem->getDimension();
    const auto size = static_cast<std::size_t>(n);
    if (n < 1) {
        throw py::value_error("a problem of dimension " + std::to_string(n) + " has no coordinate to move");
    }
    if (user.problem->getLeftMargin().size() != size || user.problem->getRightMargin().size() != size) {
        throw py::value_error("the Problem's box (setLeftMargin, setRightMargin) holds " +
                              std::to_string(user.problem->getLeftMargin().size()) + " and " +
                              std::to_string(user.problem->getRightMargin().size()) +
                              " numbers, not its dimension " + std::to_string(n));
    }
    if (!start.is_none()) {
        user.start = startOf(start, size);
    } else if (const auto* network = dynamic_cast<const NetworkProblem*>(user.problem.get())) {
        user.start = network->getInitialWeights();
    }
    return user;
}

py::object optionsProblem(const py::object& problem, const std::optional<UserProblem>& user)
{
    if (user && dynamic_cast<const NetworkProblem*>(user->problem.get()) != nullptr) {
        return py::none();
    }
    return user ? py::str(app::landscapeRows().front().name) : problem;
}

bool namedByOptions(const UserProblem& user, const std::string& maths)
{
    const auto* network = dynamic_cast<const NetworkProblem*>(user.problem.get());
    return network != nullptr && network->hasGeneratedData() &&
           (network->getMaths() == Maths::Portable) == (maths == "portable");
}

std::optional<NetworkShape> networkOf(const std::optional<UserProblem>& user)
{
    const auto* network = user ? dynamic_cast<const NetworkProblem*>(user->problem.get()) : nullptr;
    if (network == nullptr) {
        return std::nullopt;
    }
    return network->getShape();
}

void bindUserProblems(py::module_& module)
{
    py::class_<LandscapeN<RosenbrockNProblem>, ProblemHandle>(
        module, "RosenbrockNProblem",
        "Rosenbrock's function chained over n coordinates: f(x) = sum over i < n-1 of "
        "(1 − x[i])² + 100 (x[i+1] − x[i]²)², on [−2, 2]^n; 0 at (1, ..., 1).")
        .def(py::init([](int n) { return landscapeN<RosenbrockNProblem>(n); }), py::arg("dimension"));
    py::class_<LandscapeN<RastriginNProblem>, ProblemHandle>(
        module, "RastriginNProblem",
        "Rastrigin's function in n coordinates: f(x) = 10n + sum of (x[i]² − 10 cos 2πx[i]), on "
        "[−5.12, 5.12]^n; 0 at the origin.")
        .def(py::init([](int n, const std::string& maths) {
                 return landscapeN<RastriginNProblem>(n, mathsNamed(maths));
             }),
             py::arg("dimension"), py::arg("maths") = "system");
    py::class_<LandscapeN<QuadraticProblem>, ProblemHandle>(
        module, "QuadraticProblem",
        "f(x) = ½ sum of λ[i] x[i]², λ[i] = condition^(i/(n−1)) from 1 to the condition number, on "
        "[−1, 1]^n; 0 at the origin.")
        .def(py::init([](int n, double condition) { return landscapeN<QuadraticProblem>(n, condition); }),
             py::arg("dimension"), py::arg("condition"))
        .def("getEigenvalues",
             [](const LandscapeN<QuadraticProblem>& h) {
                 const std::vector<double>& l = h.get().getEigenvalues();
                 return py::array_t<double>(static_cast<py::ssize_t>(l.size()), l.data());
             })
        .def("getCondition", [](const LandscapeN<QuadraticProblem>& h) { return h.get().getCondition(); });
    bindNetwork(module);
}

} // namespace adamopt::python
