// ExpressionProblem: a function of x and y typed as a formula, with its
// gradient derived exactly from it, over a box (by default [-1, 1]^2).
//
// The language. Variables x and y; numbers as in C (3, 0.5, .5, 1e-3,
// 2.5E+2), read correctly rounded whatever the locale; constants pi and e
// (the doubles nearest pi and e). Operators + - * / from left to right; ^
// (also written **) from right to left, binding tighter than a sign: -x^2
// is -(x^2), 2^3^2 is 2^9, x^-2 is allowed. Parentheses. No implicit
// multiplication: 2x is an error. Functions of one argument: sin cos tan
// exp log sqrt abs sign tanh (log is natural; sign is -1, 0 or 1, NaN for
// NaN).
//
// Named constants. A problem may be given constants, each a name and a
// finite value: in its formula each name stands for its value, as a number
// would, and setConstant changes the value without reading the formula
// again, so that a family of landscapes (x^2 + y^2 - d*cos(2*pi*x/l), over
// d and l) is one problem whose constants are set. A name is a letter or _
// followed by letters, digits and _, and is none of x, y, pi, e or the
// functions' names; every constant given must be used by the formula. A
// constant is not an integer literal, so u^d is pow, whatever d's value.
// Its derivative is 0.
//
// Evaluation follows the tree as written, each operation rounded on its
// own, nothing reassociated or rewritten. A power whose exponent is an
// integer literal k (digits only, 0 <= k <= 64) or its negation is computed
// by multiplications from the left, ((u*u)*u)..., and 1/(that) for -k, with
// u^0 = 1; any other power is pow. The functions and pow are
// adamopt::portable's (portablemaths.h), so that a formula gives the same
// bits on every machine; sqrt and abs are exact or correctly rounded
// everywhere. So "x^2 + y^2 - cos(18*x) - cos(18*y)" computes what
// RastriginProblem(Maths::Portable) computes, bit for bit.
//
// The gradient is derived from the tree by these rules (u, v the operands,
// du, dv their derivatives), simplifying only structural zeros and ones (a
// term whose derivative is structurally 0 is left out, a factor 1 is
// dropped), the operand nodes shared, never copied:
//   u + v: du + dv        u - v: du - dv        -u: -du
//   u * v: du*v + u*dv    u / v: (du*v - u*dv) / (v*v), du/v when dv is 0
//   u^k (integer k): k*u^(k-1)*du (u^0: 0)
//   u^v, v constant: v*u^(v - 1)*du
//   u^v, u constant: u^v*log(u)*dv
//   u^v: u^v*(dv*log(u) + v*du/u)
//   sin u: cos(u)*du      cos u: -sin(u)*du     tan u: du/(cos(u)*cos(u))
//   exp u: exp(u)*du      log u: du/u           sqrt u: du/(2*sqrt(u))
//   abs u: sign(u)*du (0 at 0)                  sign u: 0
//   tanh u: (1 - tanh(u)*tanh(u))*du
// A derivative undefined where it is evaluated gives what IEEE arithmetic
// gives there (an infinity or NaN).
//
// Limits: at most 10,000 characters, and at most 200 levels of nesting
// (parentheses, function calls, signs and powers within each other).
//
// Threads: two problems share nothing; one problem's funmin and gradient
// must not run in two threads at once.
#ifndef ADAMOPT_EXPRESSIONPROBLEM_H
#define ADAMOPT_EXPRESSIONPROBLEM_H

#include "problem.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace adamopt {

namespace detail {
class Formula;
}

// A formula that cannot be read: what is wrong and the 0-based offset of the
// first character that cannot continue a formula (the text's length when it
// ends too soon).
class FormulaError : public std::invalid_argument {
public:
    FormulaError(const std::string& message, std::size_t at, std::string unknown = {});
    std::size_t getPosition() const;
    // The name that the formula uses and the language does not know, where
    // the formula does not call it as a function (a constant left without a
    // value, perhaps); otherwise empty.
    const std::string& getUnknownName() const;

private:
    std::size_t position;
    std::string unknownName;
};

// A typed function's named constants: each name with its value.
using Constants = std::vector<std::pair<std::string, double>>;

// Why name cannot name a constant (it is not a letter or _ followed by
// letters, digits and _, or it is x, y, pi, e or a function's name), in a
// sentence that names it; an empty text if it can.
std::string refusedConstantName(const std::string& name);

// The message for people: the 1-based column, the formula, and a caret
// under the column.
std::string describe(const FormulaError& error, const std::string& formula);

class ExpressionProblem : public Problem {
public:
    // Dimension 2 on [-1, 1]^2. A formula that cannot be read throws
    // FormulaError.
    explicit ExpressionProblem(const std::string& formula);

    // On the box [left, right]: two entries each, no NaN and left <= right,
    // else std::invalid_argument.
    ExpressionProblem(const std::string& formula, std::vector<double> left, std::vector<double> right);

    // With named constants, on the box [left, right]. A name that
    // refusedConstantName refuses or one given twice: std::invalid_argument
    // before the formula is read; then FormulaError if it cannot be read
    // (a name it uses that is no constant given is an unknown name); then
    // std::invalid_argument for a constant it does not use or a value that
    // is not finite. Each std::invalid_argument names the constant.
    ExpressionProblem(const std::string& formula, Constants given, std::vector<double> left,
                      std::vector<double> right);

    // Gives the constant name the value; std::invalid_argument if name is
    // not one of the problem's constants or value is not finite.
    void setConstant(const std::string& name, double value);

    // The constants with their values, in the order given.
    const Constants& getConstants() const;

    // funmin and gradient at a const point or a temporary (Problem's).
    using Problem::funmin;
    using Problem::gradient;

    // f and its gradient at (x[0], x[1]); std::out_of_range for fewer than
    // two coordinates.
    double funmin(std::vector<double>& x) override;
    std::vector<double> gradient(std::vector<double>& x) override;

    // The formula as given.
    const std::string& getFormula() const;

    // The derived df/dx (i = 0) or df/dy (i = 1) as a formula of the
    // language that reads back to the same tree (numbers in as few digits
    // as give the same double) where it is within the reader's limits (a
    // derivative can be longer or deeper than its formula); std::out_of_range
    // for another i, std::length_error past 1,000,000 characters.
    std::string getGradientFormula(int i) const;

private:
    std::string formula;
    Constants constants;
    std::vector<double> constantValues;          // constants' values, as the evaluation takes them
    std::shared_ptr<const detail::Formula> tree; // shared by copies; never changed
    std::vector<double> values;                  // this problem's scratch for evaluation
};

} // namespace adamopt

#endif
