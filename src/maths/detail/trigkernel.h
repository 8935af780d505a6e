// The portable sine and cosine (portabletrig.cpp) in two parts: the
// argument's reduction, x = n pi/32 + r with the table's sine and cosine of
// (n mod 16) pi/32, done one number at a time (trigArgument); and what
// follows it, the addition formulas, the quadrant and the special values,
// templates over the number type T (double, or a vector of lanes whose
// operations are the same IEEE ones lane by lane, and whose comparisons give
// the masks M that select takes), so that a lane's sine is the bits of the
// scalar one from the same source.
#ifndef ADAMOPT_DETAIL_TRIGKERNEL_H
#define ADAMOPT_DETAIL_TRIGKERNEL_H

#include "maths/detail/pairarithmetic.h"
#include "maths/detail/portableconstants.h"

#include <cfloat>

namespace adamopt::portable::detail {

inline double select(bool condition, double yes, double no)
{
    return condition ? yes : no;
}
inline long long select(bool condition, long long yes, long long no)
{
    return condition ? yes : no;
}

// The quadrant's turn, the three selections of sineCosineOf, as masks M.
template <typename M>
struct TurnOf {
    M odd, sineNegative, cosineNegative;
};
using Turn = TurnOf<bool>;

// What the addition formulas need of x = n pi/32 + r besides r: the sine
// and cosine of j pi/32 (j = n mod 16, n & 15) as pairs, entries 4j to 4j + 3
// of the table (table(k) gives entry k), and the quadrant's turn (of
// n div 16 mod 4, (n >> 4) & 3), for n of an integer type I (long long, or a
// vector of lanes' integers, whose comparisons give masks).
template <typename T, typename M>
struct TableEntries {
    T sh, sl, ch, cl;
    TurnOf<M> turn;
};
template <typename T, typename I, typename Table>
auto tableEntries(I n, Table table) -> TableEntries<T, decltype(n != n)>
{
    const I k = (n & I(15)) * I(4);
    const I q = (n >> I(4)) & I(3);
    return {table(k),
            table(k + I(1)),
            table(k + I(2)),
            table(k + I(3)),
            {(q & I(1)) != I(0), (q & I(2)) != I(0), ((q + I(1)) & I(2)) != I(0)}};
}

// The reduction of a negative x: -n and -r, where negative holds.
template <typename T, typename I, typename M>
void withSign(M negative, I& n, PairOf<T>& r)
{
    const PairOf<T> minus = negated(r);
    n = select(negative, -n, n);
    r = {select(negative, minus.hi, r.hi), select(negative, minus.lo, r.lo)};
}

// The table of sine and cosine pairs of j pi/32 (portableconstants.h's),
// for a caller of tableEntries.
const double* trigTable();

// x reduced: r = rh + rl with x = n pi/32 + r, |r| <= pi/64; the sine and
// cosine of j pi/32 and the quadrant's turn (tableEntries). For a finite
// |x| of 2^-27 or more; any other x gives 0's (which the special values
// then replace).
struct TrigArgument {
    double rh, rl;
    double sh, sl, ch, cl;
    Turn turn;
};
TrigArgument trigArgument(double x);
// The same from x's reduction, x = n pi/32 + r.
TrigArgument trigArgumentOf(long long n, PairOf<double> r);

// Cody and Waite's reduction below 1024, with pi/32 in three parts (the
// first two of 39 bits, so that n times each is exact for n < 2^14): r from
// a = |x| and nf = floor(a 32/pi + 1/2).
template <typename T>
PairOf<T> codyWaite(T a, T nf)
{
    const T t1 = a - nf * T(TRIG_SPLIT[1]);
    const PairOf<T> h = twoSum(t1, -(nf * T(TRIG_SPLIT[2])));
    const PairOf<T> h2 = twoSum(h.hi, -(nf * T(TRIG_SPLIT[3])));
    return fastTwoSum(h2.hi, h.lo + h2.lo);
}

template <typename T>
struct SineCosineOf {
    PairOf<T> sine;
    PairOf<T> cosine;
};

// sin theta and cos theta, theta = j pi/32 + r, for the reduced x:
//     sin theta = S cos r + C sin r,  cos theta = C cos r - S sin r,
// S and C the sine and cosine of j pi/32; then the quadrant turns theta's
// into x's: (sin, cos), (cos, -sin), (-sin, -cos), (-cos, sin).
// (The pieces in the formulas' order.)
template <typename T, typename M>
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
SineCosineOf<T> sineCosineOf(T rh, T rl, T sh, T sl, T ch, T cl, M odd, M sineNegative, M cosineNegative)
{
    const T z = rh * rh;
    const T sp = rl + (rh * z) * polynomial(z, SIN_POLY); // sin r - rh
    const T cp = z * polynomial(z, COS_POLY) - rh * rl;   // cos r - 1
    const PairOf<T> a = twoProduct(ch, rh);
    const PairOf<T> s = twoSum(sh, a.hi);
    const PairOf<T> sine = fastTwoSum(s.hi, (((s.lo + a.lo) + sl) + (sh * cp + ch * sp)) + cl * rh);
    const PairOf<T> b = twoProduct(sh, rh);
    const PairOf<T> c = twoSum(ch, -b.hi);
    const PairOf<T> cosine = fastTwoSum(c.hi, (((c.lo - b.lo) + cl) + (ch * cp - sh * sp)) - sl * rh);
    const PairOf<T> first{select(odd, cosine.hi, sine.hi), select(odd, cosine.lo, sine.lo)};
    const PairOf<T> second{select(odd, sine.hi, cosine.hi), select(odd, sine.lo, cosine.lo)};
    const PairOf<T> minusFirst = negated(first);
    const PairOf<T> minusSecond = negated(second);
    return {{select(sineNegative, minusFirst.hi, first.hi), select(sineNegative, minusFirst.lo, first.lo)},
            {select(cosineNegative, minusSecond.hi, second.hi),
             select(cosineNegative, minusSecond.lo, second.lo)}};
}

// sin x: x itself where x is NaN or |x| < 2^-27, NaN where x is infinite.
template <typename T, typename M>
T sineOf(T x, const SineCosineOf<T>& v, M nan, M tiny, M infinite)
{
    return select(nan || tiny, x, select(infinite, T(notANumber), v.sine.hi));
}

// cos x: x where x is NaN, 1 where |x| < 2^-27, NaN where x is infinite.
template <typename T, typename M>
T cosineOf(T x, const SineCosineOf<T>& v, M nan, M tiny, M infinite)
{
    return select(nan, x, select(tiny, T(1.0), select(infinite, T(notANumber), v.cosine.hi)));
}

} // namespace adamopt::portable::detail

#endif
