#include "portablemaths.h"
#include "detail/exactness.h"
#include "maths/detail/pairarithmetic.h"
#include "maths/detail/portableconstants.h"

#include <array>
#include <cmath>
#include <cstddef>

// exp, log, pow, tanh and atan of adamopt::portable (sin, cos and tan are in
// portabletrig.cpp), each from the error-free steps of pairarithmetic.h.
namespace adamopt::portable {

namespace {

using namespace detail;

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
    const double twoToK = two(static_cast<int>(p.k));
    const Pair s = twoSum(p.value.hi * twoToK, -1.0);
    const Pair big = fastTwoSum(s.hi, s.lo + p.value.lo * twoToK);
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
