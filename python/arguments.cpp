#include "arguments.h"
#include "classnames.h"
#include "longrun.h"

#include <adamopt/expressionproblem.h>
#include <app/catalogue.h>

#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace py = pybind11;

namespace adamopt::python {

namespace {

// Where the method's PyTorch counterpart names another parameter as
// option's keyword (an alpha that is not the step size), what it is and which
// keyword it is here.
std::string torchMeaning(const std::string& method, const std::string& option)
{
    const app::MethodRow* row = app::findMethod(method);
    if (row == nullptr) {
        return "";
    }
    for (const app::TorchArgument& a : row->torch.arguments) {
        if (keyword(option) == a.keyword && option != a.options[0] && a.means[0] != '\0') {
            return std::string("; ") + row->torch.optimiser + "'s " + a.keyword + ", " + a.means + ", is " +
                   keyword(a.options[0]) + "= here";
        }
    }
    return "";
}

// Values as the options' words write them (C hex floats), for a refusal in
// the words of the options' reading.
std::string joined(const std::vector<double>& values)
{
    std::string text;
    for (const double v : values) {
        text += (text.empty() ? "" : ",") + app::hexFloat(v);
    }
    return text;
}

std::string joined(const std::vector<std::pair<std::string, double>>& values)
{
    std::string text;
    for (const auto& [name, v] : values) {
        text += (text.empty() ? "" : ",") + name + "=" + app::hexFloat(v);
    }
    return text;
}

// A typed function read to see whether it can be, as the final type.
struct Reading final : ExpressionProblem {
    using ExpressionProblem::ExpressionProblem;
};

std::string pythonFloat(double v)
{
    return py::repr(py::float_(v)).cast<std::string>();
}

// The first refusal of explore's reading of these words (a value it cannot
// read), kept in out if none is before it: its words are the reading's own.
void refuseAsRead(RunArguments& out, const std::vector<std::string>& words)
{
    if (out.refused.empty()) {
        app::Options reading("explore", true);
        out.refused = reading.takeAll(words);
    }
}

// The parameters that keyword name = value gives (its own option, or a
// torch.optim name's), added to out; named holds the keyword that gave each
// option.
void keywordArgument(const char* caller, const std::string& name, const py::handle& value,
                     const std::string& method, std::map<std::string, std::string>& named, RunArguments& out)
{
    const std::string who = std::string(caller) + ": ";
    std::vector<std::string> options{"--" + name};
    std::replace(options[0].begin(), options[0].end(), '_', '-');
    const auto torch = std::find_if(torchNames().begin(), torchNames().end(),
                                    [&name](const TorchName& t) { return name == t.name; });
    if (torch != torchNames().end()) {
        options.assign(torch->options.begin(), torch->options.end());
    }
    const app::Parameter* known = nullptr;
    for (const app::MethodRow& row : app::methodRows()) {
        known = known != nullptr ? known : app::findParameter(row, options[0]);
    }
    if (known == nullptr) {
        throw py::type_error(std::string(caller) + " got an unexpected keyword argument '" + name + "'");
    }
    for (const std::string& option : options) {
        const auto [at, fresh] = named.emplace(option, name);
        if (!fresh) {
            std::string why = who;
            why += at->second + " and " + name;
            why += " name one parameter, " + option + ": give one of them";
            why += torchMeaning(method, option);
            throw py::type_error(why);
        }
    }
    if (known->flag) {
        if (!py::isinstance<py::bool_>(value)) {
            throw py::type_error(who + name + " is a flag: True or False, not " + described(value));
        }
        if (value.cast<bool>()) {
            out.run.parameters.push_back({options[0], 1.0});
        }
        return;
    }
    if (options[0] == "--alpha" && py::isinstance<py::dict>(value)) {
        // A step size per coordinate group, as torch.optim's parameter
        // groups: {"layer0": 0.1, "layer1": 0.01}.
        app::GroupValues groups;
        bool readable = true;
        for (const auto& [group, step] : value.cast<py::dict>()) {
            if (!py::isinstance<py::str>(group)) {
                throw py::type_error(who + name +
                                     " takes a number or a dict of group names to numbers, not a " + "key " +
                                     described(group));
            }
            const double number =
                realNumber(step, who + name + "[" + py::repr(group).cast<std::string>() + "]");
            const auto text = group.cast<std::string>();
            readable = readable && std::isfinite(number) && !text.empty() &&
                       text.find_first_of(",=") == std::string::npos;
            groups.emplace_back(text, number);
        }
        if (groups.empty()) {
            throw py::value_error(who + name + " takes a number or a dict of group names to numbers, not {}");
        }
        if (!readable) {
            refuseAsRead(out, {"--alpha", joined(groups)});
        }
        out.run.steps.insert(out.run.steps.end(), groups.begin(), groups.end());
        return;
    }
    const std::vector<double> numbers = options.size() == 1
                                            ? std::vector<double>{realNumber(value, who + name)}
                                            : realNumbers(value, who + name, options.size());
    for (std::size_t k = 0; k < options.size(); k++) {
        if (!std::isfinite(numbers[k])) {
            refuseAsRead(out, {options[k], app::hexFloat(numbers[k])});
        }
        out.run.parameters.push_back({options[k], numbers[k]});
    }
}

// let={"d": 0.1, "l": 1}: the typed function's named constants, read as
// ExpressionProblem takes them (a value that is not finite: --let's refusal).
Constants constantsOf(const std::string& who, const py::handle& let, RunArguments& out)
{
    if (!py::isinstance<py::dict>(let)) {
        throw py::type_error(who + "let takes a dict of constants' names and real numbers, not " +
                             described(let));
    }
    Constants constants;
    bool finite = true;
    for (const auto& [key, value] : let.cast<py::dict>()) {
        if (!py::isinstance<py::str>(key)) {
            throw py::type_error(who + "let takes names (str) as its keys, not " + described(key));
        }
        const auto name = key.cast<std::string>();
        const std::string refused = refusedConstantName(name);
        if (!refused.empty()) {
            throw py::value_error(who + "let: " + refused);
        }
        constants.emplace_back(name, realNumber(value, who + "let['" + name + "']"));
        finite = finite && std::isfinite(constants.back().second);
    }
    if (!finite) {
        refuseAsRead(out, {"--let", joined(constants)});
    }
    return constants;
}

} // namespace

void checkLimit(long n)
{
    if (n < 1 || n > std::numeric_limits<int>::max()) {
        throw py::value_error("limit takes a whole number from 1 to " +
                              std::to_string(std::numeric_limits<int>::max()) + ", not " + std::to_string(n));
    }
}

RunArguments runArguments(const char* caller, const std::string& method, const py::object& problem,
                          const py::object& function, const py::object& box, const py::object& start,
                          const std::string& maths, double tolerance, long limit, const py::object& schedule,
                          double noise, const py::int_& seed, const py::kwargs& parameters)
{
    const std::string who = std::string(caller) + ": ";
    checkLimit(limit);
    if (!(noise >= 0.0 && std::isfinite(noise))) {
        throw py::value_error("noise takes a finite number, 0 or more, not " + pythonFloat(noise));
    }
    const auto text = [&who](const py::object& value, const char* name) {
        if (!py::isinstance<py::str>(value)) {
            throw py::type_error(who + name + " takes a str, not " + described(value));
        }
        return value.cast<std::string>();
    };
    // Explore's refusals come in the order of its options: maths, tolerance,
    // seed, schedule, let, box, start, then the parameters.
    RunArguments out;
    app::RunDescription& run = out.run;
    run.method = method;
    if (const std::optional<Maths> library = app::readMaths(maths, out.refused)) {
        run.maths = *library;
    }
    if (!std::isfinite(tolerance)) {
        refuseAsRead(out, {"--tolerance", app::hexFloat(tolerance)});
    }
    run.parameters.push_back({"--tolerance", tolerance});
    run.limit = limit;
    run.noise = noise;
    const unsigned long long number = PyLong_AsUnsignedLongLong(seed.ptr());
    if (PyErr_Occurred() != nullptr) {
        PyErr_Clear(); // below 0 or above 2^64 - 1
        refuseAsRead(out, {"--seed", py::repr(seed).cast<std::string>()});
    }
    run.seed = number;
    if (!schedule.is_none()) {
        std::string why;
        run.scheduleForm = text(schedule, "schedule");
        run.schedule = app::readSchedule(run.scheduleForm, run.maths, why);
        out.refused = out.refused.empty() ? why : out.refused;
    }
    // let= is the typed function's, not a method's parameter.
    const Constants constants =
        parameters.contains("let") ? constantsOf(who, parameters["let"], out) : Constants{};
    if (!function.is_none()) {
        const std::string formula = text(function, "function");
        // A formula that cannot be read raises FormulaError, with its
        // position and explore's words; a constant it does not use is the
        // options' ValueError.
        try {
            const Reading reading(formula, constants, {-1.0, -1.0}, {1.0, 1.0});
        } catch (const FormulaError& e) {
            const std::string& name = e.getUnknownName();
            throw FormulaError(
                "function: " + describe(e, formula) +
                    (name.empty() ? "" : "  (a constant takes its value from let={'" + name + "': VALUE})\n"),
                e.getPosition(), name);
        } catch (const std::invalid_argument&) {
        }
        run.function = formula;
    }
    run.constants = constants;
    // Both given: the checker refuses them, as explore does.
    if (!problem.is_none()) {
        run.landscape = text(problem, "problem");
    }
    if (!box.is_none()) {
        run.box = realNumbers(box, who + "box", 4);
        const std::vector<double>& b = run.box;
        const bool finite = std::all_of(b.begin(), b.end(), [](double v) { return std::isfinite(v); });
        if (!finite || !(b[0] <= b[1] && b[2] <= b[3])) {
            refuseAsRead(out, {"--box", joined(b)});
        }
    }
    if (!start.is_none()) {
        run.start = realNumbers(start, who + "start", 2);
        if (!std::isfinite(run.start[0]) || !std::isfinite(run.start[1])) {
            refuseAsRead(out, {"--start", joined(run.start)});
        }
    }
    std::map<std::string, std::string> named; // option: the keyword that gave it
    for (const auto& [key, value] : parameters) {
        if (key.cast<std::string>() != "let") {
            keywordArgument(caller, key.cast<std::string>(), value, method, named, out);
        }
    }
    return out;
}

app::Solver built(const RunArguments& arguments, std::shared_ptr<Problem> on)
{
    app::Solver solver = app::build(arguments.run, std::move(on));
    for (const auto& [option, number] : arguments.run.parameters) {
        for (const auto& [name, held] : solver.settings) {
            if (name == option && held != number) {
                throw py::value_error(ignoredWords(option, number, held));
            }
        }
    }
    return solver;
}

std::string ignoredWords(const std::string& option, double given, double held)
{
    return option + " " + pythonFloat(given) + " is not positive: explore ignores it and keeps " +
           pythonFloat(held);
}

const app::RunDescription& checked(const RunArguments& arguments)
{
    if (!arguments.refused.empty()) {
        throw py::value_error(arguments.refused);
    }
    const app::RunDescription& run = arguments.run;
    const app::Refusal refused = app::refusal(run);
    if (refused) {
        const std::string why = app::refusalWords(
            run, refused, [&run](std::size_t given) { return pythonFloat(run.parameters.at(given).value); });
        // A parameter the method does not use is a keyword it does not take.
        if (refused.kind == app::Refusal::Kind::NotAParameter) {
            throw py::type_error(why);
        }
        throw py::value_error(why);
    }
    // What torch.optim refuses beyond explore's rules (a β of 1 or more).
    const app::MethodRow& row = *app::findMethod(run.method);
    for (const auto& [option, number] : run.parameters) {
        const app::Parameter* p = app::findParameter(row, option);
        if (p != nullptr && !p->flag && p->torchAccepts != nullptr && !p->torchAccepts(number)) {
            throw py::value_error(option + " " + pythonFloat(number) + " is refused: it takes " +
                                  p->torchAccepted);
        }
    }
    return run;
}

namespace {

// "adamopt.AdamMethod", or a Python subclass's own name.
std::string className(const py::handle& self)
{
    const py::handle type = py::type::handle_of(self);
    const auto module = type.attr("__module__").cast<std::string>();
    const auto name = type.attr("__qualname__").cast<std::string>();
    return module == "adamopt" ? "adamopt." + name : name;
}

} // namespace

std::string methodRepr(const py::handle& self, const Method& method)
{
    const app::MethodRow& row = rowOf(method);
    std::string text = "<" + className(self) + ":";
    const char* separator = " ";
    for (const app::Parameter& p : row.parameters) {
        const double v = p.get(method);
        text +=
            separator + keyword(p.option) + "=" + (p.flag ? (v != 0.0 ? "True" : "False") : pythonFloat(v));
        separator = ", ";
    }
    const int limit = method.getIterationLimit();
    return text + ", tolerance=" + pythonFloat(method.getTolerance()) +
           ", limit=" + (limit > 0 ? std::to_string(limit) : "None") + ">";
}

std::string problemRepr(const py::handle& self, const Problem& problem, const std::string& formula)
{
    std::string text = "<" + className(self) +
                       (formula.empty() ? "" : " " + py::repr(py::str(formula)).cast<std::string>()) +
                       ": dimension " + std::to_string(problem.getDimension());
    const std::vector<double>& left = problem.getLeftMargin();
    const std::vector<double>& right = problem.getRightMargin();
    const char* separator = " on ";
    for (std::size_t i = 0; i < left.size() && i < right.size(); i++) {
        text += separator + ("[" + pythonFloat(left[i]) + ", " + pythonFloat(right[i]) + "]");
        separator = " x ";
    }
    return text + ">";
}

std::string keyword(const std::string& option)
{
    return optionKeyword(option);
}

const app::MethodRow& rowOf(const Method& method)
{
    // The row whose own method is of the method's class: its dynamic type,
    // or for a method made with a companion (from Python) the row's class.
    // Each row's method is made once, on a problem of the catalogue's, to
    // be compared.
    static const std::shared_ptr<Problem> problem = app::landscapeRows().front().make(Maths::System);
    static const std::vector<std::unique_ptr<Method>> own = [] {
        std::vector<std::unique_ptr<Method>> made;
        for (const app::MethodRow& row : app::methodRows()) {
            made.push_back(row.make(problem.get(), Maths::System));
        }
        return made;
    }();
    const std::type_info& type = app::madeAs(method);
    const std::vector<app::MethodRow>& rows = app::methodRows();
    for (std::size_t k = 0; k < rows.size(); k++) {
        if (typeid(*own[k]) == type) {
            return rows[k];
        }
    }
    throw std::logic_error("a method of no row of the catalogue");
}

namespace {

// The method's parameters as they are now, those of values in their place,
// then others (another method's, which run() refuses); checked as run()
// checks them.
void checkSettings(const Method& method, const std::map<std::string, double>& values,
                   const std::vector<app::GivenValue>& others)
{
    const app::MethodRow& row = rowOf(method);
    RunArguments arguments;
    arguments.run.method = row.name;
    for (const app::Parameter& p : row.parameters) {
        const auto given = values.find(p.option);
        const double v = given != values.end() ? given->second : p.get(method);
        if (!p.flag || v != 0.0) {
            arguments.run.parameters.push_back({p.option, p.flag ? 1.0 : v});
        }
        if (!p.flag && !std::isfinite(v)) {
            refuseAsRead(arguments, {p.option, app::hexFloat(v)});
        }
    }
    for (const app::GivenValue& other : others) {
        arguments.run.parameters.push_back(other);
    }
    checked(arguments);
}

} // namespace

void checkSetting(const Method& method, const std::string& option, double value)
{
    try {
        checkSettings(method, {{option, value}}, {});
    } catch (const py::type_error& e) {
        throw py::value_error(e.what());
    }
}

void setKeywords(const char* caller, Method& method, const py::kwargs& parameters)
{
    const app::MethodRow& row = rowOf(method);
    RunArguments given;
    std::map<std::string, std::string> named; // option: the keyword that gave it
    for (const auto& [key, value] : parameters) {
        keywordArgument(caller, key.cast<std::string>(), value, row.name, named, given);
    }
    std::map<std::string, double> values;
    std::vector<app::GivenValue> others;
    for (const auto& [option, name] : named) {
        const app::Parameter* p = app::findParameter(row, option);
        const auto number =
            std::find_if(given.run.parameters.begin(), given.run.parameters.end(),
                         [&option = option](const app::GivenValue& g) { return g.option == option; });
        const bool on = number != given.run.parameters.end();
        if (p == nullptr) {
            // Another method's parameter: run()'s TypeError says so.
            others.push_back({option, on ? number->value : 1.0}); // a flag, True or False
        } else {
            values[option] = on ? number->value : 0.0; // a flag not given is False
        }
    }
    if (!given.refused.empty()) {
        throw py::value_error(given.refused);
    }
    checkSettings(method, values, others);
    for (const app::Parameter& p : row.parameters) {
        const auto v = values.find(p.option);
        if (v == values.end()) {
            continue;
        }
        p.set(method, v->second);
        if (!p.flag && !(p.get(method) == v->second)) {
            throw py::value_error(ignoredWords(p.option, v->second, p.get(method)));
        }
    }
}

} // namespace adamopt::python
