"""adamopt's own standard normal numbers (src/methods/noise.h), transcribed.

normal(seed, iteration, coordinate) hashes its three integers with
SplitMix64's mixing function and turns two uniform numbers into a normal
one by Box and Muller's transform with the portable maths' log and cos (the
Python twin, portable_maths.py): the same bits as the C++, on every machine.
"""
import math

import portable_maths

MASK = (1 << 64) - 1


def mix(z):
    z = (z + 0x9E3779B97F4A7C15) & MASK
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return z ^ (z >> 31)


def uniform(seed, iteration, coordinate, k):
    """The k-th (0 or 1) uniform number in (0, 1) of that seed, iteration and coordinate."""
    bits = mix(mix(mix(seed) ^ iteration) ^ ((2 * coordinate + k) & MASK))
    return ((bits >> 11) + 0.5) * 2.0 ** -53


def normal(seed, iteration, coordinate):
    """A standard normal number: sqrt(-2 log u0) cos(2 pi u1)."""
    u0 = uniform(seed, iteration, coordinate, 0)
    u1 = uniform(seed, iteration, coordinate, 1)
    return math.sqrt(-2.0 * portable_maths.log(u0)) * portable_maths.cos(6.283185307179586 * u1)
