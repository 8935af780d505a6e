// The arguments the portable maths are checked at, the same on every machine:
// for each function, count arguments drawn by splitmix64 from three kinds
// (random bit patterns over the whole range; the ranges the programs use;
// the places where reduction or rounding is hardest), then a fixed list of
// hard cases. tests/portable_faithful.cpp checks each result against MPFR;
// tests/portable_hashes.cpp hashes the results, so that builds with other
// compilers and flags, the WebAssembly build and the Python twin can be
// compared bit for bit.
#ifndef ADAMOPT_TESTS_PORTABLE_ARGUMENTS_H
#define ADAMOPT_TESTS_PORTABLE_ARGUMENTS_H

#include <adamopt/portablemaths.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace portable_arguments {

struct Argument {
    double x;
    double y; // pow's exponent; 0 for the others
};

struct Function {
    const char* name;
    double (*call)(double, double);
};

inline const std::vector<Function>& functions()
{
    namespace p = adamopt::portable;
    static const std::vector<Function> all{
        {"sin", [](double x, double) { return p::sin(x); }},
        {"cos", [](double x, double) { return p::cos(x); }},
        {"tan", [](double x, double) { return p::tan(x); }},
        {"exp", [](double x, double) { return p::exp(x); }},
        {"log", [](double x, double) { return p::log(x); }},
        {"pow", [](double x, double y) { return p::pow(x, y); }},
        {"tanh", [](double x, double) { return p::tanh(x); }},
        {"atan", [](double x, double) { return p::atan(x); }},
    };
    return all;
}

class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    std::uint64_t bits() // splitmix64
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double anyDouble()
    {
        const std::uint64_t b = bits();
        double d = 0.0;
        std::memcpy(&d, &b, sizeof d);
        return d;
    }
    double uniform(double low, double high) // in [low, high]
    {
        return low + (high - low) * (static_cast<double>(bits() >> 11) * 0x1p-53);
    }
    double nearby(double x) // x moved by up to 8 ulps either way
    {
        const int steps = static_cast<int>(bits() % 17) - 8;
        for (int i = 0; i < (steps < 0 ? -steps : steps); i++) {
            x = std::nextafter(x, steps < 0 ? -INFINITY : INFINITY);
        }
        return x;
    }

private:
    std::uint64_t state;
};

// The double nearest k pi/2 (k < 2^40), from pi/2 in two parts.
inline double multipleOfHalfPi(double k)
{
    const double hi = 0x1.921fb54442d18p+0;
    const double lo = 0x1.1a62633145c07p-54;
    return k * hi + k * lo;
}

// A double in the ranges the programs use, or where the function is hardest.
// Each draw is a statement of its own: the order in which a call's
// arguments are evaluated differs between compilers.
inline Argument used(const std::string& f, Random& r)
{
    if (f == "sin" || f == "cos" || f == "tan") { // 18x on the runs' paths
        return {r.uniform(-256.0, 256.0), 0.0};
    }
    if (f == "exp") {
        return {r.uniform(-746.0, 710.0), 0.0};
    }
    if (f == "log") {
        const double m = r.uniform(0.5, 1.0);
        return {std::ldexp(m, static_cast<int>(r.bits() % 2100) - 1074), 0.0};
    }
    if (f == "pow") { // Adam's bias corrections, and a typed function's x^y
        return r.bits() % 2 == 0 ? Argument{r.uniform(0.0, 1.0), std::floor(r.uniform(1.0, 100000.0))}
                                 : Argument{r.uniform(0.0, 10.0), r.uniform(-10.0, 10.0)};
    }
    if (f == "tanh") {
        return {r.uniform(-23.0, 23.0), 0.0};
    }
    return {r.uniform(-50.0, 50.0), 0.0};
}

inline Argument hard(const std::string& f, Random& r)
{
    if (f == "sin" || f == "cos" || f == "tan") { // next to multiples of pi/2
        const double u = r.uniform(0.0, 1.0);
        const double k = std::floor(std::ldexp(u, static_cast<int>(r.bits() % 41)));
        const double x = r.nearby(multipleOfHalfPi(k));
        return {r.bits() % 2 == 0 ? x : -x, 0.0};
    }
    if (f == "exp") { // near 0, and the overflow and subnormal thresholds
        const double at[] = {0.0, 709.782712893384, -708.3964185322641, -745.13321910194122};
        const double near = at[r.bits() % 4];
        return {r.nearby(near + r.uniform(-1e-9, 1e-9)), 0.0};
    }
    if (f == "log") { // next to 1
        return {r.nearby(r.uniform(1.0 - 1e-6, 1.0 + 1e-6)), 0.0};
    }
    if (f == "pow") { // near 1, to the power of large y, and results near the thresholds
        const double x = r.nearby(r.uniform(0.999, 1.001));
        const double d = x - 1.0;
        const double logX = d - d * d * 0.5; // near enough: y log x spans about +-700
        return {x, d == 0.0 ? 1.0 : r.uniform(-1.0, 1.0) * 700.0 / std::fabs(logX)};
    }
    if (f == "tanh") {
        const double u = r.uniform(-1.0, 1.0);
        return {std::ldexp(u, -static_cast<int>(r.bits() % 30)), 0.0};
    }
    const double c = std::floor(r.uniform(0.0, 33.0)) / 32.0;
    return {r.nearby(c + r.uniform(-1.0 / 64, 1.0 / 64)), 0.0};
}

// Cases every run includes: the double nearest a multiple of pi/2 that
// comes nearest it (Kahan and McDonald's), exact results, results that are
// midpoints between two doubles, subnormals, thresholds and special values.
inline std::vector<Argument> fixedCases(const std::string& f)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Argument> cases{{0.0, 0.0},
                                {-0.0, 0.0},
                                {inf, 0.0},
                                {-inf, 0.0},
                                {nan, 0.0},
                                {5e-324, 0.0},
                                {-5e-324, 0.0},
                                {2.2250738585072014e-308, 0.0},
                                {1.0, 0.0},
                                {-1.0, 0.0},
                                {0x1p-27, 0.0},
                                {0x1.fffffffffffffp-28, 0.0},
                                {1024.0, 0.0},
                                {0x1.fffffffffffffp+9, 0.0},
                                {0x1p60, 0.0},
                                {1.7976931348623157e308, 0.0},
                                {6381956970095103.0 * 0x1p797, 0.0}};
    if (f == "pow") {
        cases = {{9.0, 0.5},
                 {2.0, -1074.0},
                 {2.0, 1023.0},
                 {2.0, 1024.0},
                 {10.0, 22.0},
                 {-2.0, 3.0},
                 {-2.0, -3.0},
                 {-8.0, 1.0 / 3},
                 {0.5, 1074.0},
                 {0.5, 1075.0},
                 {0.0, -3.0},
                 {-0.0, -3.0},
                 {-0.0, 3.0},
                 {0.0, -inf},
                 {-1.0, inf},
                 {1.0, nan},
                 {nan, 0.0},
                 {nan, nan},
                 {0.5, -inf},
                 {2.0, -inf},
                 {-inf, -3.0},
                 {-inf, 3.0},
                 {inf, -0.5},
                 {3.0, 40.0},
                 {1.5, 2.0},
                 {0x1.0000000000001p+0, 0x1p60},
                 {0x1.fffffffffffffp-1, -0x1p62},
                 {5e-324, 0.5},
                 {2.0, -1074.5}};
        // midpoints: (2^27 - 2k - 1)^2 and (2^18 - 2k - 1)^3 need 54 bits
        for (int k = 0; k < 50; k++) {
            cases.push_back({0x1p27 - 2 * k - 1, 2.0});
            cases.push_back({0x1p18 - 2 * k - 1, 3.0});
            cases.push_back({std::ldexp(1.0, k - 25), 1.0 / (k + 1)});
        }
    }
    return cases;
}

// count arguments for function f: a third of each kind, then the fixed cases.
inline std::vector<Argument> arguments(const std::string& f, std::size_t count)
{
    Random r(0x5EED0000ULL + f.size() * 131 + static_cast<unsigned char>(f[0]));
    std::vector<Argument> all;
    for (std::size_t i = 0; i < count; i++) {
        switch (i % 3) {
        case 0: {
            const double x = r.anyDouble();
            all.push_back(f == "pow" ? Argument{std::fabs(x), r.uniform(-4.0, 4.0)} : Argument{x, 0.0});
            break;
        }
        case 1:
            all.push_back(used(f, r));
            break;
        default:
            all.push_back(hard(f, r));
        }
    }
    for (const Argument& a : fixedCases(f)) {
        all.push_back(a);
    }
    return all;
}

} // namespace portable_arguments

#endif
