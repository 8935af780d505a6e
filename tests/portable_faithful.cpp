// Checks that adamopt::portable's FUNCTION is faithful at COUNT arguments of
// portable_arguments.h (and its fixed cases): each result must be one of
// the two doubles around the exact value, or the exact value where it is a
// double (with its sign, for zeros), or NaN where the exact value is.
// The exact value is enclosed by MPFR rounded down and up, at 128 bits, or
// at 256, 1024 or 4096 where the enclosure still holds a double; an argument
// that no precision decides is reported and fails the check.
//   portable_faithful FUNCTION COUNT
// Prints how many results were checked, how many were the nearest double,
// and any that is not faithful; exit status 1 if any.
#include "portable_arguments.h"

#include <mpfr.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using portable_arguments::Argument;

void evaluate(const std::string& f, mpfr_t out, const Argument& a, mpfr_rnd_t rounding)
{
    mpfr_t x;
    mpfr_t y;
    mpfr_init2(x, 64); // a double converts exactly
    mpfr_init2(y, 64);
    mpfr_set_d(x, a.x, MPFR_RNDN);
    mpfr_set_d(y, a.y, MPFR_RNDN);
    if (f == "sin") {
        mpfr_sin(out, x, rounding);
    } else if (f == "cos") {
        mpfr_cos(out, x, rounding);
    } else if (f == "tan") {
        mpfr_tan(out, x, rounding);
    } else if (f == "exp") {
        mpfr_exp(out, x, rounding);
    } else if (f == "log") {
        mpfr_log(out, x, rounding);
    } else if (f == "pow") {
        mpfr_pow(out, x, y, rounding);
    } else if (f == "tanh") {
        mpfr_tanh(out, x, rounding);
    } else {
        mpfr_atan(out, x, rounding);
    }
    mpfr_clears(x, y, static_cast<mpfr_ptr>(nullptr));
}

enum class Verdict { Nearest, Other, NotFaithful, Undecided };

// Is r faithful for f at a? Nearest when it is also the correctly rounded one.
Verdict check(const std::string& f, const Argument& a, double r)
{
    for (const mpfr_prec_t precision : {128, 256, 1024, 4096}) {
        mpfr_t low;
        mpfr_t high;
        mpfr_init2(low, precision);
        mpfr_init2(high, precision);
        evaluate(f, low, a, MPFR_RNDD);
        evaluate(f, high, a, MPFR_RNDU);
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: portable_faithful FUNCTION COUNT\n", stderr);
        return 2;
    }
    const std::string name = argv[1];
    const portable_arguments::Function* function = nullptr;
    for (const auto& f : portable_arguments::functions()) {
        function = name == f.name ? &f : function;
    }
    if (function == nullptr) {
        std::fprintf(stderr, "portable_faithful: no function '%s'\n", argv[1]);
        return 2;
    }
    const auto all = portable_arguments::arguments(name, std::strtoul(argv[2], nullptr, 10));
    long nearest = 0;
    long bad = 0;
    for (const Argument& a : all) {
        const double r = function->call(a.x, a.y);
        const Verdict v = check(name, a, r);
        nearest += v == Verdict::Nearest ? 1 : 0;
        if (v == Verdict::NotFaithful || v == Verdict::Undecided) {
            bad++;
            if (bad <= 20) {
                std::printf("%s(%a, %a) = %a is %s\n", name.c_str(), a.x, a.y, r,
                            v == Verdict::NotFaithful ? "not faithful" : "not decided by MPFR at 4096 bits");
            }
        }
    }
    std::printf("%s: %zu results checked, %ld correctly rounded, %ld the other neighbour, %ld not faithful\n",
                name.c_str(), all.size(), nearest, static_cast<long>(all.size()) - nearest - bad, bad);
    return bad == 0 ? 0 : 1;
}
