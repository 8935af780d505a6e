// Python's values read as the numbers they stand for (arguments.h).
#include "arguments.h"

#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace py = pybind11;

namespace adamopt::python {

namespace {

// value as a numpy array, or None if numpy cannot read it as numbers: an
// integer or floating dtype (not bool, complex or object).
py::object numericArray(const py::handle& value)
{
    py::object array;
    try {
        array = py::module_::import("numpy").attr("asarray")(value);
    } catch (const py::error_already_set&) {
        return py::none(); // a torch tensor that requires grad, a ragged list, ...
    }
    const auto kind = array.attr("dtype").attr("kind").cast<std::string>();
    return kind == "i" || kind == "u" || kind == "f" ? array : py::none();
}

} // namespace

// What a value is, for a TypeError: its type, and an array's shape.
std::string described(const py::handle& value)
{
    if (value.is_none()) {
        return "None";
    }
    const py::handle type = py::type::handle_of(value);
    const auto module = type.attr("__module__").cast<std::string>();
    std::string name = module == "builtins" ? "" : module + ".";
    name += type.attr("__qualname__").cast<std::string>();
    if (py::hasattr(value, "shape") && py::hasattr(value, "ndim")) {
        const auto shape = py::str(py::tuple(value.attr("shape"))).cast<std::string>();
        return "a " + py::str(value.attr("ndim")).cast<std::string>() + "-D " + name + " of shape " + shape;
    }
    if (py::isinstance<py::str>(value) || py::isinstance<py::bool_>(value)) {
        return name + " " + py::repr(value).cast<std::string>();
    }
    return name;
}

double realNumber(const py::handle& value, const std::string& subject, const char* verb)
{
    if (PyFloat_CheckExact(value.ptr()) != 0) {
        return PyFloat_AS_DOUBLE(value.ptr());
    }
    if (!py::isinstance<py::bool_>(value)) {
        const py::object array = numericArray(value);
        if (!array.is_none() && array.attr("ndim").cast<int>() == 0) {
            return array.attr("astype")("float64").attr("item")().cast<double>();
        }
    }
    throw py::type_error(subject + " " + verb + " a real number, not " + described(value));
}

std::vector<double> realNumbers(const py::handle& value, const std::string& subject, std::size_t count,
                                const char* verb)
{
    const std::string wanted =
        (count == 0 ? std::string("real numbers") : std::to_string(count) + " real numbers") +
        " (a sequence or a 1-D array)";
    const py::object array = py::isinstance<py::str>(value) ? py::none() : numericArray(value);
    if (array.is_none() || array.attr("ndim").cast<int>() != 1) {
        throw py::type_error(subject + " " + verb + " " + wanted + ", not " + described(value));
    }
    auto numbers = array.attr("astype")("float64").attr("tolist")().cast<std::vector<double>>();
    if (count != 0 && numbers.size() != count) {
        throw py::value_error(subject + " " + verb + " " + std::to_string(count) + " numbers, not " +
                              std::to_string(numbers.size()));
    }
    return numbers;
}

} // namespace adamopt::python
