// The reader of the formula language: recursive descent over the text
// into Formula's nodes (see formula.h and expressionproblem.h).
#include "detail/exactness.h"
#include "expressionproblem.h"
#include "formula.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace adamopt::detail {

namespace {

using Op = Formula::Op;
using Node = Formula::Node;

const std::array<FunctionName, 9> functions{{{"sin", Op::Sin},
                                             {"cos", Op::Cos},
                                             {"tan", Op::Tan},
                                             {"exp", Op::Exp},
                                             {"log", Op::Log},
                                             {"sqrt", Op::Sqrt},
                                             {"abs", Op::Abs},
                                             {"sign", Op::Sign},
                                             {"tanh", Op::Tanh}}};

const char* const knownNames = "x, y, pi, e, sin, cos, tan, exp, log, sqrt, abs, sign, tanh";

bool isNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool isNamePart(char c)
{
    return isNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Recursive descent over the text. Every nested construct (parentheses, a
// function's argument, a sign, an exponent) passes through unary, which
// counts the nesting, so that nesting beyond mostDepth is refused before any
// stack runs out; chains of + - * / are loops.
//   expression := term (('+' | '-') term)*
//   term       := unary (('*' | '/') unary)*
//   unary      := ('-' | '+') unary | power
//   power      := primary (('^' | '**') unary)?
//   primary    := number | x | y | pi | e | constant | function '(' expression ')' | '(' expression ')'
class Parser {
public:
    Parser(const std::string& text, const std::vector<std::string>& names,
           const std::function<int(Node)>& adding)
        : s(text), constants(names), add(adding)
    {
    }

    int parse()
    {
        if (s.size() > Formula::mostCharacters) {
            fail(Formula::mostCharacters, "the formula is too long: at most 10000 characters");
        }
        const int root = expression();
        skip();
        if (pos < s.size()) {
            unexpected();
        }
        return root;
    }

private:
    void skip()
    {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos])) != 0) {
            pos++;
        }
    }

    [[noreturn]] static void fail(std::size_t at, const std::string& message)
    {
        throw FormulaError(message, at);
    }

    // The token at pos cannot continue the formula: say why, with a hint.
    [[noreturn]] void unexpected()
    {
        const char c = s[pos];
        if (c == ',' && pos > 0 && isDigit(s[pos - 1]) && pos + 1 < s.size() && isDigit(s[pos + 1])) {
            fail(pos, "a decimal comma: write numbers with a point, as 0.5");
        }
        if (c == ')') {
            fail(pos, "a ')' that closes nothing");
        }
        const bool point = c == '.' && pos + 1 < s.size() && isDigit(s[pos + 1]);
        if (lastEnd > 0 && (isNamePart(c) || c == '(' || point)) {
            missingOperator();
        }
        // A character beyond ASCII is named whole (all its UTF-8 bytes), and
        // the signs that a formula copied from print tends to hold get a hint.
        std::size_t end = pos + 1;
        while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0U) == 0x80U) {
            end++;
        }
        const std::string character = s.substr(pos, end - pos);
        static const std::array<std::pair<const char*, const char*>, 6> printed{{{"\u2212", "-"},
                                                                                 {"\u00d7", "*"},
                                                                                 {"\u00b7", "*"},
                                                                                 {"\u00f7", "/"},
                                                                                 {"\u00b2", "^2"},
                                                                                 {"\u00b3", "^3"}}};
        for (const auto& [sign, ascii] : printed) {
            if (character == sign) {
                fail(pos, "unexpected '" + character + "': write " + ascii);
            }
        }
        fail(pos, "unexpected '" + character + "'");
    }

    // An operand follows the latest one with no operator between: the hint
    // shows both, a call or a parenthesis whole.
    [[noreturn]] void missingOperator()
    {
        const char c = s[pos];
        {
            std::size_t end = pos + 1;
            while (end < s.size() && isNamePart(s[end])) {
                end++;
            }
            // A call or a parenthesis is shown whole where it closes.
            if (end < s.size() && (s[end] == '(' || c == '(')) {
                const std::size_t open = c == '(' ? pos : end;
                int level = 0;
                for (std::size_t i = open; i < s.size(); i++) {
                    level += s[i] == '(' ? 1 : (s[i] == ')' ? -1 : 0);
                    if (level == 0) {
                        end = i + 1;
                        break;
                    }
                }
            }
            std::string message = "an operator is missing: write ";
            message += s.substr(lastStart, lastEnd - lastStart);
            message += "*";
            message += s.substr(pos, end - pos);
            message += ", not ";
            message += s.substr(lastStart, end - lastStart);
            fail(pos, message);
        }
    }

    void enter()
    {
        if (++depth > Formula::mostDepth) {
            fail(pos, "nested too deeply: at most 200 levels of parentheses, functions, signs and powers");
        }
    }

    bool next(char c)
    {
        skip();
        if (pos < s.size() && s[pos] == c) {
            pos++;
            return true;
        }
        return false;
    }

    int expression()
    {
        int left = term();
        for (;;) {
            skip();
            if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
                const Op op = s[pos++] == '+' ? Op::Add : Op::Sub;
                left = add({op, left, term()});
            } else {
                return left;
            }
        }
    }

    int term()
    {
        int left = unary();
        for (;;) {
            skip();
            const bool power = pos + 1 < s.size() && s[pos] == '*' && s[pos + 1] == '*';
            if (pos < s.size() && !power && (s[pos] == '*' || s[pos] == '/')) {
                const Op op = s[pos++] == '*' ? Op::Mul : Op::Div;
                left = add({op, left, unary()});
            } else {
                return left;
            }
        }
    }

    int unary()
    {
        enter();
        skip();
        int result = 0;
        if (pos < s.size() && s[pos] == '-') {
            pos++;
            result = add({Op::Neg, unary()});
        } else if (pos < s.size() && s[pos] == '+') {
            pos++;
            result = unary();
        } else {
            result = power();
        }
        depth--;
        return result;
    }

    int power()
    {
        const int base = primary();
        skip();
        if (pos < s.size() && (s[pos] == '^' || (s[pos] == '*' && pos + 1 < s.size() && s[pos + 1] == '*'))) {
            pos += s[pos] == '^' ? 1 : 2;
            return add({Op::Power, base, unary()});
        }
        return base;
    }

    int primary()
    {
        skip();
        if (pos == s.size()) {
            fail(pos, "the formula ends too soon: a number, x, y, a function or '(' should follow");
        }
        const std::size_t start = pos;
        const char c = s[pos];
        int result = 0;
        if (isDigit(c) || (c == '.' && pos + 1 < s.size() && isDigit(s[pos + 1]))) {
            result = number();
        } else if (isNameStart(c)) {
            while (pos < s.size() && isNamePart(s[pos])) {
                pos++;
            }
            result = named(s.substr(start, pos - start), start);
        } else if (c == '(') {
            pos++;
            result = expression();
            if (!next(')')) {
                closing(start);
            }
        } else {
            unexpected();
        }
        lastStart = start;
        lastEnd = pos;
        return result;
    }

    // A ')' was expected for the '(' at open.
    [[noreturn]] void closing(std::size_t open)
    {
        skip();
        if (pos == s.size()) {
            fail(pos, "the formula ends too soon: the '(' at column " + std::to_string(open + 1) +
                          " is not closed");
        }
        unexpected();
    }

    int number()
    {
        const std::size_t start = pos;
        while (pos < s.size() && isDigit(s[pos])) {
            pos++;
        }
        bool integer = true;
        if (pos < s.size() && s[pos] == '.') {
            integer = false;
            pos++;
            while (pos < s.size() && isDigit(s[pos])) {
                pos++;
            }
        }
        // An exponent only where digits follow: 1e-3 is a number, 2e is 2 and e.
        std::size_t digits = pos + 1;
        if (digits < s.size() && (s[digits] == '+' || s[digits] == '-')) {
            digits++;
        }
        if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E') && digits < s.size() && isDigit(s[digits])) {
            integer = false;
            pos = digits;
            while (pos < s.size() && isDigit(s[pos])) {
                pos++;
            }
        }
        // The C locale's reading is correctly rounded whatever the process's
        // locale.
        std::istringstream in(s.substr(start, pos - start));
        in.imbue(std::locale::classic());
        double value = 0.0;
        in >> value;
        if (in.fail() || !std::isfinite(value)) {
            fail(start, "the number is too large for a double");
        }
        lastStart = start;
        lastEnd = pos;
        Node node{Op::Number};
        node.number = value;
        node.integer = integer;
        return add(node);
    }

    int named(const std::string& name, std::size_t start)
    {
        if (name == "x" || name == "y") {
            return add({name == "x" ? Op::X : Op::Y});
        }
        if (name == "pi" || name == "e") {
            Node node{Op::Number};
            node.number = name == "pi" ? 3.141592653589793 : 2.718281828459045;
            node.name = name == "pi" ? "pi" : "e";
            return add(node);
        }
        const auto constant = std::find(constants.begin(), constants.end(), name);
        if (constant != constants.end()) {
            Node node{Op::Constant};
            node.constant = static_cast<int>(constant - constants.begin());
            return add(node);
        }
        for (const FunctionName& f : functions) {
            if (name == f.name) {
                if (!next('(')) {
                    skip();
                    std::string message = name;
                    message += " takes its argument in parentheses: write ";
                    message += name;
                    message += "(x)";
                    fail(pos, message);
                }
                const std::size_t open = pos - 1;
                const int argument = expression();
                if (!next(')')) {
                    closing(open);
                }
                return add({f.op, argument});
            }
        }
        std::string message = "unknown name '";
        message += name;
        message += "': the known names are ";
        message += knownNames;
        for (std::size_t k = 0; k < constants.size(); k++) {
            message += k == 0 ? ", and the constants " : ", ";
            message += constants[k];
        }
        // A name that is not called may be a constant left undefined.
        skip();
        const bool called = pos < s.size() && s[pos] == '(';
        throw FormulaError(message, start, called ? std::string() : name);
    }

    const std::string& s;
    const std::vector<std::string>& constants;
    const std::function<int(Node)>& add;
    std::size_t pos = 0;
    int depth = 0;
    std::size_t lastStart = 0; // the latest operand's text, for hints
    std::size_t lastEnd = 0;
};

} // namespace

const std::array<FunctionName, 9>& functionNames()
{
    return functions;
}

int read(const std::string& text, const std::vector<std::string>& constants,
         const std::function<int(Formula::Node)>& add)
{
    Parser parser(text, constants, add);
    return parser.parse();
}

std::string refusedConstantName(const std::string& name)
{
    const bool shaped = !name.empty() && isNameStart(name[0]) &&
                        std::all_of(name.begin(), name.end(), [](char c) { return isNamePart(c); });
    if (!shaped) {
        return "'" + name + "' cannot name a constant: a name is a letter or _, then letters, digits and _";
    }
    const bool taken = name == "x" || name == "y" || name == "pi" || name == "e" ||
                       std::any_of(functions.begin(), functions.end(),
                                   [&name](const FunctionName& f) { return name == f.name; });
    if (taken) {
        return "'" + name + "' cannot name a constant: it is a name of the language (" + knownNames + ")";
    }
    return {};
}

} // namespace adamopt::detail
