// Noise: adamopt's own standard normal numbers, for noisy gradients, the
// same bits on every machine, in every thread and in the browser.
//
// normal(seed, iteration, coordinate) is a pure function of its three
// integers: no state, so any thread may call it, and a run's noise does not
// depend on which thread ran it or on what ran before. It is counter-based:
// each value is drawn afresh by hashing the seed, the iteration and the
// coordinate with SplitMix64's mixing function (Steele, Lea and Flood), from
// 64-bit integer operations alone:
//     mix(z)  = z += 0x9e3779b97f4a7c15;
//               z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
//               z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
//               z ^ (z >> 31)                          (all modulo 2^64)
//     bits(k) = mix(mix(mix(seed) ^ iteration) ^ (2 * coordinate + k))
//     u(k)    = ((bits(k) >> 11) + 0.5) * 2^-53        (in (0, 1), exact)
// and the Box-Muller transform with the portable maths (portablemaths.h),
// each operation rounded on its own:
//     z = sqrt(-2 * log(u(0))) * cos(6.283185307179586 * u(1))
// The PyTorch scripts carry a transcription (python/noise.py).
#ifndef ADAMOPT_NOISE_H
#define ADAMOPT_NOISE_H

#include <cstdint>

namespace adamopt::noise {

// The k-th (0 or 1) uniform number in (0, 1) of that seed, iteration and
// coordinate.
double uniform(std::uint64_t seed, std::uint64_t iteration, std::uint64_t coordinate, unsigned k);

// A standard normal number, always finite: |z| < 8.66, as u(0) >= 2^-54.
double normal(std::uint64_t seed, std::uint64_t iteration, std::uint64_t coordinate);

} // namespace adamopt::noise

#endif
