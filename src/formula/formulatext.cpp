// The formula's nodes written out: as a formula of the language (text) and
// as Python (python), each with the tree's own grouping.
#include "formula.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace adamopt::detail {

namespace {

using Op = Formula::Op;
using Node = Formula::Node;

const char* functionName(Op op)
{
    for (const FunctionName& f : functionNames()) {
        if (f.op == op) {
            return f.name;
        }
    }
    return "";
}

// The shortest decimal text that reads back as value; a number not spelled
// as digits alone keeps a point or an exponent, so it never reads back as an
// integer exponent.
std::string numberText(const Node& node)
{
    if (node.name != nullptr) {
        return node.name;
    }
    std::array<char, 400> buffer{};
    if (node.integer) {
        std::snprintf(buffer.data(), buffer.size(), "%.0f", node.number); // digits alone, as it was written
        return buffer.data();
    }
    for (int digits = 1; digits <= 17; digits++) {
        std::snprintf(buffer.data(), buffer.size(), "%.*g", digits, node.number);
        std::istringstream in(buffer.data());
        in.imbue(std::locale::classic());
        double back = 0.0;
        in >> back;
        if (back == node.number) {
            break;
        }
    }
    std::string text = buffer.data();
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// Binding strength of a node's text: 1 sums, 2 products, 3 signs, 4 powers,
// 5 numbers, variables and calls.
int strength(Op op)
{
    switch (op) {
    case Op::Add:
    case Op::Sub:
        return 1;
    case Op::Mul:
    case Op::Div:
        return 2;
    case Op::Neg:
        return 3;
    case Op::IntPower:
    case Op::Power:
        return 4;
    default:
        return 5;
    }
}

// How often each node that the roots tops need is written in Python: as an
// operand (the base of u^k k times, since it is written k times) or
// returned; 0 for the nodes not needed.
std::vector<int> pythonUses(const std::vector<Node>& nodes, const std::vector<int>& tops)
{
    std::vector<int> uses(nodes.size(), 0);
    for (const int top : tops) {
        uses[static_cast<std::size_t>(top)]++;
    }
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const Node& n = nodes[i];
        const bool power = n.op == Op::IntPower;
        for (const int operand : {n.a, power ? -1 : n.b}) {
            if (uses[i] > 0 && operand >= 0) {
                uses[static_cast<std::size_t>(operand)] += power ? std::abs(n.power) : 1;
            }
        }
    }
    return uses;
}

// Node n in Python from its operands' texts t and binding strengths strong;
// its own strength goes to st.
std::string pythonText(const Node& n, const std::vector<std::string>& t, const std::vector<int>& strong,
                       const std::vector<std::string>& constants, int& st)
{
    const auto a = static_cast<std::size_t>(n.a < 0 ? 0 : n.a);
    const auto b = static_cast<std::size_t>(n.b < 0 ? 0 : n.b);
    const auto wrap = [&t](std::size_t k, bool parens) { return parens ? "(" + t[k] + ")" : t[k]; };
    st = 5;
    switch (n.op) {
    case Op::Number:
        if (n.name != nullptr) {
            return std::string("math.") + n.name;
        }
        return std::isfinite(n.number) ? numberText(n) + (n.integer ? ".0" : "") : "math.inf";
    case Op::X:
        return "x";
    case Op::Y:
        return "y";
    case Op::Constant:
        return constants[static_cast<std::size_t>(n.constant)];
    case Op::Neg:
        st = 3;
        return "-" + wrap(a, strong[a] < 3);
    case Op::Add:
    case Op::Sub:
        st = 1;
        return t[a] + (n.op == Op::Add ? " + " : " - ") + wrap(b, strong[b] <= 1);
    case Op::Mul:
        st = 2;
        return wrap(a, strong[a] < 2) + " * " + wrap(b, strong[b] <= 2);
    case Op::Div:
        return "div(" + t[a] + ", " + t[b] + ")";
    case Op::IntPower: {
        // ((u * u) * u)..., 1/(that) for a negative k, 1 for k = 0.
        const int k = std::abs(n.power);
        if (k == 0) {
            return "1.0";
        }
        std::string s = wrap(a, k > 1 && strong[a] < 2);
        for (int j = 1; j < k; j++) {
            s += " * " + wrap(a, strong[a] <= 2);
        }
        if (n.power < 0) {
            return "div(1.0, " + s + ")";
        }
        st = k == 1 ? strong[a] : 2;
        return s;
    }
    case Op::Power:
        return "power(" + t[a] + ", " + t[b] + ")";
    default:
        return std::string(functionName(n.op)) + "(" + t[a] + ")";
    }
}

} // namespace

std::string Formula::text(int last) const
{
    // Each node's text once, its operands' before it; a shared operand's
    // text is written again wherever it is used.
    std::vector<std::string> t(static_cast<std::size_t>(last) + 1);
    constexpr std::size_t longest = 1000000;
    const auto wrap = [&t](int i, bool parens) {
        const std::string& s = t[static_cast<std::size_t>(i)];
        return parens ? "(" + s + ")" : s;
    };
    for (int i = 0; i <= last; i++) {
        const Node& n = nodes[static_cast<std::size_t>(i)];
        const int sa = n.a >= 0 ? strength(nodes[static_cast<std::size_t>(n.a)].op) : 5;
        const int sb = n.b >= 0 ? strength(nodes[static_cast<std::size_t>(n.b)].op) : 5;
        std::string s;
        switch (n.op) {
        case Op::Number:
            s = numberText(n);
            break;
        case Op::X:
            s = "x";
            break;
        case Op::Y:
            s = "y";
            break;
        case Op::Constant:
            s = names[static_cast<std::size_t>(n.constant)];
            break;
        case Op::Neg:
            s = "-" + wrap(n.a, sa < 3);
            break;
        case Op::Add:
        case Op::Sub:
            s = wrap(n.a, sa < 1) + (n.op == Op::Add ? " + " : " - ") + wrap(n.b, sb <= 1);
            break;
        case Op::Mul:
        case Op::Div:
            s = wrap(n.a, sa < 2) + (n.op == Op::Mul ? "*" : "/") + wrap(n.b, sb <= 2);
            break;
        case Op::IntPower:
        case Op::Power:
            s = wrap(n.a, sa < 5) + "^" + wrap(n.b, sb < 3);
            break;
        default:
            s = std::string(functionName(n.op)) + "(" + t[static_cast<std::size_t>(n.a)] + ")";
        }
        if (s.size() > longest) {
            throw std::length_error("the formula's text would be longer than 1000000 characters");
        }
        t[static_cast<std::size_t>(i)] = std::move(s);
    }
    return t[static_cast<std::size_t>(last)];
}

std::string Formula::python(int which) const
{
    const std::vector<int> tops =
        which == 0 ? std::vector<int>{roots[0]} : std::vector<int>{roots[1], roots[2]};
    const std::vector<int> uses = pythonUses(nodes, tops);
    // Each node's text, binding strength (as in text) and nesting depth; a
    // node used twice, or nested past what Python's parser takes with ease,
    // becomes a line of its own.
    std::vector<std::string> t(nodes.size());
    std::vector<int> strong(nodes.size(), 5);
    std::vector<int> depth(nodes.size(), 0);
    std::string body;
    int temporaries = 0;
    for (std::size_t i = 0; i < nodes.size(); i++) {
        if (uses[i] == 0) {
            continue;
        }
        const Node& n = nodes[i];
        std::string s = pythonText(n, t, strong, names, strong[i]);
        const int da = n.a < 0 ? 0 : depth[static_cast<std::size_t>(n.a)];
        const int db = n.b < 0 || n.op == Op::IntPower ? 0 : depth[static_cast<std::size_t>(n.b)];
        depth[i] = 1 + std::max(da, db);
        const bool leaf = n.op == Op::Number || n.op == Op::X || n.op == Op::Y || n.op == Op::Constant;
        if (!leaf && (uses[i] > 1 || depth[i] > 60)) {
            const std::string name = "t" + std::to_string(++temporaries);
            body.append("    ").append(name).append(" = ").append(s).append("\n");
            s = name;
            strong[i] = 5;
            depth[i] = 0;
        }
        t[i] = std::move(s);
    }
    const auto top = [&](std::size_t k) { return t[static_cast<std::size_t>(tops[k])]; };
    return body + "    return " + (which == 0 ? top(0) : "[" + top(0) + ", " + top(1) + "]") + "\n";
}

} // namespace adamopt::detail
