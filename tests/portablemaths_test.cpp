// adamopt::portable's special values, as C's Annex F gives them, and results
// that are exact doubles, which a faithful function must return exactly. The
// expected values are Annex F's (F.10) and arithmetic done by hand; the
// million-argument faithfulness check against MPFR is portable_faithful.
#include "special_doubles.h"
#include <adamopt/portablemaths.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace p = adamopt::portable;

using special_doubles::infinity;
using special_doubles::nan;

// A row of a table of checks. The call that fills got runs while the array is being initialised,
// so every result in a table exists before the first comparison.
struct Case {
    const char* what;
    double got;
    double expected; // NaN: any NaN; a zero: with its sign
};

// Compares one row exactly, with no tolerance. Its checks are EXPECTs, so a failing row is
// reported and the caller's loop goes on to the next.
void expectSame(const Case& c)
{
    // Failures below carry this function's own line numbers, the same for every row; the trace
    // says which call was wrong.
    SCOPED_TRACE(c.what);
    // NaN compares unequal even to itself, so the equality below would reject a correct NaN.
    // Returning early also leaves a NaN's sign unchecked.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(c.got)) << c.got;
        return;
    }
    EXPECT_EQ(c.got, c.expected);
    // -0.0 == 0.0 holds, so equality alone would accept +0 for pow(-0, 3), where -0 is expected.
    EXPECT_EQ(std::signbit(c.got), std::signbit(c.expected));
}

TEST(PortableMaths, SpecialValuesAreAnnexFs)
{
    // For pow with a negative base, the exponent's parity sets the sign: pow(-0, -3) is -infinity
    // but pow(-0, -2) is +infinity. It still counts past the range: 1025 is odd, so pow(-2, 1025)
    // overflows to -infinity, and -2^-1075, halfway between -0 and the least subnormal, must come
    // back as -0.
    const Case cases[] = {
        {"sin(-0)", p::sin(-0.0), -0.0},
        {"sin(infinity)", p::sin(infinity), nan},
        {"cos(-0)", p::cos(-0.0), 1.0},
        {"cos(-infinity)", p::cos(-infinity), nan},
        {"tan(-0)", p::tan(-0.0), -0.0},
        {"tan(nan)", p::tan(nan), nan},
        {"exp(-infinity)", p::exp(-infinity), 0.0},
        {"exp(infinity)", p::exp(infinity), infinity},
        {"exp(1000)", p::exp(1000.0), infinity},
        {"exp(-1000)", p::exp(-1000.0), 0.0},
        {"log(0)", p::log(0.0), -infinity},
        {"log(-0)", p::log(-0.0), -infinity},
        {"log(-1)", p::log(-1.0), nan},
        {"log(infinity)", p::log(infinity), infinity},
        {"log(1)", p::log(1.0), 0.0},
        {"tanh(-0)", p::tanh(-0.0), -0.0},
        {"tanh(-infinity)", p::tanh(-infinity), -1.0},
        {"atan(-infinity)", p::atan(-infinity), -0x1.921fb54442d18p+0},
        {"atan(-0)", p::atan(-0.0), -0.0},
        {"pow(nan, 0)", p::pow(nan, 0.0), 1.0},
        {"pow(1, nan)", p::pow(1.0, nan), 1.0},
        {"pow(2, nan)", p::pow(2.0, nan), nan},
        {"pow(-0, -3)", p::pow(-0.0, -3.0), -infinity},
        {"pow(-0, -2)", p::pow(-0.0, -2.0), infinity},
        {"pow(-0, 3)", p::pow(-0.0, 3.0), -0.0},
        {"pow(-0, 0.5)", p::pow(-0.0, 0.5), 0.0},
        {"pow(-1, infinity)", p::pow(-1.0, infinity), 1.0},
        {"pow(0.5, -infinity)", p::pow(0.5, -infinity), infinity},
        {"pow(2, -infinity)", p::pow(2.0, -infinity), 0.0},
        {"pow(0.5, infinity)", p::pow(0.5, infinity), 0.0},
        {"pow(-infinity, -3)", p::pow(-infinity, -3.0), -0.0},
        {"pow(-infinity, 3)", p::pow(-infinity, 3.0), -infinity},
        {"pow(-infinity, 2)", p::pow(-infinity, 2.0), infinity},
        {"pow(infinity, -1)", p::pow(infinity, -1.0), 0.0},
        {"pow(-8, 1/3)", p::pow(-8.0, 1.0 / 3), nan},
        {"pow(2, 1e10)", p::pow(2.0, 1e10), infinity},
        {"pow(-2, 1025)", p::pow(-2.0, 1025.0), -infinity},
        {"pow(-2, -1075)", p::pow(-2.0, -1075.0), -0.0},
    };
    for (const Case& c : cases) {
        expectSame(c);
    }
}

// Exact values by hand: 9^0.5 = 3, 2^-1074 is the least subnormal, 10^22 and
// 3^33 are doubles (3^33 = 5559060566555523 < 2^53), and so on.
TEST(PortableMaths, ExactResultsAreReturnedExactly)
{
    // 0.9 is not exact in binary, but both sides hold the same double, and a first power must
    // leave it unchanged. The sine of 2^-1074 is smaller than its argument by about x^3/6, far too
    // little to show, so the argument itself is the nearest double.
    const Case cases[] = {
        {"pow(9, 0.5)", p::pow(9.0, 0.5), 3.0},
        {"pow(2, -1074)", p::pow(2.0, -1074.0), 0x1p-1074},
        {"pow(0.5, 1074)", p::pow(0.5, 1074.0), 0x1p-1074},
        {"pow(2, 1023)", p::pow(2.0, 1023.0), 0x1p1023},
        {"pow(10, 22)", p::pow(10.0, 22.0), 1e22},
        {"pow(3, 33)", p::pow(3.0, 33.0), 5559060566555523.0},
        {"pow(-2, 3)", p::pow(-2.0, 3.0), -8.0},
        {"pow(-2, -3)", p::pow(-2.0, -3.0), -0.125},
        {"pow(0.9, 1)", p::pow(0.9, 1.0), 0.9},
        {"pow(1.25, 2)", p::pow(1.25, 2.0), 1.5625},
        {"pow(16, 0.25)", p::pow(16.0, 0.25), 2.0},
        {"pow(2, 1)", p::pow(2.0, 1.0), 2.0},
        {"exp(0)", p::exp(0.0), 1.0},
        {"cos(0)", p::cos(0.0), 1.0},
        {"sin(least subnormal)", p::sin(0x1p-1074), 0x1p-1074},
        {"atan(least subnormal)", p::atan(-0x1p-1074), -0x1p-1074},
    };
    for (const Case& c : cases) {
        expectSame(c);
    }
}

} // namespace
