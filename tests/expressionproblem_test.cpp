// A function typed as a formula: the language's precedence and grouping,
// its integer powers, the typed Rastrigin against RastriginProblem (with the
// portable maths a formula always uses) bit for bit, the derived gradients
// against derivatives worked by hand, the derived formulas read back, the
// errors with their columns, and the limits.
// tests/reference/formula.py checks the derivatives against sympy's and
// the values of `formulaValues` below with its own reading of the language.
#include <adamopt/expressionproblem.h>
#include <adamopt/rastriginproblem.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using adamopt::ExpressionProblem;
using adamopt::FormulaError;
using Vector = std::vector<double>;

double at(const std::string& formula, double x, double y)
{
    ExpressionProblem f(formula);
    Vector point{x, y};
    return f.funmin(point);
}

// Values worked by hand: each is exact in double precision, so the
// grouping the language prescribes decides it to the last bit.
struct ValueCase {
    const char* formula;
    double x, y, value;
};

const ValueCase formulaValues[] = {
    {"-x^2", 3, 0, -9},                                      // - binds looser than ^
    {"2^3^2", 0, 0, 512},                                    // ^ from the right: 2^9
    {"2**3**2", 0, 0, 512},                                  // ** is ^
    {"1 - 2 - 3", 0, 0, -4},                                 // - from the left
    {"8/4/2", 0, 0, 1},                                      // / from the left
    {"x^-2", 2, 0, 0.25},                                    // a signed exponent
    {"(-2)^2", 0, 0, 4},                                     //
    {"1e-3*1000", 0, 0, 1},                                  // 1e-3 is a number ...
    {"2*e - e - e", 0, 0, 0},                                // ... and e a constant
    {".5 + 2.5E+2 + 3.", 0, 0, 253.5},                       // C's number forms
    {"x^0", std::numeric_limits<double>::quiet_NaN(), 0, 1}, // u^0 = 1
    {"-x*y", 3, 5, -15},                                     //
    {"x - -y", 3, 5, 8},                                     //
    {"+x", 7, 0, 7},                                         //
    {"abs(x) + sign(y)", -3, -2, 2},                         //
    {"sqrt(x*x + y*y)", 3, 4, 5},                            //
};

TEST(ExpressionProblem, TheLanguageGroupsAsWritten)
{
    for (const ValueCase& c : formulaValues) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(at(c.formula, c.x, c.y), c.value);
    }
}

// An integer power is multiplications from the left, 1/(that) for a negative
// one; any other exponent is pow. x = 1 + 2^-30: x^3 by (x*x)*x rounds
// differently from pow(x, 3), which is correctly rounded, at this x.
TEST(ExpressionProblem, IntegerPowersAreMultiplicationsFromTheLeft)
{
    for (const double x : {1.0000000009313226, 0.1, 1.7, -3.3}) {
        SCOPED_TRACE(x);
        const double cube = (x * x) * x;
        EXPECT_EQ(at("x^3", x, 0), cube);
        EXPECT_EQ(at("x^-3", x, 0), 1.0 / cube);
        double sixtyFour = x;
        for (int i = 1; i < 64; i++) {
            sixtyFour = sixtyFour * x;
        }
        EXPECT_EQ(at("x^64", x, 0), sixtyFour);
        EXPECT_EQ(at("x^65", x, 0), std::pow(x, 65.0));
        EXPECT_EQ(at("x^3.0", x, 0), std::pow(x, 3.0));
    }
}

// The typed Rastrigin computes what RastriginProblem with the portable maths
// computes, its value and its derived gradient, bit for bit, near and far
// from the square.
TEST(ExpressionProblem, TypedRastriginIsRastriginProblem)
{
    ExpressionProblem typed("x^2 + y^2 - cos(18*x) - cos(18*y)");
    adamopt::RastriginProblem rastrigin(adamopt::Maths::Portable);
    EXPECT_EQ(typed.getDimension(), 2);
    EXPECT_EQ(typed.getLeftMargin(), (Vector{-1.0, -1.0}));
    EXPECT_EQ(typed.getRightMargin(), (Vector{1.0, 1.0}));
    for (const double a : {-0.3688042831461896, 0.0, 1e-300, 0.5, -1.0, 7.25, -1e6}) {
        for (const double b : {-0.4301131914509987, 0.25, -3.5}) {
            Vector p{a, b};
            SCOPED_TRACE(testing::Message() << a << ", " << b);
            EXPECT_EQ(typed.funmin(p), rastrigin.funmin(p));
            EXPECT_EQ(typed.gradient(p), rastrigin.gradient(p));
        }
    }
}

// Each rule of the derivation against the derivative worked by hand, at
// points where both are finite; the derived formula read back gives the
// same values bit for bit.
struct GradientCase {
    const char* formula;
    std::function<Vector(double, double)> byHand;
};

const GradientCase gradients[] = {
    {"x*y + x/y - y",
     [](double x, double y) {
         return Vector{y + 1 / y, x - x / (y * y) - 1};
     }},
    {"-x^3 + y^-2",
     [](double x, double y) {
         return Vector{-3 * x * x, -2 / (y * y * y)};
     }},
    {"x^y",
     [](double x, double y) {
         return Vector{y * std::pow(x, y - 1), std::pow(x, y) * std::log(x)};
     }},
    {"2^x * y^2.5",
     [](double x, double y) {
         return Vector{std::pow(2, x) * std::log(2.0) * std::pow(y, 2.5),
                       std::pow(2, x) * 2.5 * std::pow(y, 1.5)};
     }},
    {"sin(x*y) + cos(x) - tan(y)",
     [](double x, double y) {
         return Vector{std::cos(x * y) * y - std::sin(x),
                       std::cos(x * y) * x - 1 / (std::cos(y) * std::cos(y))};
     }},
    {"exp(x - y) + log(x*y) + sqrt(x + y)",
     [](double x, double y) {
         const double e = std::exp(x - y);
         const double s = 1 / (2 * std::sqrt(x + y));
         return Vector{e + 1 / x + s, -e + 1 / y + s};
     }},
    {"abs(x - 1) + tanh(y)",
     [](double x, double y) {
         const double t = std::tanh(y);
         return Vector{x > 1 ? 1.0 : (x < 1 ? -1.0 : 0.0), 1 - t * t};
     }},
    {"pi*x + e",
     [](double, double) {
         return Vector{3.141592653589793, 0};
     }},
    // Its derivative's exponent 10 must read back as an integer power (the
    // fuzzer found it written as 1e+01, which reads back as pow).
    {"2 + (x + y^3 - 7)^11",
     [](double x, double y) {
         const double d = 11 * std::pow(x + y * y * y - 7, 10);
         return Vector{d, d * 3 * y * y};
     }},
};

TEST(ExpressionProblem, DerivedGradientsAreTheDerivativesWorkedByHand)
{
    for (const GradientCase& c : gradients) {
        ExpressionProblem f(c.formula);
        const ExpressionProblem dx(f.getGradientFormula(0));
        const ExpressionProblem dy(f.getGradientFormula(1));
        for (const double x : {0.7, 1.0, 1.3, 2.1}) {
            for (const double y : {0.4, 1.9}) {
                SCOPED_TRACE(testing::Message()
                             << c.formula << " at " << x << ", " << y << ": " << f.getGradientFormula(0)
                             << " | " << f.getGradientFormula(1));
                Vector p{x, y};
                const Vector g = f.gradient(p);
                const Vector expected = c.byHand(x, y);
                for (std::size_t i = 0; i < 2; i++) {
                    EXPECT_NEAR(g[i], expected[i], 1e-12 * (1 + std::fabs(expected[i])));
                }
                ExpressionProblem readX = dx;
                ExpressionProblem readY = dy;
                EXPECT_EQ(readX.funmin(p), g[0]);
                EXPECT_EQ(readY.funmin(p), g[1]);
            }
        }
    }
}

TEST(ExpressionProblem, AbsHasDerivativeZeroAtZeroAndUndefinedDerivativesAreIeee)
{
    ExpressionProblem f("abs(x) + sqrt(y) + log(x)");
    Vector origin{0.0, 0.0};
    const Vector g = f.gradient(origin);
    EXPECT_EQ(g[0], INFINITY); // sign(0) + 1/0: 0 + inf
    EXPECT_EQ(g[1], INFINITY); // 1/(2*sqrt(0))
    ExpressionProblem a("abs(x)");
    EXPECT_EQ(a.gradient(origin)[0], 0.0);
    EXPECT_EQ(a.getGradientFormula(0), "sign(x)");
    EXPECT_EQ(a.getGradientFormula(1), "0");
}

// Each bad formula with the offset of the first token that cannot continue
// it (the length when it ends too soon) and what the message says.
struct BadCase {
    const char* formula;
    std::size_t position;
    const char* says;
};

const BadCase bad[] = {
    {"2x", 1, "write 2*x"},
    {"x y", 2, "write x*y"},
    {"sin(x)cos(y)", 6, "write sin(x)*cos(y)"},
    {"0,5", 1, "with a point"},
    {"foo(x)", 0, "the known names are x, y, pi, e, sin"},
    {"x +", 3, "ends too soon"},
    {"", 0, "ends too soon"},
    {"(x", 2, "column 1 is not closed"},
    {"x)", 1, "closes nothing"},
    {"sin x", 4, "parentheses"},
    {"1e400", 0, "too large"},
    {"x ^ ^ 2", 4, "unexpected '^'"},
    {"x # 2", 2, "unexpected '#'"},
    // Signs copied from print: named whole (not a lone UTF-8 byte), with the
    // ASCII to write; the offset is in bytes.
    {"x \u2212 y", 2, "unexpected '\u2212': write -"},
    {"2\u00d7x", 1, "unexpected '\u00d7': write *"},
    {"x\u00b2", 1, "unexpected '\u00b2': write ^2"},
    {"\u00e9", 0, "unexpected '\u00e9'"},
};

TEST(ExpressionProblem, BadFormulasAreRefusedAtTheirFirstBadToken)
{
    for (const BadCase& c : bad) {
        SCOPED_TRACE(c.formula);
        try {
            ExpressionProblem f(c.formula);
            ADD_FAILURE() << "accepted";
        } catch (const FormulaError& e) {
            EXPECT_EQ(e.getPosition(), c.position);
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    try {
        ExpressionProblem f("2x");
    } catch (const std::invalid_argument& e) { // FormulaError is an invalid_argument
        EXPECT_EQ(adamopt::describe(dynamic_cast<const FormulaError&>(e), "2x"),
                  "column 2: an operator is missing: write 2*x, not 2x\n  2x\n   ^\n");
    }
    // The message names the character whole and the caret stands under it.
    const std::string squared = "x\u00b2 + y";
    try {
        ExpressionProblem f(squared);
    } catch (const FormulaError& e) {
        EXPECT_EQ(adamopt::describe(e, squared),
                  "column 2: unexpected '\u00b2': write ^2\n  " + squared + "\n   ^\n");
    }
}

TEST(ExpressionProblem, LimitsAreRefusedNeverOverflowed)
{
    const std::string parens = std::string(100000, '(') + "x" + std::string(100000, ')');
    EXPECT_THROW(ExpressionProblem f(parens), FormulaError);
    const std::string deep = std::string(201, '(') + "x" + std::string(201, ')');
    EXPECT_THROW(ExpressionProblem f(deep), FormulaError);
    const std::string signs = std::string(5000, '-') + "x";
    EXPECT_THROW(ExpressionProblem f(signs), FormulaError);
    const std::string fine = std::string(150, '(') + "x" + std::string(150, ')');
    EXPECT_EQ(at(fine, 2, 0), 2);
    std::string chain = "x"; // a long chain is a loop, not a nesting
    while (chain.size() + 2 <= 10000) {
        chain += "+x";
    }
    ExpressionProblem sum(chain);
    Vector p{1.0, 0.0};
    EXPECT_EQ(sum.funmin(p), 5000.0);
    EXPECT_EQ(sum.gradient(p)[0], 5000.0);
    EXPECT_THROW(ExpressionProblem f(chain + "+x"), FormulaError);
}

// Named constants: values worked by hand, each exact in double precision.
struct ConstantCase {
    const char* formula;
    adamopt::Constants constants;
    double x, y, value;
};

const ConstantCase constantValues[] = {
    {"a*x + b*y^2 - c", {{"a", 3}, {"b", 0.5}, {"c", 2}}, 2, 4, 12}, // 6 + 8 - 2
    {"x^k", {{"k", 3}}, 2, 0, 8},                                    // pow, exact here
    {"-d^2", {{"d", 3}}, 0, 0, -9},                                  // binds as a number: -(d^2)
    {"d - d2 - d_2", {{"d", 1}, {"d2", 2}, {"d_2", 4}}, 0, 0, -5},   // digits and _ in names
    {"2*E + (e - e)", {{"E", 1.5}}, 0, 0, 3},                        // E is not e
    {"x*s + y/s", {{"s", -0.25}}, 8, 1, -6},                         // -2 + -4
};

TEST(ExpressionProblem, ConstantsStandForTheirValues)
{
    for (const ConstantCase& c : constantValues) {
        SCOPED_TRACE(c.formula);
        ExpressionProblem f(c.formula, c.constants, {-1.0, -1.0}, {1.0, 1.0});
        Vector p{c.x, c.y};
        EXPECT_EQ(f.funmin(p), c.value);
        EXPECT_EQ(f.getConstants(), c.constants);
    }
    // The gradient by hand: (a, b*2*y), 0 for a constant; setConstant
    // changes one copy's value and not the other's, which shares its tree.
    ExpressionProblem f("a*x + b*y^2 - c", {{"a", 3}, {"b", 0.5}, {"c", 2}}, {-1.0, -1.0}, {1.0, 1.0});
    const ExpressionProblem before = f;
    Vector p{2.0, 4.0};
    EXPECT_EQ(f.gradient(p), (Vector{3, 4}));
    f.setConstant("b", 0.25);
    f.setConstant("a", -1);
    EXPECT_EQ(f.funmin(p), 0.0); // -2 + 4 - 2
    EXPECT_EQ(f.gradient(p), (Vector{-1, 2}));
    ExpressionProblem g = before;
    EXPECT_EQ(g.funmin(p), 12.0);
    EXPECT_EQ(f.getGradientFormula(0), "a");
    EXPECT_EQ(f.getGradientFormula(1), "b*(2*y)");
    // An exponent that is a constant is pow, as 3.0 would be, never
    // multiplications: at x = 1.3, (x*x)*x is 2.1970000000000005 and the
    // double nearest x^3 is 2.197 (both by Python, the second with exact
    // rationals: float(Fraction(1.3)**3)).
    ExpressionProblem power("x^k", {{"k", 3}}, {-1.0, -1.0}, {1.0, 1.0});
    ExpressionProblem cube("x^3");
    Vector q{1.3, 0.0};
    EXPECT_EQ(power.funmin(q), 2.197);
    EXPECT_EQ(cube.funmin(q), 2.1970000000000005);
}

// Liu's roughness family with d = 1 and 2*pi/l = 18 (k = 18 here): each
// product by 1 is exact, so it is RastriginProblem, value and gradient, bit
// for bit.
TEST(ExpressionProblem, ARastriginWithConstantsIsRastriginProblem)
{
    ExpressionProblem typed("x^2 + y^2 - d*cos(k*x) - d*cos(k*y)", {{"d", 1}, {"k", 18}}, {-1.0, -1.0},
                            {1.0, 1.0});
    adamopt::RastriginProblem rastrigin(adamopt::Maths::Portable);
    for (const double a : {-0.3688042831461896, 0.5, -1.0, 7.25}) {
        for (const double b : {-0.4301131914509987, 0.25}) {
            Vector p{a, b};
            SCOPED_TRACE(testing::Message() << a << ", " << b);
            EXPECT_EQ(typed.funmin(p), rastrigin.funmin(p));
            EXPECT_EQ(typed.gradient(p), rastrigin.gradient(p));
        }
    }
}

// Each misuse of a constant: refused with std::invalid_argument naming it,
// or (a name the formula uses without a value) FormulaError naming it.
TEST(ExpressionProblem, ConstantsAreCheckedAndNamed)
{
    const Vector left{-1.0, -1.0};
    const Vector right{1.0, 1.0};
    struct Refused {
        const char* formula;
        adamopt::Constants constants;
        const char* says;
    };
    const Refused refused[] = {
        {"x", {{"x", 1}}, "'x' cannot name a constant: it is a name of the language"},
        {"y", {{"y", 1}}, "'y' cannot name"},
        {"pi", {{"pi", 3}}, "'pi' cannot name"},
        {"e", {{"e", 2}}, "'e' cannot name"},
        {"tanh(x)", {{"tanh", 2}}, "'tanh' cannot name"},
        {"d", {{"2d", 2}}, "'2d' cannot name a constant: a name is a letter or _"},
        {"d", {{"", 2}}, "'' cannot name"},
        {"d", {{"a-b", 2}}, "'a-b' cannot name"},
        {"d", {{"d", 1}, {"d", 2}}, "the constant d is given twice"},
        {"d*x", {{"d", 1}, {"q", 2}}, "the formula uses no constant q"},
        {"d*x", {{"d", std::numeric_limits<double>::quiet_NaN()}}, "the constant d takes a finite value"},
        {"d*x", {{"d", INFINITY}}, "the constant d takes a finite value"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.says);
        try {
            ExpressionProblem f(c.formula, c.constants, left, right);
            ADD_FAILURE() << "accepted";
        } catch (const FormulaError& e) {
            ADD_FAILURE() << e.what();
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(adamopt::refusedConstantName("delta_2"), "");
    ExpressionProblem f("d*x", {{"d", 1}}, left, right);
    EXPECT_THROW(f.setConstant("q", 1), std::invalid_argument);
    EXPECT_THROW(f.setConstant("d", NAN), std::invalid_argument);
    Vector p{2.0, 0.0};
    EXPECT_EQ(f.funmin(p), 2.0); // a refused value leaves the one before
    // A name the formula uses without a value is an unknown name, named,
    // with the constants that are known; a call of an unknown name is no
    // constant.
    try {
        ExpressionProblem g("x^2 + d*l", {{"d", 1}}, left, right);
        ADD_FAILURE() << "accepted";
    } catch (const FormulaError& e) {
        EXPECT_EQ(e.getPosition(), 8U);
        EXPECT_EQ(e.getUnknownName(), "l");
        EXPECT_NE(std::string(e.what()).find("sign, tanh, and the constants d"), std::string::npos)
            << e.what();
    }
    try {
        ExpressionProblem g("l (x)");
        ADD_FAILURE() << "accepted";
    } catch (const FormulaError& e) {
        EXPECT_EQ(e.getUnknownName(), "");
        EXPECT_EQ(std::string(e.what()), "unknown name 'l': the known names are x, y, pi, e, sin, cos, tan, "
                                         "exp, log, sqrt, abs, sign, tanh");
    }
}

TEST(ExpressionProblem, BoxesAndIndicesAreChecked)
{
    ExpressionProblem boxed("x", {-5.0, 0.0}, {5.0, 0.0});
    EXPECT_EQ(boxed.getRightMargin(), (Vector{5.0, 0.0}));
    EXPECT_EQ(boxed.getFormula(), "x");
    EXPECT_THROW(ExpressionProblem f("x", {1.0, 0.0}, {0.0, 1.0}), std::invalid_argument);
    EXPECT_THROW(ExpressionProblem f("x", {NAN, 0.0}, {0.0, 1.0}), std::invalid_argument);
    EXPECT_THROW(ExpressionProblem f("x", {0.0}, {1.0}), std::invalid_argument);
    EXPECT_THROW(static_cast<void>(boxed.getGradientFormula(2)), std::out_of_range);
    Vector shortPoint{1.0};
    EXPECT_THROW(boxed.funmin(shortPoint), std::out_of_range);
}

} // namespace
