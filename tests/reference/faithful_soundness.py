#!/usr/bin/env python3
"""The faithful-libm prover checked against brute force on short runs.

For a few iterations of three runs (the fixed run's start, and two runs with
larger steps: the unit tests' reference runs alpha 0.002, beta1 0.8, beta2
0.999, epsilon 0.001 from seed 7, and alpha 0.01 from seed 5 in
[-0.01, 0.01]^2), every faithful choice at every libm call that changes the
state (both coordinates' sin in the step, both pow) is enumerated, each
choice sequence followed as a plain run; and at every iteration, every
reachable state must lie inside the prover's sets and boxes: each x in its
coordinate's set, m and v inside that x's box. The value each run prints
(every choice of the two cos) must lie between the prover's extremes, and
so must the RMS gradient (every choice of the two sin). A prover that left
out a choice, or bounded a box too tightly, fails here.
"""
import itertools
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from faithful import FaithfulPairs, divide, prove, root  # noqa: E402
from glibc_rand import GlibcRand  # noqa: E402

ITERATIONS = 6

RUNS = [
    ("the fixed run", dict(), 100, 1.0),
    ("alpha 0.002, beta1 0.8, beta2 0.999, epsilon 0.001, seed 7",
     dict(alpha=0.002, beta1=0.8, beta2=0.999, epsilon=0.001), 7, 1.0),
    ("alpha 0.01, seed 5 in [-0.01, 0.01]^2", dict(alpha=0.01), 5, 0.01),
]


def start_of(seed, bound):
    rand = GlibcRand(seed)
    return [(bound - (-bound)) * (rand.rand() / 2147483647.0) + (-bound) for _ in range(2)]


def brute_force(pairs, start, alpha=0.0001, beta1=0.9, beta2=0.99, epsilon=0.01):
    """Per iteration, every reachable state: (x, m, v) per coordinate."""
    states = {((start[0], 0.0, 0.0), (start[1], 0.0, 0.0))}
    per_iteration = []
    for t in range(1, ITERATIONS + 1):
        c1s = [divide(1.0, 1.0 - p) for p in pairs.choices("pow", beta1, float(t))]
        c2s = [divide(1.0, 1.0 - p) for p in pairs.choices("pow", beta2, float(t))]
        reached = set()
        for state in states:
            options = [pairs.choices("sin", 18.0 * x) for x, _, _ in state]
            for c1, c2, s0, s1 in itertools.product(c1s, c2s, *options):
                new = []
                for (x, m, v), s in zip(state, (s0, s1)):
                    g = (x + x) + s * 18.0
                    m = ((1.0 - beta1) * g) + (beta1 * m)
                    v = (((1.0 - beta2) * g) * g) + (beta2 * v)
                    x = x - divide(alpha * (c1 * m), root(c2 * v) + epsilon)
                    new.append((x, m, v))
                reached.add(tuple(new))
        states = reached
        per_iteration.append(states)
    return per_iteration


def printed_values(pairs, x):
    a, b = x
    return [((a * a + b * b) - ca) - cb for ca in pairs.choices("cos", 18.0 * a)
            for cb in pairs.choices("cos", 18.0 * b)]


def rms_values(pairs, x):
    a, b = x
    ga = [(a + a) + s * 18.0 for s in pairs.choices("sin", 18.0 * a)]
    gb = [(b + b) + s * 18.0 for s in pairs.choices("sin", 18.0 * b)]
    return [root(((0.0 + p * p) + q * q) / 2.0) for p in ga for q in gb]


def main():
    pairs = FaithfulPairs()
    failures = 0
    for name, parameters, seed, bound in RUNS:
        start = start_of(seed, bound)
        reachable = brute_force(pairs, start, **parameters)
        seen = []

        def observe(t, states, values, rms):
            seen.append(([dict(c) for c in states], values, (min(rms), max(rms))))
            return t == ITERATIONS

        prove(pairs, start, observe=observe, **parameters)
        total = 0
        for t, (states, (sets, values, rms)) in enumerate(zip(reachable, seen), 1):
            total += len(states)
            for state in states:
                x = [c[0] for c in state]
                for (xi, m, v), box in zip(state, sets):
                    bounds = box.get(xi)
                    if bounds is None or not (bounds[0] <= m <= bounds[1] and bounds[2] <= v <= bounds[3]):
                        failures += 1
                        print("%s, iteration %d: state %r outside the prover's set or box %r" % (name, t, state, bounds))
                if not all(values[0] <= y <= values[1] for y in printed_values(pairs, x)):
                    failures += 1
                    print("%s, iteration %d: a printed value outside %r" % (name, t, values))
                if not all(rms[0] <= r <= rms[1] for r in rms_values(pairs, x)):
                    failures += 1
                    print("%s, iteration %d: an RMS gradient outside %r" % (name, t, rms))
        if len(seen) < ITERATIONS:
            failures += 1
            print("%s: the prover stopped after %d iterations" % (name, len(seen)))
        print("%s: %d reachable states over %d iterations, every one inside the prover's sets and boxes"
              % (name, total, ITERATIONS) if not failures else "%s: checked" % name)
    print("soundness: %s" % ("every enumerated state inside" if not failures else "%d failures" % failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
