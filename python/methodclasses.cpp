// The method classes in Python, one per row of the catalogue, bound from the
// rows: AdamMethod(problem[, maths]) and its kin, each a subclass of Method
// (or of the class of the row its C++ class derives from) with, for each
// parameter of its row, setNAME (checked as run() checks it, arguments.h)
// and getNAME, and for each state column getNAME (an array). The names are
// the row's (catalogue.h's rules); the constructor takes the parameters as
// keyword arguments too, as run() takes them (AdamMethod(problem,
// lr=0.01)). The classes are made here as Python
// types over the one C++ class Method, each instance a method the row's
// maker made with the module's companion (longrun.h), so that it prints its
// progress line through sys.stdout. The stub's classes (stub.cpp) are
// written from the same rows.
#include "methodclasses.h"

#include "arguments.h"
#include "classnames.h"
#include "handles.h"
#include "longrun.h"

#include <app/catalogue.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace py = pybind11;

namespace adamopt::python {

namespace {

// The row a class's __init__ hands to Method's, which Python cannot make.
struct RowToken {
    const app::MethodRow* row;
};

// A method of the row's class on the problem, made with the module's
// companion: printing its line to sys.stdout.
std::unique_ptr<Method> madeFromPython(const app::MethodRow& row, ProblemHandle& p, const std::string& maths)
{
    auto side = std::make_unique<PythonSide>();
    PythonSide& held = *side;
    std::unique_ptr<Method> method =
        row.make.accompanied(p.problem.get(), mathsNamed(maths), std::move(side));
    held.observer = row.printingTo(held.lines->file());
    method->setObserver(held.observer);
    return method;
}

// The Python object that holds problem (which the method keeps alive).
py::object held(ProblemHandle& problem)
{
    return py::cast(problem, py::return_value_policy::reference);
}

// The parameter's setter and getter on cls.
void bindParameter(const py::object& cls, const app::Parameter& p)
{
    const std::string accessor = pythonAccessor(p);
    const std::string option = p.option;
    const std::string name = keyword(option);
    if (p.flag) {
        py::setattr(cls, ("set" + accessor).c_str(),
                    py::cpp_function(
                        [&p, option, name](Method& m, const py::handle& value) {
                            if (!py::isinstance<py::bool_>(value)) {
                                throw py::type_error(name + " is a flag: True or False, not " +
                                                     py::repr(value).cast<std::string>());
                            }
                            const bool on = value.cast<bool>();
                            checkSetting(m, option, on ? 1.0 : 0.0);
                            p.set(m, on ? 1.0 : 0.0);
                        },
                        py::name(("set" + accessor).c_str()), py::is_method(cls),
                        py::arg(pythonArgument(p).c_str()), setterDoc(p).c_str()));
        py::setattr(cls, ("get" + accessor).c_str(),
                    py::cpp_function([&p](const Method& m) { return p.get(m) != 0.0; },
                                     py::name(("get" + accessor).c_str()), py::is_method(cls)));
        return;
    }
    py::setattr(cls, ("set" + accessor).c_str(),
                py::cpp_function(
                    [&p, option, name](Method& m, const py::handle& value) {
                        const double v = realNumber(value, name);
                        checkSetting(m, option, v);
                        p.set(m, v);
                        if (!(p.get(m) == v)) {
                            throw py::value_error(ignoredWords(option, v, p.get(m)));
                        }
                    },
                    py::name(("set" + accessor).c_str()), py::is_method(cls),
                    py::arg(pythonArgument(p).c_str()), setterDoc(p).c_str()));
    py::setattr(cls, ("get" + accessor).c_str(),
                py::cpp_function([&p](const Method& m) { return p.get(m); },
                                 py::name(("get" + accessor).c_str()), py::is_method(cls)));
}

// The row's class, deriving from base.
py::object bindRow(py::module_& module, const py::object& method, const app::MethodRow& row,
                   const py::object& base)
{
    const std::string name = pythonClass(row);
    py::dict namespace_;
    namespace_["__module__"] = module.attr("__name__");
    namespace_["__doc__"] = classDoc(row);
    const py::object cls = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type))(
        name, py::make_tuple(base), namespace_);
    const py::object token = py::cast(RowToken{&row});
    const py::object init = method.attr("__init__");
    // The caller's name in the keywords' errors: "AdamMethod()".
    const std::string caller = name + "()";
    const auto keywords = [caller](const py::object& self, const py::kwargs& parameters) {
        if (parameters.size() > 0) {
            setKeywords(caller.c_str(), self.cast<Method&>(), parameters);
        }
    };
    if (row.make.takesMaths) {
        py::setattr(cls, "__init__",
                    py::cpp_function(
                        [init, token, keywords](const py::object& self, ProblemHandle& problem,
                                                const std::string& maths, const py::kwargs& parameters) {
                            init(self, token, held(problem), maths);
                            keywords(self, parameters);
                        },
                        py::name("__init__"), py::is_method(cls), py::arg("problem"),
                        py::arg("maths") = "system"));
    } else {
        py::setattr(cls, "__init__",
                    py::cpp_function(
                        [init, token, keywords](const py::object& self, ProblemHandle& problem,
                                                const py::kwargs& parameters) {
                            init(self, token, held(problem), "system");
                            keywords(self, parameters);
                        },
                        py::name("__init__"), py::is_method(cls), py::arg("problem")));
    }
    for (const app::Parameter& p : row.parameters) {
        bindParameter(cls, p);
    }
    for (const app::StateColumn& c : row.state) {
        const std::string accessor = pythonAccessor(c);
        if (!accessor.empty()) {
            py::setattr(cls, ("get" + accessor).c_str(),
                        py::cpp_function([&c](const Method& m) { return array(c.values(m)); },
                                         py::name(("get" + accessor).c_str()), py::is_method(cls)));
        }
    }
    module.attr(name.c_str()) = cls;
    return cls;
}

} // namespace

void bindMethodClasses(py::module_& module, py::class_<Method>& method)
{
    py::class_<RowToken>(module, "_MethodRow");
    // Made only through a row's class, which hands its row.
    method.def(py::init([](const RowToken& token, ProblemHandle& p, const std::string& maths) {
                   return madeFromPython(*token.row, p, maths);
               }),
               py::arg("row"), py::arg("problem"), py::arg("maths"), py::keep_alive<1, 3>());
    std::map<const app::MethodRow*, py::object> classes;
    const py::object plain = method;
    // Each row's class after its base's.
    const std::function<py::object(const app::MethodRow&)> classOf = [&](const app::MethodRow& row) {
        const auto found = classes.find(&row);
        if (found != classes.end()) {
            return found->second;
        }
        const app::MethodRow* base = baseRow(row);
        const py::object cls = bindRow(module, plain, row, base != nullptr ? classOf(*base) : plain);
        classes.emplace(&row, cls);
        return cls;
    };
    for (const app::MethodRow& row : app::methodRows()) {
        classOf(row);
    }
}

} // namespace adamopt::python
