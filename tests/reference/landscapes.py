#!/usr/bin/env python3
"""The landscapes' values and gradients at chosen points, computed exactly.

Each landscape's objective and its analytic gradient are evaluated with
mpmath at 100 significant digits (far beyond double precision, so the result
is exact to the last printed bit) at points that are exactly representable,
and printed rounded to the nearest double, in C hex, as the rows of the
table in tests/landscapes_test.cpp. The C++ classes round each operation on
their own, so they may differ from these in the last bits; the test allows
for that with a stated tolerance.

    landscapes.py                 prints the rows
    landscapes.py --check FILE    fails unless FILE holds exactly these rows
"""
import sys

import mpmath

mpmath.mp.dps = 100

POINTS = {
    "elliptic": [(1.5, -0.75), (-4.25, 3.125)],
    "rosenbrock": [(-1.25, 2.5), (0.5, -0.5)],
    "himmelblau": [(-2.5, 3.25), (1.75, -4.0)],
    "beale": [(2.5, 0.75), (-1.5, 1.25)],
}


def elliptic(a, b):
    return (mpmath.mpf("0.1") * a * a + 2 * b * b,
            [mpmath.mpf("0.2") * a, 4 * b])


def rosenbrock(a, b):
    return ((1 - a) ** 2 + 100 * (b - a * a) ** 2,
            [-2 * (1 - a) - 400 * a * (b - a * a), 200 * (b - a * a)])


def himmelblau(a, b):
    p = a * a + b - 11
    q = a + b * b - 7
    return p * p + q * q, [4 * a * p + 2 * q, 2 * p + 4 * b * q]


def beale(a, b):
    u = [mpmath.mpf("1.5") - a + a * b, mpmath.mpf("2.25") - a + a * b ** 2,
         mpmath.mpf("2.625") - a + a * b ** 3]
    f = sum(x * x for x in u)
    ga = 2 * u[0] * (b - 1) + 2 * u[1] * (b ** 2 - 1) + 2 * u[2] * (b ** 3 - 1)
    gb = 2 * u[0] * a + 2 * u[1] * 2 * a * b + 2 * u[2] * 3 * a * b ** 2
    return f, [ga, gb]


FUNCTIONS = {"elliptic": elliptic, "rosenbrock": rosenbrock, "himmelblau": himmelblau, "beale": beale}


def nearest(x):
    """The double nearest to the mpmath number x (ties to even)."""
    with mpmath.workprec(53):
        return float(mpmath.mpf(x))


def rows():
    out = []
    for name, points in POINTS.items():
        for a, b in points:
            f, g = FUNCTIONS[name](mpmath.mpf(a), mpmath.mpf(b))
            numbers = [nearest(f), nearest(g[0]), nearest(g[1])]
            out.append('    {"%s", %s, %s, %s, %s, %s},' % (
                name, repr(a), repr(b), *(x.hex() for x in numbers)))
    return out


def print_or_check(expected, argv):
    """Prints the table's expected rows, or with --check FILE fails unless
    FILE holds each of them as a line (landscapes_n.py's table too)."""
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="utf-8") as source:
            text = source.read().split("\n")
        missing = [row for row in expected if row not in text]
        for row in missing:
            sys.stderr.write("not in %s: %s\n" % (argv[2], row))
        return 1 if missing else 0
    print("\n".join(expected))
    return 0


if __name__ == "__main__":
    sys.exit(print_or_check(rows(), sys.argv))
