#!/usr/bin/env python3
"""Independent reference for adamopt's fixed run.

Redoes the whole computation without the C++ classes: the C library's
srand/rand through ctypes, libm's cos/sin/pow/sqrt through Python's math
module, and every formula written out with the operands and grouping of the
C++ code. Python rounds each float operation on its own, so nothing here can
be fused.

  adam_reference.py            prints the progress lines of the fixed run
  adam_reference.py --final [ALPHA BETA1 BETA2 EPSILON SEED [BOUND]]
                               prints the iteration count and the final point
                               (C hex-float literals) of a run with the
                               given parameters, starting in the box
                               [-BOUND, BOUND]^2 (default: the fixed run)
  adam_reference.py --points   prints funmin/gradient/grms at the test points
                               as C hex-float literals
"""
import ctypes
import ctypes.util
import math
import sys

libc = ctypes.CDLL(ctypes.util.find_library("c"))
libc.rand.restype = ctypes.c_int
libc.srand.argtypes = [ctypes.c_uint]


def funmin(x):
    a, b = x[0], x[1]
    return ((a * a + b * b) - math.cos(18.0 * a)) - math.cos(18.0 * b)


def gradient(x):
    a, b = x[0], x[1]
    return [(a + a) + math.sin(18.0 * a) * 18.0,
            (b + b) + math.sin(18.0 * b) * 18.0]


def grms(x):
    g = gradient(x)
    s = 0.0
    for i in range(len(x)):
        s = s + g[i] * g[i]
    return math.sqrt(s / float(len(x)))


def sample(left, right):
    x = []
    for lo, hi in zip(left, right):
        u = libc.rand() / 2147483647.0
        x.append((hi - lo) * u + lo)
    return x


def adam_run(out, alpha=0.0001, beta1=0.9, beta2=0.99, epsilon=0.01, seed=100,
             bound=1.0):
    libc.srand(seed)
    x = sample([-bound, -bound], [bound, bound])
    n = len(x)
    m = [0.0] * n
    v = [0.0] * n
    it = 0
    while True:
        g = gradient(x)
        it += 1
        t = float(it)
        for i in range(n):
            m[i] = ((1.0 - beta1) * g[i]) + (beta1 * m[i])
            v[i] = (((1.0 - beta2) * g[i]) * g[i]) + (beta2 * v[i])
            mhat = (1.0 / (1.0 - math.pow(beta1, t))) * m[i]
            vhat = (1.0 / (1.0 - math.pow(beta2, t))) * v[i]
            x[i] = x[i] - (alpha * mhat) / (math.sqrt(vhat) + epsilon)
        y = funmin(x)
        out.write("ADAM. ITER=%4d VALUE=%20.10g\n" % (it, y))
        if grms(x) < 0.001:
            return it, x


def hexlit(d):
    # float.hex() spells a C99 hex-float literal exactly (no rounding).
    return d.hex()


# Points where a fused multiply-add changes the last bit of funmin (whichever
# product is fused), of both gradient components and of grms; --points checks
# this by emulating fma with exact rationals.
TEST_POINTS = [
    (0.924, 0.972),
    (0.098, -0.239),
    (-0.634, 0.601),
]


def fma(a, b, c):
    from fractions import Fraction
    return float(Fraction(a) * Fraction(b) + Fraction(c))


def fused_differs(x):
    a, b = x
    f = funmin(x)
    fused_f = [(fma(a, a, b * b) - math.cos(18.0 * a)) - math.cos(18.0 * b),
               (fma(b, b, a * a) - math.cos(18.0 * a)) - math.cos(18.0 * b)]
    fused_g = [fma(math.sin(18.0 * c), 18.0, c + c) for c in (a, b)]
    g = gradient(x)
    s = fma(g[1], g[1], fma(g[0], g[0], 0.0))
    fused_r = math.sqrt(s / 2.0)
    return (fused_f[0] != f and fused_f[1] != f,
            fused_g[0] != g[0] and fused_g[1] != g[1],
            fused_r != grms(x))


def main():
    if "--final" in sys.argv:
        args = sys.argv[sys.argv.index("--final") + 1:]
        params = ([float(a) for a in args[:4]] + [int(a) for a in args[4:5]]
                  + [float(a) for a in args[5:6]])
        with open("/dev/null", "w") as sink:
            it, x = adam_run(sink, *params)
        print("%d iterations; %s" % (it, ", ".join(hexlit(c) for c in x)))
    elif "--points" in sys.argv:
        for p in TEST_POINTS:
            g = gradient(p)
            print("{%r, %r, %s, %s, %s, %s}, // fma changes (f, g, grms): %s"
                  % (p[0], p[1], hexlit(funmin(p)), hexlit(g[0]),
                     hexlit(g[1]), hexlit(grms(p)), fused_differs(p)))
    else:
        adam_run(sys.stdout)


if __name__ == "__main__":
    main()
