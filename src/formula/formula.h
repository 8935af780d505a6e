// The formula behind ExpressionProblem: read into a tree of nodes, each
// node's operands before it, so that evaluating, deriving and printing are
// loops over the nodes and never recurse (a deep formula cannot overflow a
// stack). The derivatives are more nodes of the same list, sharing the
// formula's own. A named constant is a leaf whose value the evaluation is
// given, so that one tree serves every value of the constants.
#ifndef ADAMOPT_DETAIL_FORMULA_H
#define ADAMOPT_DETAIL_FORMULA_H

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace adamopt::detail {

class Formula {
public:
    enum class Op : unsigned char {
        Number,
        X,
        Y,
        Constant,
        Neg,
        Add,
        Sub,
        Mul,
        Div,
        IntPower,
        Power,
        Sin,
        Cos,
        Tan,
        Exp,
        Log,
        Sqrt,
        Abs,
        Sign,
        Tanh
    };
    struct Node {
        Op op;
        int a = -1;                 // first operand
        int b = -1;                 // second operand
        double number = 0.0;        // a Number's value
        int power = 0;              // an IntPower's exponent
        const char* name = nullptr; // a Number spelled pi or e
        bool integer = false;       // a Number spelled as digits alone
        int constant = -1;          // a Constant's place in the formula's constants
    };

    // Reads text (throws FormulaError), in which each of constants (names
    // that refusedConstantName accepts, no two alike) is a named constant,
    // and derives df/dx and df/dy.
    explicit Formula(const std::string& text, std::vector<std::string> constants = {});

    // Evaluates, at point (x, y) with the constants' values (one for each of
    // constants(), in its order), the nodes that f (which = 0) or the
    // gradient (which = 1) needs into values (resized as needed; the others
    // are left as they were).
    void evaluate(const std::vector<double>& point, const std::vector<double>& constants, int which,
                  std::vector<double>& values) const;

    // The constants' names, as given; whether the formula uses constant k.
    const std::vector<std::string>& constants() const { return names; }
    bool uses(int k) const;

    int root() const { return roots[0]; }
    int derivative(int i) const { return roots[1 + i]; }
    int size() const { return static_cast<int>(nodes.size()); }

    // The formula of node last in the language.
    std::string text(int last) const;

    // f (which = 0) or the gradient (which = 1) as the body of a Python
    // function of x and y with the same operations in the same order: a
    // line t1 = ... for each subexpression used twice or nested deeply,
    // then the return (the gradient as a list of two). Integer powers are
    // multiplications, numbers are floats, a constant is its name (a
    // variable the script defines); a division, another power and each
    // function are calls of helpers of their own names (div, power, sin,
    // ...) that the script defines.
    std::string python(int which) const;

    static constexpr std::size_t mostCharacters = 10000;
    static constexpr int mostDepth = 200;

private:
    int add(Node node);
    int number(double value);
    int derive(int variable);
    int deriveNode(int i, int variable, const std::vector<int>& d);
    int plus(int a, int b);
    int times(int a, int b);
    int value(int a);
    void collect(int which);

    std::vector<Node> nodes;
    std::vector<std::string> names;         // the constants
    std::array<int, 3> roots{-1, -1, -1};   // f, df/dx, df/dy
    std::array<std::vector<int>, 2> needed; // the nodes f, and the gradient, need, in order
};

// The functions of the language by name.
struct FunctionName {
    const char* name;
    Formula::Op op;
};
const std::array<FunctionName, 9>& functionNames();

// Reads text, in which each of constants names a Constant, into nodes, each
// passed to add, which returns its index; the root's index, or FormulaError
// (formulareader.cpp).
int read(const std::string& text, const std::vector<std::string>& constants,
         const std::function<int(Formula::Node)>& add);

// Why name cannot name a constant (it is not a name of the language's
// form, or it is x, y, pi, e or a function's name), or empty
// (formulareader.cpp).
std::string refusedConstantName(const std::string& name);

} // namespace adamopt::detail

#endif
