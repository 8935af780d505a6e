// The error-free steps of the portable maths (portablemaths.cpp and
// portabletrig.cpp): a value the rounding would lose is kept as a pair
// hi + lo (hi the rounded value, lo the rest) until one last addition rounds
// it. Every step is + - * / on doubles, each rounded on its own; none needs a
// fused multiply-add. python/portable_maths.py holds the same steps.
#ifndef ADAMOPT_DETAIL_PAIRARITHMETIC_H
#define ADAMOPT_DETAIL_PAIRARITHMETIC_H

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>

// The error-free steps need each double operation rounded to double at once;
// x87 arithmetic (FLT_EVAL_METHOD 2) rounds to extended precision first.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "the portable maths need FLT_EVAL_METHOD 0 (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif

namespace adamopt::portable::detail {

inline constexpr double infinity = std::numeric_limits<double>::infinity();
// The same quiet NaN on every machine, where a result is invalid.
inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A pair in the number type T (double, or a vector of lanes, whose
// operations are the same IEEE ones lane by lane): the steps below are
// templates, so that the portable sine and cosine run in lanes from the same
// source.
template <typename T>
struct PairOf {
    T hi;
    T lo;
};
using Pair = PairOf<double>;

template <typename T>
PairOf<T> negated(PairOf<T> p)
{
    return {-p.hi, -p.lo};
}

inline double two(int k) // 2^k, exactly, for -1022 <= k <= 1023
{
    return std::ldexp(1.0, k);
}

// Veltkamp: a = hi + lo, each of at most 26 bits (|a| below 2^995).
template <typename T>
PairOf<T> split(T a)
{
    const T t = T(134217729.0) * a; // 2^27 + 1
    const T hi = t - (t - a);
    return {hi, a - hi};
}

// Dekker: hi + lo == a * b exactly, without a fused multiply-add.
template <typename T>
PairOf<T> twoProduct(T a, T b)
{
    const T p = a * b;
    const PairOf<T> x = split(a);
    const PairOf<T> y = split(b);
    return {p, (((x.hi * y.hi - p) + x.hi * y.lo) + x.lo * y.hi) + x.lo * y.lo};
}

// Knuth: hi + lo == a + b exactly.
template <typename T>
PairOf<T> twoSum(T a, T b)
{
    const T s = a + b;
    const T bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// hi + lo == a + b exactly when |a| >= |b| or a == 0.
template <typename T>
PairOf<T> fastTwoSum(T a, T b)
{
    const T s = a + b;
    return {s, b - (s - a)};
}

// Horner, the highest coefficient first.
template <typename T, std::size_t n>
T polynomial(T t, const std::array<double, n>& c)
{
    T value(c[n - 1]);
    for (std::size_t i = n - 1; i-- > 0;) {
        value = value * t + T(c[i]);
    }
    return value;
}

// Entry i of a table of pairs (hi, lo, hi, lo, ...).
template <std::size_t n>
inline Pair pairAt(const std::array<double, n>& table, long long i)
{
    const auto k = static_cast<std::size_t>(i);
    return {table[k + k], table[k + k + 1]};
}

// (nh + nl) / (dh + dl), rounded once at the end.
inline double divide(double nh, double nl, double dh, double dl)
{
    const double q = nh / dh;
    const Pair p = twoProduct(q, dh);
    return q + ((((nh - p.hi) - p.lo) + nl) - q * dl) / dh;
}

} // namespace adamopt::portable::detail

#endif
