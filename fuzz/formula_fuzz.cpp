// Fuzz harness for the formula reader of ExpressionProblem. Each input is a
// formula's text, read with the named constants a = 0.5 and b = -3 (those
// it does not use left out). The harness reads it, and then: a refused formula's
// position lies within the text (or at its end); an accepted one evaluates
// at a few points without a sanitizer report, its derived gradient formulas
// read back (unless they pass the reader's limits: a derivative can be
// longer or deeper than its formula), and the read-back formulas give the
// gradient's values bit for bit (NaN where it is NaN). A broken promise
// aborts, so the fuzzer keeps the input.
#include <adamopt/expressionproblem.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void require(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// The same double, the sign of a zero included, or NaN both.
bool sameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// A typed function as the final type that is destroyed: Problem's
// destructor is not virtual.
struct Typed final : adamopt::ExpressionProblem {
    using ExpressionProblem::ExpressionProblem;
};

// text read with the constants that it uses of these: each subset tried
// from the whole down, past those that leave one unused or lack one the
// text names. Another FormulaError is the caller's.
Typed withConstants(const std::string& text, const adamopt::Constants& constants)
{
    for (unsigned mask = (1U << constants.size()) - 1;; mask--) {
        adamopt::Constants some;
        for (std::size_t k = 0; k < constants.size(); k++) {
            if ((mask >> k & 1U) != 0) {
                some.push_back(constants[k]);
            }
        }
        try {
            return Typed(text, some, {-1.0, -1.0}, {1.0, 1.0});
        } catch (const adamopt::FormulaError& e) {
            const bool ours = std::any_of(constants.begin(), constants.end(),
                                          [&e](const auto& c) { return c.first == e.getUnknownName(); });
            if (!ours || mask == 0) {
                throw;
            }
        } catch (const std::invalid_argument&) {
            require(mask > 0, "a formula with no constants is refused only as a FormulaError");
        }
    }
}

// The derived formula read back with the function's constants, or none
// where it passes the reader's limits (a derivative can be longer or deeper
// than its formula); any other refusal is a broken promise.
std::optional<Typed> readBack(const std::string& text, const adamopt::Constants& constants)
{
    try {
        return withConstants(text, constants);
    } catch (const adamopt::FormulaError& e) {
        const std::string why = e.what();
        require(why.find("too long") != std::string::npos ||
                    why.find("nested too deeply") != std::string::npos,
                "a derived formula reads back unless it passes the reader's limits");
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<Typed> f;
    try {
        f.emplace(withConstants(text, {{"a", 0.5}, {"b", -3.0}}));
    } catch (const adamopt::FormulaError& e) {
        require(e.getPosition() <= size, "a refusal's position lies within the text or at its end");
        return 0;
    }
    std::string derived[2];
    try {
        derived[0] = f->getGradientFormula(0);
        derived[1] = f->getGradientFormula(1);
    } catch (const std::length_error&) {
        return 0; // a derivative too long to write out is refused as documented
    }
    auto dx = readBack(derived[0], f->getConstants());
    auto dy = readBack(derived[1], f->getConstants());
    for (const double x : {0.5, -1.25, 0.0, 3.0}) {
        std::vector<double> p{x, 0.75 - x};
        static_cast<void>(f->funmin(p));
        const std::vector<double> g = f->gradient(p);
        require(g.size() == 2, "the gradient has two components");
        require(!dx || sameValue(dx->funmin(p), g[0]),
                "the derived df/dx read back gives the gradient's value");
        require(!dy || sameValue(dy->funmin(p), g[1]),
                "the derived df/dy read back gives the gradient's value");
    }
    return 0;
}
