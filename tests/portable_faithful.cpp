// Checks that adamopt::portable's FUNCTION is faithful at COUNT arguments of
// portable_arguments.h (and its fixed cases), as portable_mpfr.h certifies
// it; an argument that MPFR does not decide is reported and fails the check.
//   portable_faithful FUNCTION COUNT
// Prints how many results were checked, how many were the nearest double,
// and any that is not faithful; exit status 1 if any.
#include "portable_mpfr.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using portable_arguments::Argument;
using portable_mpfr::Verdict;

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
