#include "formula.h"
#include "detail/exactness.h"
#include "portablemaths.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace adamopt::detail {

namespace {

using Op = Formula::Op;
using Node = Formula::Node;

// An integer exponent k that the language computes by multiplications:
// a digits-only literal up to 64, or its negation.
bool integerExponent(const std::vector<Node>& nodes, int exponent, int& k)
{
    const Node* e = &nodes[static_cast<std::size_t>(exponent)];
    const bool negative = e->op == Op::Neg;
    if (negative) {
        e = &nodes[static_cast<std::size_t>(e->a)];
    }
    if (e->op != Op::Number || !e->integer || e->number > 64.0) {
        return false;
    }
    k = static_cast<int>(e->number);
    k = negative ? -k : k;
    return true;
}

// The functions come from adamopt::portable, so that a typed function gives
// the same bits on every machine, in the page and in the PyTorch script.
double evaluateFunction(Op op, double u)
{
    switch (op) {
    case Op::Sin:
        return portable::sin(u);
    case Op::Cos:
        return portable::cos(u);
    case Op::Tan:
        return portable::tan(u);
    case Op::Exp:
        return portable::exp(u);
    case Op::Log:
        return portable::log(u);
    case Op::Sqrt:
        return std::sqrt(u);
    case Op::Abs:
        return std::fabs(u);
    case Op::Sign:
        return std::isnan(u) ? u : (u > 0.0 ? 1.0 : (u < 0.0 ? -1.0 : 0.0));
    case Op::Tanh:
        return portable::tanh(u);
    default:
        return std::nan("");
    }
}

} // namespace

Formula::Formula(const std::string& text, std::vector<std::string> constants) : names(std::move(constants))
{
    roots[0] = read(text, names, [this](Node node) { return add(node); });
    roots[1] = derive(0);
    roots[2] = derive(1);
    collect(0);
    collect(1);
}

bool Formula::uses(int k) const
{
    return std::any_of(nodes.begin(), nodes.end(),
                       [k](const Node& n) { return n.op == Op::Constant && n.constant == k; });
}

// What an evaluation needs (which = 0: f; 1: the gradient): the nodes
// reachable from its roots, found from the last down (operands always come
// before their node).
void Formula::collect(int which)
{
    std::vector<bool> reached(nodes.size(), false);
    for (int r = which == 0 ? 0 : 1; r <= (which == 0 ? 0 : 2); r++) {
        reached[static_cast<std::size_t>(roots.at(static_cast<std::size_t>(r)))] = true;
    }
    for (std::size_t i = nodes.size(); i-- > 0;) {
        for (const int operand : {nodes[i].a, nodes[i].b}) {
            if (reached[i] && operand >= 0) {
                reached[static_cast<std::size_t>(operand)] = true;
            }
        }
    }
    std::vector<int>& list = needed.at(static_cast<std::size_t>(which));
    for (std::size_t i = 0; i < nodes.size(); i++) {
        if (reached[i]) {
            list.push_back(static_cast<int>(i));
        }
    }
}

// Appends node (a Power with an integer exponent becomes an IntPower) and
// returns its index.
int Formula::add(Node node)
{
    int k = 0;
    if (node.op == Op::Power && integerExponent(nodes, node.b, k)) {
        node.op = Op::IntPower;
        node.power = k;
    }
    nodes.push_back(node);
    return static_cast<int>(nodes.size()) - 1;
}

namespace {
constexpr int zero = -1; // a derivative that is structurally 0
constexpr int one = -2;  // and 1
} // namespace

int Formula::number(double value)
{
    Node n{Op::Number};
    n.number = value;
    n.integer = true; // every number a derivation makes is a whole one
    return add(n);
}

// The structural simplifications: a derivative that is 0 leaves its term
// out, a factor 1 is dropped.
int Formula::value(int a)
{
    return a == one ? number(1) : a;
}

int Formula::plus(int a, int b)
{
    if (a == zero || b == zero) {
        return a == zero ? b : a;
    }
    return add({Op::Add, value(a), value(b)});
}

int Formula::times(int a, int b)
{
    if (a == zero || b == zero) {
        return zero;
    }
    if (a == one || b == one) {
        return a == one ? b : a;
    }
    return add({Op::Mul, a, b});
}

int Formula::derive(int variable)
{
    std::vector<int> d(nodes.size(), zero);
    const std::size_t count = nodes.size();
    for (std::size_t i = 0; i < count; i++) {
        d[i] = deriveNode(static_cast<int>(i), variable, d);
    }
    const int root = d[static_cast<std::size_t>(roots[0])];
    return root == zero ? number(0) : value(root);
}

// The derivative of node i by the rule of its operation (the header lists
// them), from its operands' derivatives in d.
// One case per rule, as the header lists them; i is the node, variable 0 for x and 1 for y.
// NOLINTNEXTLINE(readability-function-cognitive-complexity,bugprone-easily-swappable-parameters)
int Formula::deriveNode(int i, int variable, const std::vector<int>& d)
{
    const Node n = nodes[static_cast<std::size_t>(i)];
    const int da = n.a >= 0 ? d[static_cast<std::size_t>(n.a)] : zero;
    const int db = n.b >= 0 ? d[static_cast<std::size_t>(n.b)] : zero;
    if (n.op == Op::X || n.op == Op::Y) {
        return (n.op == Op::X) == (variable == 0) ? one : zero;
    }
    if (da == zero && db == zero) {
        return zero; // a constant
    }
    switch (n.op) {
    case Op::Neg:
        return add({Op::Neg, value(da)});
    case Op::Add:
        return plus(da, db);
    case Op::Sub:
        if (db == zero) {
            return da;
        }
        return da == zero ? add({Op::Neg, value(db)}) : add({Op::Sub, value(da), value(db)});
    case Op::Mul:
        return plus(times(da, n.b), times(n.a, db));
    case Op::Div: {
        if (db == zero) {
            return add({Op::Div, value(da), n.b});
        }
        const int right = value(times(n.a, db));
        const int upper = da == zero ? add({Op::Neg, right}) : add({Op::Sub, value(times(da, n.b)), right});
        return add({Op::Div, upper, add({Op::Mul, n.b, n.b})});
    }
    case Op::IntPower: {
        const int k = n.power;
        if (k == 0) {
            return zero;
        }
        const int factor = k > 0 ? number(k) : add({Op::Neg, number(-k)});
        int reduced = n.a; // u^(k-1)
        if (k - 1 != 1) {
            const int e = k - 1 >= 0 ? number(k - 1) : add({Op::Neg, number(1 - k)});
            reduced = k - 1 == 0 ? one : add({Op::Power, n.a, e});
        }
        return times(times(factor, reduced), da);
    }
    case Op::Power:
        if (db == zero) {
            const int reduced = add({Op::Power, n.a, add({Op::Sub, n.b, number(1)})});
            return times(times(n.b, reduced), da);
        }
        if (da == zero) {
            return times(times(i, add({Op::Log, n.a})), db);
        }
        return add({Op::Mul, i,
                    add({Op::Add, value(times(db, add({Op::Log, n.a}))),
                         add({Op::Div, value(times(n.b, da)), n.a})})});
    case Op::Sin:
        return times(add({Op::Cos, n.a}), da);
    case Op::Cos:
        return times(add({Op::Neg, add({Op::Sin, n.a})}), da);
    case Op::Tan: {
        const int c = add({Op::Cos, n.a});
        return add({Op::Div, value(da), add({Op::Mul, c, c})});
    }
    case Op::Exp:
        return times(i, da);
    case Op::Log:
        return add({Op::Div, value(da), n.a});
    case Op::Sqrt:
        return add({Op::Div, value(da), add({Op::Mul, number(2), i})});
    case Op::Abs:
        return times(add({Op::Sign, n.a}), da);
    case Op::Tanh:
        return times(add({Op::Sub, number(1), add({Op::Mul, i, i})}), da);
    default: // Sign, and the leaves
        return zero;
    }
}

void Formula::evaluate(const std::vector<double>& point, const std::vector<double>& constants, int which,
                       std::vector<double>& v) const
{
    const double x = point.at(0);
    const double y = point.at(1);
    v.resize(nodes.size());
    for (const int i : needed.at(which == 0 ? 0 : 1)) {
        const Node& n = nodes[static_cast<std::size_t>(i)];
        const double a = n.a >= 0 ? v[static_cast<std::size_t>(n.a)] : 0.0;
        const double b = n.b >= 0 ? v[static_cast<std::size_t>(n.b)] : 0.0;
        double r = 0.0;
        switch (n.op) {
        case Op::Number:
            r = n.number;
            break;
        case Op::X:
            r = x;
            break;
        case Op::Y:
            r = y;
            break;
        case Op::Constant:
            r = constants.at(static_cast<std::size_t>(n.constant));
            break;
        case Op::Neg:
            r = -a;
            break;
        case Op::Add:
            r = a + b;
            break;
        case Op::Sub:
            r = a - b;
            break;
        case Op::Mul:
            r = a * b;
            break;
        case Op::Div:
            r = a / b;
            break;
        case Op::IntPower: {
            const int k = n.power < 0 ? -n.power : n.power;
            r = 1.0;
            if (k > 0) {
                r = a;
                for (int j = 1; j < k; j++) {
                    r = r * a;
                }
            }
            r = n.power < 0 ? 1.0 / r : r;
            break;
        }
        case Op::Power:
            r = portable::pow(a, b);
            break;
        default:
            r = evaluateFunction(n.op, a);
        }
        v[static_cast<std::size_t>(i)] = r;
    }
}

} // namespace adamopt::detail
