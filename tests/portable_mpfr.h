// Faithfulness certified by MPFR, for tests/portable_faithful.cpp and the
// fuzz target fuzz/portable_fuzz.cpp: check(f, a, r) says whether r is one
// of the two doubles around f's exact value at a (the exact value itself
// where it is a double, with its sign for zeros; NaN where it is NaN). The
// exact value is enclosed by MPFR's result rounded down and the next number
// above it at the same precision (or the result alone, where MPFR says it is
// exact), at 128 bits, or at 256, 1024 or 4096 where the enclosure still
// holds a double; an argument that no precision decides is Undecided.
#ifndef ADAMOPT_TESTS_PORTABLE_MPFR_H
#define ADAMOPT_TESTS_PORTABLE_MPFR_H

#include "portable_arguments.h"

#include <mpfr.h>

#include <cmath>
#include <string>

namespace portable_mpfr {

using portable_arguments::Argument;

using portable_arguments::Argument;

// f at a into out, rounded as rounding says; returns MPFR's ternary value
// (0 where out is the exact value).
inline int evaluate(const std::string& f, mpfr_t out, const Argument& a, mpfr_rnd_t rounding)
{
    mpfr_t x;
    mpfr_t y;
    mpfr_init2(x, 64); // a double converts exactly
    mpfr_init2(y, 64);
    mpfr_set_d(x, a.x, MPFR_RNDN);
    mpfr_set_d(y, a.y, MPFR_RNDN);
    int ternary = 0;
    if (f == "sin") {
        ternary = mpfr_sin(out, x, rounding);
    } else if (f == "cos") {
        ternary = mpfr_cos(out, x, rounding);
    } else if (f == "tan") {
        ternary = mpfr_tan(out, x, rounding);
    } else if (f == "exp") {
        ternary = mpfr_exp(out, x, rounding);
    } else if (f == "log") {
        ternary = mpfr_log(out, x, rounding);
    } else if (f == "pow") {
        ternary = mpfr_pow(out, x, y, rounding);
    } else if (f == "tanh") {
        ternary = mpfr_tanh(out, x, rounding);
    } else {
        ternary = mpfr_atan(out, x, rounding);
    }
    mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
    return ternary;
}

enum class Verdict { Nearest, Other, NotFaithful, Undecided };

// Is r faithful for f at a? Nearest when it is also the correctly rounded one.
inline Verdict check(const std::string& f, const Argument& a, double r)
{
    for (const mpfr_prec_t precision : {128, 256, 1024, 4096}) {
        mpfr_t low;
        mpfr_t high;
        mpfr_init2(low, precision);
        mpfr_init2(high, precision);
        // Rounded down, the result is the largest number of this precision
        // not above the exact value; inexact, the exact value lies below
        // the next one up.
        const int ternary = evaluate(f, low, a, MPFR_RNDD);
        mpfr_set(high, low, MPFR_RNDN);
        if (ternary != 0) {
            mpfr_nextabove(high);
        }
        const double lower = mpfr_get_d(low, MPFR_RNDD);
        const double upper = mpfr_get_d(high, MPFR_RNDU);
        const double nearest = mpfr_get_d(low, MPFR_RNDN);
        const bool exact = mpfr_equal_p(low, high) != 0 || (mpfr_nan_p(low) != 0 && mpfr_nan_p(high) != 0);
        const bool nearestSure = nearest == mpfr_get_d(high, MPFR_RNDN);
        mpfr_clears(low, high, static_cast<mpfr_ptr>(nullptr));
        if (exact && std::isnan(lower)) {
            return std::isnan(r) ? Verdict::Nearest : Verdict::NotFaithful;
        }
        if (exact && lower == upper) { // the exact value is a double (or an infinity)
            const bool same = r == lower && std::signbit(r) == std::signbit(lower);
            return same ? Verdict::Nearest : Verdict::NotFaithful;
        }
        // Decided when the enclosure lies between two adjacent doubles.
        if (upper == std::nextafter(lower, INFINITY) && nearestSure) {
            if (r != lower && r != upper) {
                return Verdict::NotFaithful;
            }
            return r == nearest ? Verdict::Nearest : Verdict::Other;
        }
    }
    return Verdict::Undecided;
}

} // namespace portable_mpfr

#endif
