#!/usr/bin/env python3
"""The n-dimensional landscapes' values and gradients at chosen points, exactly.

As landscapes.py does for the two-dimensional ones: each objective and its
analytic gradient, written here from the formulas in the literature (the
chained Rosenbrock function, Rastrigin's function with 2 pi exactly, the
quadratic with eigenvalues kappa^(i/(n-1)) exactly), evaluated with mpmath at
100 significant digits at exactly representable points and printed rounded
to the nearest double, in C hex, as the rows of the table in
tests/landscapes_n_test.cpp. The classes round each operation on their own
(and use the double nearest 2 pi, and pow for the eigenvalues), so they may
differ from these in the last bits; the test allows for that.

    landscapes_n.py                 prints the rows
    landscapes_n.py --check FILE    fails unless FILE holds exactly these rows
"""
import sys

import mpmath

from landscapes import print_or_check  # the table's --check, beside this file

mpmath.mp.dps = 100

# (name, the landscape's number (kappa, or 0), point)
POINTS = [
    ("rosenbrock-n", 0, (-1.25, 2.5, 0.75)),
    ("rosenbrock-n", 0, (0.5, -0.5, 1.5, -1.75, 0.125)),
    ("rastrigin-n", 0, (0.375, -1.625, 2.2)),
    ("rastrigin-n", 0, (4.5, -0.1, 1.0, 3.75)),
    ("quadratic", 1e6, (0.5, -0.25, 0.75, -1.0)),
    ("quadratic", 10.0, (0.9, -0.3, 0.6, 0.2, -0.7)),
]


def rosenbrock_n(x, _):
    n = len(x)
    f = sum((1 - x[i]) ** 2 + 100 * (x[i + 1] - x[i] ** 2) ** 2 for i in range(n - 1))
    g = [mpmath.mpf(0)] * n
    for i in range(n - 1):
        g[i] += -2 * (1 - x[i]) - 400 * x[i] * (x[i + 1] - x[i] ** 2)
        g[i + 1] += 200 * (x[i + 1] - x[i] ** 2)
    return f, g


def rastrigin_n(x, _):
    n = len(x)
    f = 10 * n + sum(a * a - 10 * mpmath.cos(2 * mpmath.pi * a) for a in x)
    return f, [2 * a + 20 * mpmath.pi * mpmath.sin(2 * mpmath.pi * a) for a in x]


def quadratic(x, kappa):
    n = len(x)
    lam = [mpmath.mpf(kappa) ** (mpmath.mpf(i) / (n - 1)) for i in range(n)]
    return sum(l * a * a for l, a in zip(lam, x)) / 2, [l * a for l, a in zip(lam, x)]


FUNCTIONS = {"rosenbrock-n": rosenbrock_n, "rastrigin-n": rastrigin_n, "quadratic": quadratic}


def nearest(x):
    """The double nearest to the mpmath number x (ties to even)."""
    with mpmath.workprec(53):
        return float(mpmath.mpf(x))


def rows():
    out = []
    for name, number, point in POINTS:
        f, g = FUNCTIONS[name]([mpmath.mpf(a) for a in point], number)
        out.append('    {"%s", %s, {%s}, %s, {%s}},' % (
            name, repr(float(number)), ", ".join(repr(a) for a in point), nearest(f).hex(),
            ", ".join(nearest(c).hex() for c in g)))
    return out


if __name__ == "__main__":
    sys.exit(print_or_check(rows(), sys.argv))
