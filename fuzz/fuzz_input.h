// FuzzInput: turns the fuzzer's bytes into the values a harness needs.
//
// Reads go front to back; once the bytes run out every read gives its
// smallest value, so any input, even an empty one, is a complete case.
#ifndef ADAMOPT_FUZZ_FUZZ_INPUT_H
#define ADAMOPT_FUZZ_FUZZ_INPUT_H

#include <array>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* bytes, std::size_t count) : data(bytes), size(count) {}

    // The next byte, or 0 when none is left.
    std::uint8_t byte() { return position < size ? data[position++] : 0; }

    // An integer in [low, high] (high >= low, high - low < 256), from one byte.
    int integer(int low, int high) { return low + byte() % (high - low + 1); }

    // A double. A first byte below 0x80 picks one of the values below (the
    // ones arithmetic treats specially, and the method's own constants);
    // any other first byte is followed by the 8 bytes of an arbitrary double,
    // so every bit pattern (signalling NaNs, subnormals) can occur.
    double number()
    {
        static const std::array<double, 23> special = {
            0.0,
            -0.0,
            1.0,
            -1.0,
            0.5,
            2.0,
            std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            DBL_MAX,
            -DBL_MAX,
            DBL_MIN,
            std::numeric_limits<double>::denorm_min(),
            DBL_EPSILON,
            0.001,
            0.0001,
            0.01,
            0.9,
            0.99,
            18.0,
            1e300,
            -1e-300,
        };
        const std::uint8_t selector = byte();
        if (selector < 0x80) {
            return special[selector % special.size()];
        }
        // The 8 bytes are the double's bits, least significant byte first.
        std::uint64_t bits = 0;
        for (int shift = 0; shift < 64; shift += 8) {
            bits = bits | (std::uint64_t{byte()} << shift);
        }
        double value = 0.0;
        static_assert(sizeof value == sizeof bits, "double is 64 bits");
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};

#endif
