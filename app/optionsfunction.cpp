// The typed function's options (app/options.h): --let's named constants,
// and the function read, checked and built on its box with them.
#include "options.h"
#include "rundescription.h"

#include <adamopt/expressionproblem.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace adamopt::app {

namespace {

// A typed function as the final type that shared_ptr destroys.
struct TypedFunction final : ExpressionProblem {
    using ExpressionProblem::ExpressionProblem;
};

const std::vector<double> unitBox{-1.0, 1.0, -1.0, 1.0};

} // namespace

// NAME=VALUE,NAME=VALUE...: each name one that a constant may have, none
// twice; a name given before takes the new value.
Options::Parsed Options::takeLet(const std::string& text)
{
    Constants read;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        const std::string item =
            text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        const std::size_t equals = item.find('=');
        double value = 0.0;
        if (equals == std::string::npos || !parseNumber(item.substr(equals + 1).c_str(), value)) {
            error = "--let takes NAME=VALUE[,NAME=VALUE...], each VALUE a finite number, not '" + text + "'";
            return Parsed::Bad;
        }
        const std::string name = item.substr(0, equals);
        const std::string refused = refusedConstantName(name);
        const bool twice =
            std::any_of(read.begin(), read.end(), [&name](const auto& c) { return c.first == name; });
        if (!refused.empty() || twice) {
            error = "--let " + text + ": " + (twice ? "it names " + name + " twice" : refused);
            return Parsed::Bad;
        }
        read.emplace_back(name, value);
        if (comma == std::string::npos) {
            break;
        }
        begin = comma + 1;
    }
    for (const auto& [name, value] : read) {
        setConstant(run.constants, name, value);
    }
    return Parsed::Taken;
}

std::shared_ptr<ExpressionProblem> typedFunction(const RunDescription& run)
{
    const std::vector<double>& b = run.box.empty() ? unitBox : run.box;
    return std::make_shared<TypedFunction>(run.function, run.constants, std::vector<double>{b[0], b[2]},
                                           std::vector<double>{b[1], b[3]});
}

std::string refusedFunction(const RunDescription& run)
{
    try {
        typedFunction(run);
    } catch (const FormulaError& e) {
        const std::string& name = e.getUnknownName();
        return "--function: " + describe(e, run.function) +
               (name.empty() ? "" : "  (a constant takes its value from --let " + name + "=VALUE)\n");
    } catch (const std::invalid_argument& e) {
        // Every constant --let gives is used: one that is not is a typing error.
        const std::string why = e.what();
        return "--let: " + why.substr(why.find(": ") + 2);
    }
    return {};
}

bool Options::definesConstant(const std::string& name) const
{
    return app::definesConstant(run, name);
}

const std::string& Options::function() const
{
    return run.function;
}

const Constants& Options::constants() const
{
    return run.constants;
}

std::string Options::gradientText() const
{
    const std::shared_ptr<ExpressionProblem> f = typedFunction(run);
    return "df/dx = " + f->getGradientFormula(0) + "\ndf/dy = " + f->getGradientFormula(1) + "\n";
}

} // namespace adamopt::app
