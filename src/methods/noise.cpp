#include "noise.h"
#include "detail/exactness.h"
#include "portablemaths.h"

#include <cmath>

namespace adamopt::noise {

namespace {

std::uint64_t mix(std::uint64_t z)
{
    z += 0x9e3779b97f4a7c15U;
    z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9U;
    z = (z ^ (z >> 27U)) * 0x94d049bb133111ebU;
    return z ^ (z >> 31U);
}

} // namespace

double uniform(std::uint64_t seed, std::uint64_t iteration, std::uint64_t coordinate, unsigned k)
{
    const std::uint64_t bits = mix(mix(mix(seed) ^ iteration) ^ ((2U * coordinate) + k));
    // 53 bits and a half, times 2^-53: exact, never 0 nor 1.
    return (static_cast<double>(bits >> 11U) + 0.5) * 0x1p-53;
}

double normal(std::uint64_t seed, std::uint64_t iteration, std::uint64_t coordinate)
{
    const double u0 = uniform(seed, iteration, coordinate, 0);
    const double u1 = uniform(seed, iteration, coordinate, 1);
    // z = sqrt(-2 * log(u0)) * cos(2 pi * u1)
    return std::sqrt(-2.0 * portable::log(u0)) * portable::cos(6.283185307179586 * u1);
}

} // namespace adamopt::noise
