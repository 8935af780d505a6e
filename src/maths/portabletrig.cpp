#include "detail/exactness.h"
#include "maths/detail/pairarithmetic.h"
#include "maths/detail/portableconstants.h"
#include "maths/detail/trigkernel.h"
#include "portablemaths.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>

// sin, cos and tan of adamopt::portable: the argument reduced to r in
// [-pi/64, pi/64] beside a multiple of pi/32, then a table and the addition
// formulas (portablemaths.h; the error bounds in docs/reproducibility.md).
namespace adamopt::portable {

using namespace detail;

namespace {

// x = n pi/32 + r.
struct Reduced {
    long long n;
    Pair r;
};

// The 192 fraction bits and the 6 integer bits of a * 32/pi, as 32-bit
// words, least significant first.
using Words = std::array<std::uint32_t, 7>;

// 32 bits of floor(32/pi * 2^1216) from bit low (>= 0) up.
std::uint32_t tableBits(int low)
{
    const auto word = [](int i) -> std::uint64_t {
        return i < static_cast<int>(PH_WORDS.size())
                   ? PH_WORDS[PH_WORDS.size() - 1 - static_cast<std::size_t>(i)]
                   : 0U;
    };
    const int w = low / 32;
    const int offset = low % 32;
    return static_cast<std::uint32_t>(((word(w + 1) << 32 | word(w)) >> offset) & 0xFFFFFFFFU);
}

// Bits [low, low + count) of the 192-bit fraction, count <= 53.
std::uint64_t fractionBits(const Words& f, int low, int count)
{
    std::uint64_t value = 0;
    for (int b = low + count - 1; b >= low; b--) {
        value = (value << 1) | ((f[static_cast<std::size_t>(b / 32)] >> (b % 32)) & 1U);
    }
    return value;
}

// Payne and Hanek's reduction for finite a >= 1024: a = mantissa 2^(e-53),
// and a * 32/pi = mantissa * T * 2^-shift with T = floor(32/pi * 2^1216).
// T's bits below 2^(shift-192) move the result by less than 2^-139, those
// above 2^(shift+6) by multiples of 64: the product of the 198 between and
// the mantissa, exact in integers, gives n mod 64 and r.
Reduced payneHanek(double a)
{
    int e = 0;
    const double m = std::frexp(a, &e);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(m, 53));
    const int shift = 1216 - (e - 53);
    Words window{};
    for (std::size_t i = 0; i < window.size(); i++) {
        window[i] = tableBits(shift - 192 + 32 * static_cast<int>(i));
    }
    window[6] &= 63U;
    const std::array<std::uint64_t, 2> half{mantissa & 0xFFFFFFFFU, mantissa >> 32};
    Words product{};
    for (std::size_t h = 0; h < half.size(); h++) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i + h < product.size(); i++) {
            const std::uint64_t t = half[h] * window[i] + product[i + h] + carry;
            product[i + h] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
    }
    long long n = product[6] & 63U;
    const bool negative = (product[5] >> 31) != 0U;
    Words fraction{};
    std::uint64_t carry = 1;
    for (std::size_t i = 0; i < 6; i++) {
        // 2^192 - fraction, by two's complement, when rounding up to n + 1
        const std::uint64_t word = negative ? (~product[i] & 0xFFFFFFFFU) + carry : product[i];
        fraction[i] = static_cast<std::uint32_t>(word);
        carry = word >> 32;
    }
    n = negative ? n + 1 : n;
    int length = 192;
    while (length > 0 && fractionBits(fraction, length - 1, 1) == 0U) {
        length--;
    }
    const int top = length > 53 ? length - 53 : 0;
    const int below = top > 53 ? top - 53 : 0;
    const double fh = std::ldexp(static_cast<double>(fractionBits(fraction, top, length - top)), top - 192);
    const double fl =
        std::ldexp(static_cast<double>(fractionBits(fraction, below, top - below)), below - 192);
    const Pair p = twoProduct(fh, TRIG_SPLIT[4]);
    const Pair r = fastTwoSum(p.hi, p.lo + (fh * TRIG_SPLIT[5] + fl * TRIG_SPLIT[4]));
    return {n, negative ? negated(r) : r};
}

// Cody and Waite's reduction below 1024 (codyWaite), Payne and Hanek's
// beyond.
Reduced reduce(double x)
{
    const double a = std::fabs(x);
    Reduced result{};
    if (a < 1024.0) {
        const auto n = static_cast<long long>(std::floor(a * TRIG_SPLIT[0] + 0.5));
        result = {n, codyWaite(a, static_cast<double>(n))};
    } else {
        result = payneHanek(a);
    }
    withSign(x < 0.0, result.n, result.r);
    return result;
}

} // namespace

TrigArgument detail::trigArgument(double x)
{
    const double a = std::fabs(x);
    if (!(a >= 0x1p-27 && a <= DBL_MAX)) {
        return {0.0, 0.0, 0.0, 0.0, 1.0, 0.0, {false, false, false}};
    }
    const Reduced reduced = reduce(x);
    return trigArgumentOf(reduced.n, reduced.r);
}

TrigArgument detail::trigArgumentOf(long long n, Pair r)
{
    const TableEntries<double, bool> t =
        tableEntries<double>(n, [](long long k) { return TRIG_TABLE[static_cast<std::size_t>(k)]; });
    return {r.hi, r.lo, t.sh, t.sl, t.ch, t.cl, t.turn};
}

const double* detail::trigTable()
{
    return TRIG_TABLE.data();
}

namespace {

// sin x and cos x, from the reduced argument.
SineCosineOf<double> sineCosine(double x)
{
    const TrigArgument t = trigArgument(x);
    return sineCosineOf(t.rh, t.rl, t.sh, t.sl, t.ch, t.cl, t.turn.odd, t.turn.sineNegative,
                        t.turn.cosineNegative);
}

} // namespace

double sin(double x)
{
    const double a = std::fabs(x);
    return sineOf(x, sineCosine(x), std::isnan(x), a<0x1p-27, a> DBL_MAX);
}

double cos(double x)
{
    const double a = std::fabs(x);
    return cosineOf(x, sineCosine(x), std::isnan(x), a<0x1p-27, a> DBL_MAX);
}

double tan(double x)
{
    if (std::isnan(x) || std::fabs(x) < 0x1p-27) {
        return x;
    }
    if (std::isinf(x)) {
        return notANumber;
    }
    const SineCosineOf<double> v = sineCosine(x);
    return divide(v.sine.hi, v.sine.lo, v.cosine.hi, v.cosine.lo);
}

} // namespace adamopt::portable
