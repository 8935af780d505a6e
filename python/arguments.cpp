#include "arguments.h"

#include <app/catalogue.h>

#include <pybind11/stl.h>

#include <cmath>
#include <utility>

namespace py = pybind11;

namespace adamopt::python {

namespace {

std::string joined(const std::vector<double>& values, std::size_t count, const char* what)
{
    if (values.size() != count) {
        throw py::value_error(std::string(what) + " takes " + std::to_string(count) + " numbers, not " +
                              std::to_string(values.size()));
    }
    std::string text;
    for (const double v : values) {
        text += (text.empty() ? "" : ",") + app::hexFloat(v);
    }
    return text;
}

} // namespace

RunArguments runArguments(const char* caller, const std::string& method, const std::string& problem,
                          const py::object& function, const py::object& box, const py::object& start,
                          const std::string& maths, double tolerance, long limit, const py::object& schedule,
                          double noise, const py::int_& seed, const py::kwargs& parameters)
{
    if (limit < 1) {
        throw py::value_error("limit takes a whole number from 1, not " + std::to_string(limit));
    }
    if (!(noise >= 0.0 && std::isfinite(noise))) {
        throw py::value_error("noise takes a finite number, 0 or more, not " +
                              py::repr(py::float_(noise)).cast<std::string>());
    }
    RunArguments out;
    std::vector<std::string>& args = out.options;
    args = {"--method",    method,
            "--maths",     maths,
            "--tolerance", app::hexFloat(tolerance),
            "--limit",     std::to_string(limit),
            "--noise",     app::hexFloat(noise),
            "--seed",      py::repr(seed).cast<std::string>()};
    if (!schedule.is_none()) {
        args.insert(args.end(), {"--schedule", schedule.cast<std::string>()});
    }
    if (function.is_none()) {
        args.insert(args.end(), {"--problem", problem});
    } else {
        args.insert(args.end(), {"--function", function.cast<std::string>()});
    }
    if (!box.is_none()) {
        args.insert(args.end(), {"--box", joined(box.cast<std::vector<double>>(), 4, "box")});
    }
    if (!start.is_none()) {
        args.insert(args.end(), {"--start", joined(start.cast<std::vector<double>>(), 2, "start")});
    }
    out.given.emplace_back("--tolerance", tolerance);
    for (const auto& [key, value] : parameters) {
        std::string option = "--" + key.cast<std::string>();
        for (char& c : option) {
            c = c == '_' ? '-' : c;
        }
        const app::Parameter* known = nullptr;
        for (const app::MethodRow& row : app::methodRows()) {
            known = known != nullptr ? known : app::findParameter(row, option);
        }
        if (known == nullptr) {
            throw py::type_error(std::string(caller) + " got an unexpected keyword argument '" +
                                 key.cast<std::string>() + "'");
        }
        if (known->flag) {
            if (py::isinstance<py::bool_>(value) && value.cast<bool>()) {
                args.push_back(option);
            } else if (!py::isinstance<py::bool_>(value)) {
                throw py::type_error(key.cast<std::string>() + " is a flag: True or False");
            }
            continue;
        }
        const double number = value.cast<double>();
        args.insert(args.end(), {option, app::hexFloat(number)});
        out.given.emplace_back(option, number);
    }
    return out;
}

app::Solver built(const app::Options& options, const RunArguments& arguments, std::shared_ptr<Problem> on)
{
    app::Solver solver = options.build(false, std::move(on));
    for (const auto& [option, number] : arguments.given) {
        for (const auto& [name, held] : solver.settings) {
            if (name == option && held != number) {
                throw py::value_error(option + " " + py::repr(py::float_(number)).cast<std::string>() +
                                      " is not positive: explore ignores it and keeps " +
                                      py::repr(py::float_(held)).cast<std::string>());
            }
        }
    }
    return solver;
}

std::string inPythonWords(std::string why, const RunArguments& arguments)
{
    for (const auto& [option, number] : arguments.given) {
        const std::string passed = option + " " + app::hexFloat(number);
        if (const auto at = why.find(passed); at != std::string::npos) {
            why.replace(at, passed.size(), option + " " + py::repr(py::float_(number)).cast<std::string>());
        }
    }
    return why;
}

app::Options parsed(const char* program, const RunArguments& arguments)
{
    app::Options options(program, true);
    const std::string refused = options.takeAll(arguments.options);
    if (!refused.empty()) {
        throw py::value_error(refused);
    }
    if (!options.check()) {
        // A parameter the method does not use is a keyword it does not take.
        const std::string why = inPythonWords(options.reason(), arguments);
        if (why.find(" is not a parameter of ") != std::string::npos) {
            throw py::type_error(why);
        }
        throw py::value_error(why);
    }
    return options;
}

} // namespace adamopt::python
