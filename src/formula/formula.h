// The formula behind ExpressionProblem: read into a tree of nodes, each
// node's operands before it, so that evaluating, deriving and printing are
// loops over the nodes and never recurse (a deep formula cannot overflow a
// stack). The derivatives are more nodes of the same list, sharing the
// formula's own.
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
    };

    // Reads text (throws FormulaError) and derives df/dx and df/dy.
    explicit Formula(const std::string& text);

    // Evaluates, at point (x, y), the nodes that f (which = 0) or the
    // gradient (which = 1) needs into values (resized as needed; the others
    // are left as they were).
    void evaluate(const std::vector<double>& point, int which, std::vector<double>& values) const;

    int root() const { return roots[0]; }
    int derivative(int i) const { return roots[1 + i]; }
    int size() const { return static_cast<int>(nodes.size()); }

    // The formula of node last in the language.
    std::string text(int last) const;

    // f (which = 0) or the gradient (which = 1) as the body of a Python
    // function of x and y with the same operations in the same order: a
    // line t1 = ... for each subexpression used twice or nested deeply,
    // then the return (the gradient as a list of two). Integer powers are
    // multiplications, numbers are floats; a division, another power and
    // each function are calls of helpers of their own names (div, power,
    // sin, ...) that the script defines.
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
    std::array<int, 3> roots{-1, -1, -1};   // f, df/dx, df/dy
    std::array<std::vector<int>, 2> needed; // the nodes f, and the gradient, need, in order
};

// The functions of the language by name.
struct FunctionName {
    const char* name;
    Formula::Op op;
};
const std::array<FunctionName, 9>& functionNames();

// Reads text into nodes, each passed to add, which returns its index; the
// root's index, or FormulaError (formulareader.cpp).
int read(const std::string& text, const std::function<int(Formula::Node)>& add);

} // namespace adamopt::detail

#endif
