// Fuzz harness for the portable maths: each input picks a function (its
// first byte) and its argument or arguments (the next 8 or 16 bytes, as the
// bits of doubles; missing bytes are zeros). The result must be faithful,
// as MPFR certifies it (tests/portable_mpfr.h); one that is not, or that
// MPFR cannot decide at 4096 bits, aborts, so the fuzzer keeps the input.
#include "portable_mpfr.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const auto& all = portable_arguments::functions();
    const auto& f = all[data[0] % all.size()];
    std::uint8_t bytes[16] = {};
    std::memcpy(bytes, data + 1, size - 1 < sizeof bytes ? size - 1 : sizeof bytes);
    portable_arguments::Argument a{};
    std::memcpy(&a.x, bytes, sizeof a.x);
    std::memcpy(&a.y, bytes + 8, sizeof a.y);
    const double r = f.call(a.x, a.y);
    const portable_mpfr::Verdict v = portable_mpfr::check(f.name, a, r);
    if (v == portable_mpfr::Verdict::NotFaithful || v == portable_mpfr::Verdict::Undecided) {
        std::fprintf(stderr, "%s(%a, %a) = %a is not faithful (or not decided by MPFR)\n", f.name, a.x, a.y,
                     r);
        std::abort();
    }
    return 0;
}
