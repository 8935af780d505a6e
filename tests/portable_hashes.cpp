// Hashes the portable maths' results at the arguments of
// portable_arguments.h, a line per function: "sin 1000000 5f3a...". Two
// builds print the same lines exactly when they give the same bits (every
// NaN counted as one). With "list FUNCTION COUNT" it prints each argument and
// result instead, as hex bit patterns, for the Python twin to redo.
//   portable_hashes COUNT | portable_hashes list FUNCTION COUNT
#include "portable_arguments.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::uint64_t bitsOf(double d)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &d, sizeof b);
    return std::isnan(d) ? 0x7FF8000000000000ULL : b;
}

int usage()
{
    std::fputs("usage: portable_hashes COUNT | portable_hashes list FUNCTION COUNT\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace portable_arguments;
    const bool list = argc == 4 && std::strcmp(argv[1], "list") == 0;
    if (!list && argc != 2) {
        return usage();
    }
    const long count = std::strtol(argv[argc - 1], nullptr, 10);
    if (count < 0) {
        return usage();
    }
    for (const Function& f : functions()) {
        if (list && std::strcmp(argv[2], f.name) != 0) {
            continue;
        }
        std::uint64_t hash = 0xCBF29CE484222325ULL; // FNV-1a
        const std::vector<Argument> all = arguments(f.name, static_cast<std::size_t>(count));
        for (const Argument& a : all) {
            const std::uint64_t r = bitsOf(f.call(a.x, a.y));
            if (list) {
                std::printf("%016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", bitsOf(a.x), bitsOf(a.y), r);
            }
            for (int i = 0; i < 8; i++) {
                hash = (hash ^ ((r >> (8 * i)) & 0xFFU)) * 0x100000001B3ULL;
            }
        }
        if (!list) {
            std::printf("%s %zu %016" PRIx64 "\n", f.name, all.size(), hash);
        }
    }
    return 0;
}
