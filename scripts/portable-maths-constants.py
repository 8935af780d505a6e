#!/usr/bin/python3
"""The constants of the portable maths functions, computed in high precision.

Prints them as hex floats in two forms: a C++ header (src/maths/detail/
portableconstants.h) and the block between the markers of
python/portable_maths.py. With --check, compares both files with what it
prints and exits 1 on any difference; with --write, rewrites them.

Tables (values of 2^(j/128), log(j/128), sin and cos of j*pi/32, atan(j/32),
and the split constants) are the exact values rounded to nearest by MPFR
(python3-gmpy2): a pair hi, lo holds hi = RN(v), lo = RN(v - hi). The
polynomials are Chebyshev fits (mpmath at 256 bits, close to the minimax
polynomial), their coefficients rounded to doubles; the printed error bound
of each is the largest error of the rounded polynomial, as doubles, against
the exact function at 20,001 points of its interval (256 bits), times 2 for
what lies between the points, as a power of two relative to the term the
polynomial computes.

Usage: portable-maths-constants.py [--check | --write]
"""
import functools
import os
import sys

import gmpy2
import mpmath
from gmpy2 import mpfr
from mpmath import mp, mpf

PRECISION = 256
mp.prec = PRECISION
gmpy2.get_context().precision = PRECISION
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CPP = os.path.join(ROOT, "src", "maths", "detail", "portableconstants.h")
PYTHON = os.path.join(ROOT, "python", "portable_maths.py")
BEGIN = "# BEGIN CONSTANTS (scripts/portable-maths-constants.py --write)"
END = "# END CONSTANTS"


def nearest(v, bits=53):
    """v (an mpfr) rounded to nearest at bits bits, as a float."""
    with gmpy2.local_context(gmpy2.ieee(64), precision=bits):
        return float(+mpfr(v))


def pair(v):
    hi = nearest(v)
    return hi, nearest(mpfr(v) - mpfr(hi))


def hexes(values):
    return [float.hex(float(v)) for v in values]


def fit(function, low, high, count, scale, at_zero=None):
    """count coefficients, lowest first, of a fit of function on [low, high]
    (whose limit at 0 is at_zero); and log2 of its error relative to
    scale(t) at the worst point."""
    inner = function
    function = lambda t: at_zero if t == 0 else inner(t)  # noqa: E731
    coefficients, _ = mpmath.chebyfit(function, [mpf(low), mpf(high)], count, error=True)
    rounded = [nearest(mpfr(str(c))) for c in reversed(coefficients)]
    worst = mpf(0)
    points = 20000
    for i in range(points + 1):
        t = mpf(low) + (mpf(high) - mpf(low)) * i / points
        if t == 0:
            continue
        value = mpf(0)
        for c in reversed(rounded):
            value = value * t + mpf(c)
        worst = max(worst, abs(value - function(t)) * scale(t))
    return rounded, float(mpmath.log(2 * worst, 2))


# Computed once: the C++ header and the Python twin print the same tables.
@functools.cache
def constants():
    """[(name, comment, [values]), ...] in the order both files hold them."""
    pi = mpfr(gmpy2.const_pi())
    ln2 = mpfr(gmpy2.const_log2())
    out = []

    # exp: z = N ln2/128 + r, |r| <= ln2/256; N has at most 18 bits for
    # |z| < 746, so N * EXP_C1 is exact with EXP_C1 of 35 bits.
    c1 = nearest(ln2 / 128, 35)
    c2 = nearest(ln2 / 128 - mpfr(c1))
    out.append(("EXP_SPLIT", "128/ln2; ln2/128 as C1 (35 bits) + C2", [nearest(128 / ln2), c1, c2]))
    table = []
    for j in range(128):
        table.extend(pair(gmpy2.exp2(mpfr(j) / 128)))
    out.append(("EXP_TABLE", "2^(j/128), j = 0..127, as hi, lo", table))
    r = mp.log(2) / 256 * mpf("1.01")
    poly, error = fit(lambda t: (mp.exp(t) - 1 - t - t * t / 2) / t**3, -r, r, 5,
                      lambda t: abs(t**3 / (mp.exp(t) - 1)), mpf(1) / 6)
    out.append(("EXP_POLY", "e^r - 1 - r - r^2/2 = r^3 P(r), |r| <= 1.01 ln2/256; error 2^%.1f of e^r - 1"
                % error, poly))

    # log: x = 2^e m, m in [sqrt(1/2), sqrt(2)), F = j/128 nearest m,
    # u = (m - F)/F, |u| <= 2^-8 / (90/128).
    out.append(("LOG_LN2", "ln2 as hi (42 bits, so that e * hi is exact) + lo",
                [nearest(ln2, 42), nearest(ln2 - mpfr(nearest(ln2, 42)))]))
    table = []
    for j in range(90, 182):
        table.extend(pair(gmpy2.log(mpfr(j) / 128)))
    out.append(("LOG_TABLE", "log(j/128), j = 90..181, as hi, lo", table))
    u = mpf(1) / 256 / (mpf(90) / 128) * mpf("1.01")
    poly, error = fit(lambda t: (mp.log1p(t) - t + t * t / 2) / t**3, -u, u, 9,
                      lambda t: abs(t**3 / mp.log1p(t)), mpf(1) / 3)
    out.append(("LOG_POLY", "log(1 + u) - u + u^2/2 = u^3 P(u), |u| <= 1.01 * 2^-8 * 128/90; error 2^%.1f of "
                "log(1 + u)" % error, poly))

    # sin, cos: x = N pi/32 + r, |r| <= pi/64.
    p1 = nearest(pi / 32, 39)
    p2 = nearest(pi / 32 - mpfr(p1), 39)
    p3 = nearest(pi / 32 - mpfr(p1) - mpfr(p2))
    out.append(("TRIG_SPLIT", "32/pi; pi/32 as P1 (39 bits) + P2 (39 bits) + P3; pi/32 as hi, lo",
                [nearest(32 / pi), p1, p2, p3] + list(pair(pi / 32))))
    table = []
    for j in range(16):
        table.extend(pair(gmpy2.sin(pi * j / 32)) + pair(gmpy2.cos(pi * j / 32)))
    out.append(("TRIG_TABLE", "sin(j pi/32) as hi, lo, then cos(j pi/32) as hi, lo, j = 0..15", table))
    r = mp.pi / 64 * mpf("1.01")
    poly, error = fit(lambda z: (mp.sin(mp.sqrt(z)) - mp.sqrt(z)) / (z * mp.sqrt(z)), 0, r * r, 4,
                      lambda z: abs(z * mp.sqrt(z) / mp.sin(mp.sqrt(z))))
    out.append(("SIN_POLY", "sin r - r = r^3 P(r^2), |r| <= 1.01 pi/64; error 2^%.1f of sin r" % error, poly))
    poly, error = fit(lambda z: (mp.cos(mp.sqrt(z)) - 1) / z, 0, r * r, 4, lambda z: abs(z / mp.cos(mp.sqrt(z))))
    out.append(("COS_POLY", "cos r - 1 = r^2 P(r^2), |r| <= 1.01 pi/64; error 2^%.1f of cos r" % error, poly))

    # atan: atan x = atan(j/32) + atan(u), |u| <= 1/64.
    table = []
    for j in range(33):
        table.extend(pair(gmpy2.atan(mpfr(j) / 32)))
    out.append(("ATAN_TABLE", "atan(j/32), j = 0..32, as hi, lo; then pi/2 as hi, lo", table + list(pair(pi / 2))))
    u = mpf(1) / 64 * mpf("1.01")
    poly, error = fit(lambda z: (mp.atan(mp.sqrt(z)) - mp.sqrt(z)) / (z * mp.sqrt(z)), 0, u * u, 5,
                      lambda z: abs(z * mp.sqrt(z) / mp.atan(mp.sqrt(z))))
    out.append(("ATAN_POLY", "atan u - u = u^3 P(u^2), |u| <= 1.01/64; error 2^%.1f of atan u" % error, poly))
    return out


@functools.cache
def payne_hanek_words():
    """floor(32/pi * 2^1216) in 32-bit words, most significant first."""
    with gmpy2.local_context(gmpy2.context(precision=1400)):
        value = int(gmpy2.floor(32 / gmpy2.const_pi() * mpfr(2) ** 1216))
    words = []
    for i in range(39):
        words.append((value >> (32 * (38 - i))) & 0xFFFFFFFF)
    return words


def cpp():
    lines = ["// Generated by scripts/portable-maths-constants.py; do not edit.",
             "// Each table's values as hex floats, exactly the doubles it prints.",
             "#ifndef ADAMOPT_DETAIL_PORTABLECONSTANTS_H", "#define ADAMOPT_DETAIL_PORTABLECONSTANTS_H", "",
             "#include <array>", "#include <cstdint>", "", "namespace adamopt::portable::detail {", "",
             "// The generator's layout, three values a line:", "// clang-format off"]
    for name, comment, values in constants():
        lines.append("// " + comment)
        lines.append("constexpr std::array<double, %d> %s = {" % (len(values), name))
        items = hexes(values)
        for i in range(0, len(items), 3):
            lines.append("    " + " ".join(v + "," for v in items[i:i + 3]))
        lines.append("};")
    words = payne_hanek_words()
    lines.append("// floor(32/pi * 2^1216) in 32-bit words, most significant first")
    lines.append("constexpr std::array<std::uint32_t, %d> PH_WORDS = {" % len(words))
    for i in range(0, len(words), 6):
        lines.append("    " + " ".join("0x%08x," % w for w in words[i:i + 6]))
    lines += ["};", "// clang-format on", "", "} // namespace adamopt::portable::detail", "", "#endif", ""]
    return "\n".join(lines)


def python():
    lines = [BEGIN]
    for name, comment, values in constants():
        lines.append("# " + comment)
        lines.append("%s = _floats(" % name)
        items = hexes(values)
        for i in range(0, len(items), 3):
            lines.append("    \"" + " ".join(items[i:i + 3]) + "\",")
        lines.append(")")
    words = payne_hanek_words()
    lines.append("# floor(32/pi * 2^1216) in 32-bit words, most significant first")
    lines.append("PH_WORDS = (")
    for i in range(0, len(words), 6):
        lines.append("    " + " ".join("0x%08x," % w for w in words[i:i + 6]))
    lines += [")", END]
    return "\n".join(lines)


def python_file(block):
    with open(PYTHON) as f:
        text = f.read()
    start = text.index(BEGIN)
    stop = text.index(END) + len(END)
    return text[:start] + block + text[stop:], text


def main(argv):
    mode = argv[1] if len(argv) > 1 else ""
    if mode not in ("", "--check", "--write"):
        sys.stderr.write(__doc__)
        return 2
    header = cpp()
    block = python()
    if mode == "":
        sys.stdout.write(header + "\n" + block + "\n")
        return 0
    wanted_python, python_now = python_file(block)
    cpp_now = open(CPP).read() if os.path.exists(CPP) else ""
    if mode == "--write":
        with open(CPP, "w") as f:
            f.write(header)
        with open(PYTHON, "w") as f:
            f.write(wanted_python)
        return 0
    stale = [path for path, now, wanted in ((CPP, cpp_now, header), (PYTHON, python_now, wanted_python))
             if now != wanted]
    for path in stale:
        sys.stderr.write("%s does not hold what the generator prints\n" % path)
    if not stale:
        print("both sources hold the generator's constants")
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
