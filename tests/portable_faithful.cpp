// Checks that adamopt::portable's FUNCTION is faithful at COUNT arguments of
// portable_arguments.h (and its fixed cases), as portable_mpfr.h certifies
// it; an argument that MPFR does not decide is reported and fails the check,
// as does a certifier that misjudges a case whose verdict is known.
//   portable_faithful FUNCTION COUNT
// Prints how many results were checked, how many were the nearest double,
// and any that is not faithful; exit status 1 if any.
#include "portable_mpfr.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

using portable_arguments::Argument;
using portable_mpfr::Verdict;

namespace {

// Cases whose verdicts are known, which the certifier must give before it
// judges anything: the doubles around sin 1 and log 3 (the nearest, its
// other neighbour and one a step beyond: mpmath at 300 bits puts sin 1
// above 0x1.aed548f090ceep-1 and log 3 below 0x1.193ea7aad030bp+0), exact
// results (e^0 = 1, log 1 = +0, sin -0 = -0, 2^10 = 1024; a neighbour or
// the other zero is not faithful) and NaN (log -1). Returns how many it
// got wrong, each printed.
int misjudgedKnownCases()
{
    struct Known {
        const char* f;
        Argument a;
        double r;
        Verdict verdict;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Known known[] = {
        {"sin", {1, 0}, 0x1.aed548f090ceep-1, Verdict::Nearest},
        {"sin", {1, 0}, 0x1.aed548f090cefp-1, Verdict::Other},
        {"sin", {1, 0}, 0x1.aed548f090cedp-1, Verdict::NotFaithful},
        {"log", {3, 0}, 0x1.193ea7aad030bp+0, Verdict::Nearest},
        {"log", {3, 0}, 0x1.193ea7aad030ap+0, Verdict::Other},
        {"log", {3, 0}, 0x1.193ea7aad030cp+0, Verdict::NotFaithful},
        {"exp", {0, 0}, 1.0, Verdict::Nearest},
        {"exp", {0, 0}, 0x1.0000000000001p+0, Verdict::NotFaithful},
        {"log", {1, 0}, 0.0, Verdict::Nearest},
        {"log", {1, 0}, -0.0, Verdict::NotFaithful},
        {"sin", {-0.0, 0}, -0.0, Verdict::Nearest},
        {"sin", {-0.0, 0}, 0.0, Verdict::NotFaithful},
        {"pow", {2, 10}, 1024.0, Verdict::Nearest},
        {"pow", {2, 10}, 0x1.0000000000001p+10, Verdict::NotFaithful},
        {"log", {-1, 0}, nan, Verdict::Nearest},
        {"log", {-1, 0}, 0.0, Verdict::NotFaithful},
    };
    int wrong = 0;
    for (const Known& k : known) {
        if (portable_mpfr::check(k.f, k.a, k.r) != k.verdict) {
            std::printf("the certifier misjudges %s(%a, %a) = %a\n", k.f, k.a.x, k.a.y, k.r);
            wrong++;
        }
    }
    return wrong;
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
    if (misjudgedKnownCases() != 0) {
        return 1;
    }
    const auto all = portable_arguments::arguments(name, std::strtoul(argv[2], nullptr, 10));
    long nearest = 0;
    long bad = 0;
    for (const Argument& a : all) {
        const double r = function->call(a.x, a.y);
        const Verdict v = portable_mpfr::check(name, a, r);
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
