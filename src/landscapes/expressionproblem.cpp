#include "expressionproblem.h"
#include "detail/exactness.h"
#include "formula/formula.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace adamopt {

FormulaError::FormulaError(const std::string& message, std::size_t at, std::string unknown)
    : std::invalid_argument(message), position(at), unknownName(std::move(unknown))
{
}

std::size_t FormulaError::getPosition() const
{
    return position;
}

const std::string& FormulaError::getUnknownName() const
{
    return unknownName;
}

std::string refusedConstantName(const std::string& name)
{
    return detail::refusedConstantName(name);
}

namespace {

// The constants' names, each checked, none twice.
std::vector<std::string> namesOf(const Constants& constants)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : constants) {
        const std::string refused = refusedConstantName(name);
        if (!refused.empty()) {
            throw std::invalid_argument("ExpressionProblem: " + refused);
        }
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            throw std::invalid_argument("ExpressionProblem: the constant " + name + " is given twice");
        }
        names.push_back(name);
    }
    return names;
}

void checkValue(const std::string& name, double value)
{
    if (!std::isfinite(value)) {
        throw std::invalid_argument("ExpressionProblem: the constant " + name + " takes a finite value");
    }
}

} // namespace

std::string describe(const FormulaError& error, const std::string& formula)
{
    // Columns count characters, not bytes: a UTF-8 character's continuation
    // bytes (10xxxxxx) add none.
    std::size_t column = 0;
    for (std::size_t i = 0; i < error.getPosition() && i < formula.size(); i++) {
        column += (static_cast<unsigned char>(formula[i]) & 0xC0U) == 0x80U ? 0 : 1;
    }
    return "column " + std::to_string(column + 1) + ": " + error.what() + "\n  " + formula + "\n  " +
           std::string(column, ' ') + "^\n";
}

ExpressionProblem::ExpressionProblem(const std::string& f) : ExpressionProblem(f, {-1.0, -1.0}, {1.0, 1.0}) {}

ExpressionProblem::ExpressionProblem(const std::string& f, std::vector<double> left,
                                     std::vector<double> right)
    : ExpressionProblem(f, {}, std::move(left), std::move(right))
{
}

ExpressionProblem::ExpressionProblem(const std::string& f, Constants given, std::vector<double> left,
                                     std::vector<double> right)
    : Problem(2),
      formula(f),
      constants(std::move(given)),
      tree(std::make_shared<const detail::Formula>(f, namesOf(constants)))
{
    for (std::size_t k = 0; k < constants.size(); k++) {
        if (!tree->uses(static_cast<int>(k))) {
            throw std::invalid_argument("ExpressionProblem: the formula uses no constant " +
                                        constants[k].first);
        }
        checkValue(constants[k].first, constants[k].second);
        constantValues.push_back(constants[k].second);
    }
    if (left.size() != 2 || right.size() != 2) {
        throw std::invalid_argument("ExpressionProblem: a box needs two bounds on each side");
    }
    for (std::size_t i = 0; i < 2; i++) {
        if (!(left[i] <= right[i])) {
            throw std::invalid_argument(
                "ExpressionProblem: each left bound must be a number at most its right bound");
        }
    }
    setLeftMargin(left);
    setRightMargin(right);
}

void ExpressionProblem::setConstant(const std::string& name, double value)
{
    for (std::size_t k = 0; k < constants.size(); k++) {
        if (constants[k].first == name) {
            checkValue(name, value);
            constants[k].second = value;
            constantValues[k] = value;
            return;
        }
    }
    throw std::invalid_argument("ExpressionProblem: no constant named " + name);
}

const Constants& ExpressionProblem::getConstants() const
{
    return constants;
}

double ExpressionProblem::funmin(std::vector<double>& x)
{
    tree->evaluate(x, constantValues, 0, values);
    return values[static_cast<std::size_t>(tree->root())];
}

std::vector<double> ExpressionProblem::gradient(std::vector<double>& x)
{
    tree->evaluate(x, constantValues, 1, values);
    return {values[static_cast<std::size_t>(tree->derivative(0))],
            values[static_cast<std::size_t>(tree->derivative(1))]};
}

const std::string& ExpressionProblem::getFormula() const
{
    return formula;
}

std::string ExpressionProblem::getGradientFormula(int i) const
{
    if (i != 0 && i != 1) {
        throw std::out_of_range("getGradientFormula: i is 0 (df/dx) or 1 (df/dy)");
    }
    return tree->text(tree->derivative(i));
}

} // namespace adamopt
