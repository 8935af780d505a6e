#include "catalogue.h"
#include "methods/rowparts.h"

#include <adamopt/bealeproblem.h>
#include <adamopt/ellipticproblem.h>
#include <adamopt/himmelblauproblem.h>
#include <adamopt/rastriginproblem.h>
#include <adamopt/rosenbrockproblem.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <type_traits>

namespace adamopt::app {

#include "methodrows.inc"

namespace {

// A landscape as the final type that shared_ptr destroys: Problem's
// destructor is not virtual, so the object is destroyed as what it is.
template <class P>
struct Owned final : P {
    using P::P;
};

// A class whose constructor takes the maths library gets it; the others
// call none.
template <class P>
std::shared_ptr<Problem> makeLandscape(Maths maths)
{
    if constexpr (std::is_constructible_v<P, Maths>) {
        return std::make_shared<Owned<P>>(maths);
    } else {
        return std::make_shared<Owned<P>>();
    }
}

// The methods, in the order of the menus and of explore --list: each row
// in its own file (app/methods/), their list app/CMakeLists.txt's.
std::vector<MethodRow> buildMethodRows()
{
    return {ADAMOPT_METHOD_ROWS};
}

std::vector<LandscapeRow> buildLandscapeRows()
{
    const ColourScale logarithmic{true, 0.0, 0.0};
    return {
        {"rastrigin",
         "Rastrigin-like, 18 cycles",
         "f(x, y) = x² + y² − cos 18x − cos 18y",
         makeLandscape<RastriginProblem>,
         -2.0,
         -1.99,
         "-2 at (0, 0)",
         {{0.0, 0.0}},
         {false, -2.0, 4.5},
         "sin, cos"},
        {"elliptic",
         "elliptic bowl",
         "f(x, y) = 0.1 x² + 2 y², a narrow valley",
         makeLandscape<EllipticProblem>,
         0.0,
         0.01,
         "0 at (0, 0)",
         {{0.0, 0.0}},
         logarithmic},
        {"rosenbrock",
         "Rosenbrock",
         "f(x, y) = (1 − x)² + 100 (y − x²)², Rosenbrock's banana",
         makeLandscape<RosenbrockProblem>,
         0.0,
         0.01,
         "0 at (1, 1)",
         {{1.0, 1.0}},
         logarithmic},
        // (3, 2) exactly; the other three to six decimals, from the literature.
        {"himmelblau",
         "Himmelblau",
         "f(x, y) = (x² + y − 11)² + (x + y² − 7)², Himmelblau's four minima",
         makeLandscape<HimmelblauProblem>,
         0.0,
         0.01,
         "0 at any of its four minima",
         {{3.0, 2.0}, {-2.805118, 3.131312}, {-3.77931, -3.283186}, {3.584428, -1.848126}},
         logarithmic},
        {"beale",
         "Beale",
         "f(x, y) = (1.5 − x + xy)² + (2.25 − x + xy²)² + (2.625 − x + xy³)², Beale's",
         makeLandscape<BealeProblem>,
         0.0,
         0.01,
         "0 at (3, 0.5)",
         {{3.0, 0.5}},
         logarithmic},
    };
}

std::string quoted(const char* s)
{
    return jsonString(s);
}

std::string number(double value)
{
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.17g", value);
    return buffer.data();
}

// A list of option names without their "--", as the page names parameters.
std::string namesJson(const std::vector<const char*>& options)
{
    std::string out = "[";
    for (const char* option : options) {
        out += (out.size() > 1 ? "," : "") + quoted(option + 2);
    }
    return out + "]";
}

std::string torchJson(const TorchCounterpart& torch)
{
    std::string out = "{\"optimiser\":" + quoted(torch.optimiser) + ",\"arguments\":[";
    for (const TorchArgument& a : torch.arguments) {
        out += (&a == torch.arguments.data() ? "" : ",");
        out += "{\"keyword\":" + quoted(a.keyword) + ",\"parameters\":" + namesJson(a.options) + "}";
    }
    return out + "],\"step\":" + quoted(torch.step) + ",\"note\":" + quoted(torch.note) +
           ",\"sameLines\":" + (torch.sameLines ? "true" : "false") +
           ",\"stated\":" + namesJson(torch.stated) + "}";
}

std::string methodJson(const MethodRow& row)
{
    std::string out = "{\"name\":" + quoted(row.name) + ",\"label\":" + quoted(row.label) +
                      ",\"colour\":" + quoted(row.colour) + ",\"dash\":" + quoted(row.dash) +
                      ",\"line\":" + quoted(row.lineName) + ",\"parameters\":[";
    for (const Parameter& p : row.parameters) {
        out += (&p == row.parameters.data() ? "" : ",");
        out += "{\"option\":" + quoted(p.option) + ",\"name\":" + quoted(p.option + 2) +
               ",\"symbol\":" + quoted(p.symbol) + ",\"meaning\":" + quoted(p.meaning) +
               ",\"flag\":" + (p.flag ? "true" : "false") + ",\"default\":" + number(defaultValue(row, p)) +
               ",\"excludes\":" + quoted(p.excludes != nullptr ? p.excludes + 2 : "") +
               ",\"notAbove\":" + quoted(p.notAbove != nullptr ? p.notAbove + 2 : "") +
               ",\"accessor\":" + quoted(pythonAccessor(p).c_str()) +
               ",\"argument\":" + quoted(pythonArgument(p).c_str()) + "}";
    }
    out += "],\"state\":[";
    for (const StateColumn& c : row.state) {
        out += (&c == row.state.data() ? "" : ",");
        out += "{\"name\":" + quoted(c.name) + ",\"symbol\":" + quoted(c.symbol) +
               ",\"traced\":" + (c.traced ? "true" : "false") +
               ",\"accessor\":" + quoted(pythonAccessor(c).c_str()) + "}";
    }
    out +=
        "],\"gradientAt\":" + quoted(row.gradientAt) + ",\"evaluates\":" + (row.evaluates ? "true" : "false");
    out += ",\"mathsLibrary\":" + quoted(row.mathsLibrary) + ",\"torch\":" + torchJson(row.torch) +
           ",\"python\":" + quoted(pythonClass(row).c_str()) + ",\"update\":[";
    for (const UpdateLine& line : row.update) {
        out += (&line == row.update.data() ? "" : ",");
        out += "{\"quantity\":" + quoted(line.quantity) + ",\"when\":" + quoted(line.when) +
               ",\"formula\":" + quoted(line.formula) + ",\"meaning\":" + quoted(line.meaning) + "}";
    }
    return out + "]}";
}

std::string landscapeJson(const LandscapeRow& row)
{
    const std::shared_ptr<Problem> problem = row.make(Maths::System);
    const std::vector<double> left = problem->getLeftMargin();
    const std::vector<double> right = problem->getRightMargin();
    std::string out = "{\"name\":" + quoted(row.name) + ",\"label\":" + quoted(row.label) +
                      ",\"title\":" + quoted(row.title) + ",\"left\":[" + number(left[0]) + "," +
                      number(left[1]) + "],\"right\":[" + number(right[0]) + "," + number(right[1]) +
                      "],\"minimum\":" + number(row.minimum) +
                      ",\"reachedBelow\":" + number(row.reachedBelow) + ",\"minima\":[";
    for (const auto& point : row.minima) {
        out += (&point == row.minima.data() ? "[" : ",[") + number(point[0]) + "," + number(point[1]) + "]";
    }
    out += R"(],"colour":{"scale":)";
    out += row.colour.logarithmic ? R"("log"})"
                                  : R"("linear","low":)" + number(row.colour.low) + R"(,"high":)" +
                                        number(row.colour.high) + "}";
    return out + ",\"mathsLibrary\":" + quoted(row.mathsLibrary) + "}";
}

} // namespace

const std::vector<MethodRow>& methodRows()
{
    static const std::vector<MethodRow> rows = buildMethodRows();
    return rows;
}

const std::vector<LandscapeRow>& landscapeRows()
{
    static const std::vector<LandscapeRow> rows = buildLandscapeRows();
    return rows;
}

const MethodRow* findMethod(const std::string& name)
{
    for (const MethodRow& row : methodRows()) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

const LandscapeRow* findLandscape(const std::string& name)
{
    for (const LandscapeRow& row : landscapeRows()) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

const Parameter* findParameter(const MethodRow& method, const std::string& option)
{
    for (const Parameter& p : method.parameters) {
        if (option == p.option) {
            return &p;
        }
    }
    return nullptr;
}

double defaultValue(const MethodRow& method, const Parameter& parameter)
{
    const std::shared_ptr<Problem> problem = landscapeRows().front().make(Maths::System);
    return parameter.get(*method.make(problem.get(), Maths::System));
}

Companion* companionOf(const Method& method)
{
    const auto* holder = dynamic_cast<const HoldsCompanion*>(&method);
    return holder != nullptr ? holder->companion() : nullptr;
}

const std::type_info& madeAs(const Method& method)
{
    const auto* holder = dynamic_cast<const HoldsCompanion*>(&method);
    return holder != nullptr ? holder->madeAs() : typeid(method);
}

namespace {

// "weight-decay" or "weight decay" as "WeightDecay": each word capitalised,
// anything but letters and digits left out.
std::string camelCase(const std::string& words)
{
    std::string out;
    bool start = true;
    for (const char c : words) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            start = true;
            continue;
        }
        out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        start = false;
    }
    return out;
}

} // namespace

std::string pythonClass(const MethodRow& method)
{
    return method.pythonClass != nullptr ? method.pythonClass : camelCase(method.label) + "Method";
}

std::string pythonAccessor(const Parameter& parameter)
{
    return parameter.accessor != nullptr ? parameter.accessor : camelCase(parameter.option);
}

std::string pythonArgument(const Parameter& parameter)
{
    if (parameter.argument != nullptr) {
        return parameter.argument;
    }
    const std::string option = parameter.option;
    if (parameter.flag) {
        return "on";
    }
    if (option == "--alpha" || option == "--epsilon") {
        return option.substr(2, 1);
    }
    if (option.rfind("--beta", 0) == 0) {
        return "b";
    }
    std::string keyword = option.substr(2);
    std::replace(keyword.begin(), keyword.end(), '-', '_');
    return keyword;
}

std::string pythonAccessor(const StateColumn& column)
{
    return column.accessor != nullptr ? column.accessor : camelCase(column.name);
}

double defaultTolerance()
{
    const std::shared_ptr<Problem> problem = landscapeRows().front().make(Maths::System);
    return methodRows().front().make(problem.get(), Maths::System)->getTolerance();
}

bool reachedGlobalMinimum(const LandscapeRow& landscape, Method::StopReason reason, double value)
{
    return reason == Method::StopReason::Converged && value < landscape.reachedBelow;
}

std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            std::array<char, 8> escape{};
            std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
            out += escape.data();
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string catalogueJson()
{
    std::string out = "{\"methods\":[";
    for (const MethodRow& row : methodRows()) {
        out += (&row == methodRows().data() ? "" : ",") + methodJson(row);
    }
    out += "],\"landscapes\":[";
    for (const LandscapeRow& row : landscapeRows()) {
        out += (&row == landscapeRows().data() ? "" : ",") + landscapeJson(row);
    }
    return out + "],\"tolerance\":" + number(defaultTolerance()) + ",\"limit\":" + number(defaultLimit) + "}";
}

} // namespace adamopt::app
