#include "portablemaths.h"
#include "detail/exactness.h"
#include "detail/portableconstants.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

// Each function keeps a value the rounding would lose as a pair hi + lo
// (hi the rounded value, lo the rest), with the error-free steps below, until
// one last addition rounds it. python/portable_maths.py is the same code.

// The error-free steps need each double operation rounded to double at once;
// x87 arithmetic (FLT_EVAL_METHOD 2) rounds to extended precision first.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "the portable maths need FLT_EVAL_METHOD 0 (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif

namespace adamopt::portable {

namespace {

using namespace detail;

constexpr double infinity = std::numeric_limits<double>::infinity();
// The same quiet NaN on every machine, where a result is invalid.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

struct Pair {
    double hi;
    double lo;
};

Pair negated(Pair p)
{
    return {-p.hi, -p.lo};
}

double two(int k) // 2^k, exactly, for -1022 <= k <= 1023
{
    return std::ldexp(1.0, k);
}

// Veltkamp: a = hi + lo, each of at most 26 bits (|a| below 2^995).
Pair split(double a)
{
    const double t = 134217729.0 * a; // 2^27 + 1
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// Dekker: hi + lo == a * b exactly, without a fused multiply-add.
Pair twoProduct(double a, double b)
{
    const double p = a * b;
    const Pair x = split(a);
    const Pair y = split(b);
    return {p, (((x.hi * y.hi - p) + x.hi * y.lo) + x.lo * y.hi) + x.lo * y.lo};
}

// Knuth: hi + lo == a + b exactly.
Pair twoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// hi + lo == a + b exactly when |a| >= |b| or a == 0.
Pair fastTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// Horner, the highest coefficient first.
template <std::size_t n>
double polynomial(double t, const std::array<double, n>& c)
{
    double value = c[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) {
        value = value * t + c[i];
    }
    return value;
}

// Entry i of a table of pairs (hi, lo, hi, lo, ...).
template <std::size_t n>
Pair pairAt(const std::array<double, n>& table, long long i)
{
    const auto k = static_cast<std::size_t>(i);
    return {table[k + k], table[k + k + 1]};
}

// (nh + nl) / (dh + dl), rounded once at the end.
double divide(double nh, double nl, double dh, double dl)
{
    const double q = nh / dh;
    const Pair p = twoProduct(q, dh);
    return q + ((((nh - p.hi) - p.lo) + nl) - q * dl) / dh;
}

// e^(zh + zl) = 2^k (hi + lo), for |zh| < 746.
struct Power {
    long long k;
    Pair value;
};

// 2^k (hi + lo), rounded: hi + lo once, then the scaling once (exact unless
// the result is subnormal or overflows).
double scaled(const Power& p)
{
    const double y = p.value.hi + p.value.lo;
    const auto e = static_cast<int>(p.k);
    if (e > 1000) {
        return (y * two(e - 1000)) * two(1000);
    }
    if (e < -1000) {
        return (y * two(e + 1000)) * two(-1000);
    }
    return y * two(e);
}

Power expParts(double zh, double zl)
{
    const auto n = static_cast<long long>(std::floor(zh * EXP_SPLIT[0] + 0.5));
    const auto j = static_cast<long long>(static_cast<unsigned long long>(n) & 127U);
    const auto nf = static_cast<double>(n);
    // r = z - n ln2/128, |r| <= ln2/256, as r.hi + r.lo
    const double t1 = zh - nf * EXP_SPLIT[1];
    Pair r = twoSum(t1, -(nf * EXP_SPLIT[2]));
    r = fastTwoSum(r.hi, r.lo + zl);
    // e^r - 1 = r.hi + pl
    const double q = r.hi * r.hi;
    const double pl = r.lo + ((q * 0.5 + r.hi * r.lo) + (q * r.hi) * polynomial(r.hi, EXP_POLY));
    // e^z / 2^k = T (1 + p), T = 2^(j/128) = th + tl
    const Pair t = pairAt(EXP_TABLE, j);
    const double th = t.hi;
    const double tl = t.lo;
    const Pair a = twoProduct(th, r.hi);
    const Pair s = twoSum(th, a.hi);
    const double lo = ((s.lo + a.lo) + (th * pl + tl)) + tl * (r.hi + pl);
    return {(n - j) / 128, fastTwoSum(s.hi, lo)};
}

// log x for finite x > 0.
Pair logPair(double x)
{
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < 0.70710678118654757) {
        m = m + m;
        e = e - 1;
    }
    // m = F + f, F = j/128, |f| <= 2^-8; u = f/F = uh + ul
    const auto j = static_cast<long long>(std::floor(m * 128.0 + 0.5));
    const double bigF = static_cast<double>(j) / 128.0;
    const double f = m - bigF;
    const double uh = f / bigF;
    const Pair p = twoProduct(uh, bigF);
    const double ul = ((f - p.hi) - p.lo) / bigF;
    const Pair square = twoProduct(uh, uh);
    // log x = e ln2 + log F + u - u^2/2 + u^3 P(u)
    const double ef = e;
    const Pair logF = pairAt(LOG_TABLE, j - 90);
    const Pair s1 = twoSum(ef * LOG_LN2[0], logF.hi);
    const Pair s2 = twoSum(s1.hi, uh);
    const Pair s3 = twoSum(s2.hi, -0.5 * square.hi);
    const double tail = (uh * square.hi) * polynomial(uh, LOG_POLY);
    const double lo =
        ((s1.lo + s2.lo) + s3.lo) + ((ef * LOG_LN2[1] + logF.lo) + ((ul - 0.5 * square.lo) - uh * ul)) + tail;
    return fastTwoSum(s3.hi, lo);
}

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

// Cody and Waite's reduction below 1024, with pi/32 in three parts (the
// first two of 39 bits, so that n times each is exact for n < 2^14).
Reduced reduce(double x)
{
    const double a = std::fabs(x);
    Reduced result{};
    if (a < 1024.0) {
        const auto n = static_cast<long long>(std::floor(a * TRIG_SPLIT[0] + 0.5));
        const auto nf = static_cast<double>(n);
        const double t1 = a - nf * TRIG_SPLIT[1];
        const Pair h = twoSum(t1, -(nf * TRIG_SPLIT[2]));
        const Pair h2 = twoSum(h.hi, -(nf * TRIG_SPLIT[3]));
        result = {n, fastTwoSum(h2.hi, h.lo + h2.lo)};
    } else {
        result = payneHanek(a);
    }
    if (x < 0.0) {
        return {-result.n, negated(result.r)};
    }
    return result;
}

struct SineCosine {
    Pair sine;
    Pair cosine;
};

// sin x and cos x for finite |x| >= 2^-27: x = n pi/32 + r, and with
// theta = j pi/32 + r (j = n mod 16) and S, C the sine and cosine of j pi/32,
//     sin theta = S cos r + C sin r,  cos theta = C cos r - S sin r;
// the quadrant (n div 16 mod 4) turns theta's into x's.
SineCosine sineCosine(double x)
{
    const Reduced reduced = reduce(x);
    const double rh = reduced.r.hi;
    const double rl = reduced.r.lo;
    const auto bits = static_cast<unsigned long long>(reduced.n);
    const auto j = static_cast<long long>(bits & 15U);
    const double z = rh * rh;
    const double sp = rl + (rh * z) * polynomial(z, SIN_POLY); // sin r - rh
    const double cp = z * polynomial(z, COS_POLY) - rh * rl;   // cos r - 1
    const Pair sinJ = pairAt(TRIG_TABLE, j + j);
    const Pair cosJ = pairAt(TRIG_TABLE, j + j + 1);
    const double sh = sinJ.hi;
    const double sl = sinJ.lo;
    const double ch = cosJ.hi;
    const double cl = cosJ.lo;
    const Pair a = twoProduct(ch, rh);
    const Pair s = twoSum(sh, a.hi);
    const Pair sine = fastTwoSum(s.hi, (((s.lo + a.lo) + sl) + (sh * cp + ch * sp)) + cl * rh);
    const Pair b = twoProduct(sh, rh);
    const Pair c = twoSum(ch, -b.hi);
    const Pair cosine = fastTwoSum(c.hi, (((c.lo - b.lo) + cl) + (ch * cp - sh * sp)) - sl * rh);
    switch ((bits >> 4) & 3U) {
    case 0:
        return {sine, cosine};
    case 1:
        return {cosine, negated(sine)};
    case 2:
        return {negated(sine), negated(cosine)};
    default:
        return {negated(cosine), sine};
    }
}

bool oddInteger(double y)
{
    return std::fabs(y) < 0x1p53 && std::floor(y) == y && std::floor(y * 0.5) != y * 0.5;
}

// pow(+-0, y) for a y neither 0 nor NaN.
double powOfZero(double x, double y)
{
    if (y < 0.0) {
        return oddInteger(y) ? std::copysign(infinity, x) : infinity;
    }
    return oddInteger(y) ? x : 0.0;
}

// pow where x or y is 0, 1, an infinity or a NaN; false otherwise.
bool powSpecial(double x, double y, double& result)
{
    if (y == 0.0 || x == 1.0) {
        result = 1.0;
    } else if (std::isnan(x) || std::isnan(y)) {
        result = std::isnan(x) ? x : y;
    } else if (x == 0.0) {
        result = powOfZero(x, y);
    } else if (std::isinf(y)) {
        result = x == -1.0 ? 1.0 : ((std::fabs(x) < 1.0) == (y < 0.0) ? infinity : 0.0);
    } else if (std::isinf(x)) {
        const double sign = x < 0.0 && oddInteger(y) ? -1.0 : 1.0;
        result = sign * (y > 0.0 ? infinity : 0.0);
    } else {
        return false;
    }
    return true;
}

// atan(xh + xl) for 0 <= xh <= 1: with c = j/32 nearest x,
//     atan x = atan c + atan u,  u = (x - c) / (1 + x c),  |u| <= 1/64.
Pair atanPair(double xh, double xl)
{
    const auto j = static_cast<long long>(std::floor(xh * 32.0 + 0.5));
    const double c = static_cast<double>(j) / 32.0;
    const Pair num = twoSum(xh - c, xl);
    const Pair p = twoProduct(xh, c);
    const Pair d = twoSum(1.0, p.hi);
    const double dl = (d.lo + p.lo) + xl * c;
    const double uh = num.hi / d.hi;
    const Pair q = twoProduct(uh, d.hi);
    const double ul = ((((num.hi - q.hi) - q.lo) + num.lo) - uh * dl) / d.hi;
    const double z = uh * uh;
    const Pair atanC = pairAt(ATAN_TABLE, j);
    const Pair s = twoSum(atanC.hi, uh);
    const double lo = ((s.lo + atanC.lo) + ul) + (uh * z) * polynomial(z, ATAN_POLY);
    return fastTwoSum(s.hi, lo);
}

} // namespace

double sin(double x)
{
    if (std::isnan(x) || std::fabs(x) < 0x1p-27) {
        return x;
    }
    if (std::isinf(x)) {
        return notANumber;
    }
    return sineCosine(x).sine.hi;
}

double cos(double x)
{
    if (std::isnan(x)) {
        return x;
    }
    if (std::fabs(x) < 0x1p-27) {
        return 1.0;
    }
    if (std::isinf(x)) {
        return notANumber;
    }
    return sineCosine(x).cosine.hi;
}

double tan(double x)
{
    if (std::isnan(x) || std::fabs(x) < 0x1p-27) {
        return x;
    }
    if (std::isinf(x)) {
        return notANumber;
    }
    const SineCosine v = sineCosine(x);
    return divide(v.sine.hi, v.sine.lo, v.cosine.hi, v.cosine.lo);
}

double exp(double x)
{
    if (std::isnan(x)) {
        return x;
    }
    if (x > 709.8) {
        return infinity;
    }
    if (x < -745.2) {
        return 0.0;
    }
    if (std::fabs(x) < 0x1p-60) {
        return 1.0 + x;
    }
    return scaled(expParts(x, 0.0));
}

double log(double x)
{
    if (std::isnan(x) || x == infinity) {
        return x;
    }
    if (x == 0.0) {
        return -infinity;
    }
    if (x < 0.0) {
        return notANumber;
    }
    return logPair(x).hi;
}

double pow(double x, double y)
{
    double special = 0.0;
    if (powSpecial(x, y, special)) {
        return special;
    }
    double sign = 1.0;
    if (x < 0.0) {
        if (std::floor(y) != y) {
            return notANumber;
        }
        sign = oddInteger(y) ? -1.0 : 1.0;
    }
    // x^y = e^(y log|x|), y log|x| as a pair
    const Pair l = logPair(std::fabs(x));
    const double zh = y * l.hi;
    if (zh > 709.8) {
        return sign * infinity;
    }
    if (zh < -745.2) {
        return sign * 0.0;
    }
    const Pair p = twoProduct(y, l.hi);
    const Pair z = fastTwoSum(p.hi, p.lo + y * l.lo);
    return sign * scaled(expParts(z.hi, z.lo));
}

double tanh(double x)
{
    if (std::isnan(x)) {
        return x;
    }
    const double a = std::fabs(x);
    if (a < 0x1p-27) {
        return x;
    }
    if (a > 22.0) {
        return x > 0.0 ? 1.0 : -1.0;
    }
    // tanh a = E / (E + 2), E = e^(2a) - 1
    const Power p = expParts(a + a, 0.0);
    const double scaled = two(static_cast<int>(p.k));
    const Pair s = twoSum(p.value.hi * scaled, -1.0);
    const Pair big = fastTwoSum(s.hi, s.lo + p.value.lo * scaled);
    const Pair d = twoSum(big.hi, 2.0);
    const double t = divide(big.hi, big.lo, d.hi, d.lo + big.lo);
    return x > 0.0 ? t : -t;
}

double atan(double x)
{
    if (std::isnan(x)) {
        return x;
    }
    const double a = std::fabs(x);
    if (a < 0x1p-27) {
        return x;
    }
    const Pair halfPi = pairAt(ATAN_TABLE, 33);
    double t = 0.0;
    if (a > 0x1p60) {
        t = halfPi.hi;
    } else if (a <= 1.0) {
        t = atanPair(a, 0.0).hi;
    } else {
        // atan a = pi/2 - atan(1/a)
        const double yh = 1.0 / a;
        const Pair p = twoProduct(yh, a);
        const Pair r = atanPair(yh, ((1.0 - p.hi) - p.lo) / a);
        const Pair s = twoSum(halfPi.hi, -r.hi);
        t = s.hi + ((s.lo + halfPi.lo) - r.lo);
    }
    return x > 0.0 ? t : -t;
}

} // namespace adamopt::portable
