// Fuzz harness for the formula reader of ExpressionProblem. Each input is a
// formula's text. The harness reads it, and then: a refused formula's
// position lies within the text (or at its end); an accepted one evaluates
// at a few points without a sanitizer report, its derived gradient formulas
// read back, and the read-back formulas give the gradient's values bit for
// bit (NaN where it is NaN). A broken promise aborts, so the fuzzer keeps
// the input.
#include <adamopt/expressionproblem.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        adamopt::ExpressionProblem f(text);
        std::string derived[2];
        try {
            derived[0] = f.getGradientFormula(0);
            derived[1] = f.getGradientFormula(1);
        } catch (const std::length_error&) {
            return 0; // a derivative too long to write out is refused as documented
        }
        const adamopt::ExpressionProblem dx(derived[0]);
        const adamopt::ExpressionProblem dy(derived[1]);
        for (const double x : {0.5, -1.25, 0.0, 3.0}) {
            std::vector<double> p{x, 0.75 - x};
            static_cast<void>(f.funmin(p));
            const std::vector<double> g = f.gradient(p);
            require(g.size() == 2, "the gradient has two components");
            adamopt::ExpressionProblem readX = dx;
            adamopt::ExpressionProblem readY = dy;
            require(sameValue(readX.funmin(p), g[0]) && sameValue(readY.funmin(p), g[1]),
                    "the derived formulas read back give the gradient's values");
        }
    } catch (const adamopt::FormulaError& e) {
        require(e.getPosition() <= size, "a refusal's position lies within the text or at its end");
    }
    return 0;
}
