#!/usr/bin/env python3
"""Independent reference for adamopt's fixed run.

Redoes the whole computation without the C++ classes: glibc's rand
transcribed in Python (glibc_rand.py), sin, cos, pow and sqrt from the host's
libm through Python's math module or, with --libm correct, sin, cos and pow
correctly rounded with mpmath, and every formula written out with the
operands and grouping of the C++ code. Python rounds each float operation on
its own, so nothing here can be fused.

  adam_reference.py [--libm LIBM] MODE

  LIBM is one of
  host         the host's sin, cos and pow (the default)
  correct      sin, cos and pow correctly rounded (certified by MPFR's
               directed rounding through gmpy2)
  host-faithful
               the host's, each result checked to be one of the two doubles
               around the exact value; the counts go to standard error, and
               the script fails if any result is not
  portable-faithful
               the same check of python/portable_maths.py, the twin of
               adamopt::portable (explore --maths portable)
  faithful-other, faithful-down, faithful-up, faithful-random --seed N
               at every call, of the two doubles around the exact value: the
               one that is not the correctly rounded one, the lower, the
               upper, or one at random

  (no mode)    prints the progress lines of the fixed run
  --final [ALPHA BETA1 BETA2 EPSILON SEED [BOUND]]
               prints the iteration count and the final point (C hex-float
               literals) of a run with the given parameters, starting in the
               box [-BOUND, BOUND]^2 (default: the fixed run)
  --points     prints funmin/gradient/grms at the test points as C hex-float
               literals
  --path       prints the fixed run's path: the iteration (0 for the start),
               x, y and f with 17 significant digits, one point per line
  --multistart N
               runs Adam at the defaults from N starts drawn one after the
               other after srand(100), and prints how many end in the global
               minimum's basin (f < -1.99) and the best run (the lowest f,
               the first of equal ones), as tools/multistart's last two
               lines
  --check-tables PROBLEM_TEST ADAMMETHOD_TEST
               recomputes the bit-exact tables of the two unit-test sources
               (exactPoints, referenceRuns) and fails on any difference
  --prove-faithful EXPECTED [--start X,Y] [--alpha A] [--beta1 B]
               [--beta2 B] [--epsilon E] [--tolerance T]
               proves that every libm whose sin, cos and pow are faithfully
               rounded prints EXPECTED byte for byte (see faithful.py): the
               fixed run's lines, or those of the run with the options given,
               taken as tools/explore takes them: X and Y exactly two
               finite numbers, decimal or C hex floats; a parameter that is
               not greater than zero is ignored (the default stays), as the
               setters ignore it; a value that is not a finite number, or a
               start of another dimension, is a usage error (status 2).
               EXPECTED is compared as bytes: a CR, a missing final newline,
               trailing spaces or anything else the format cannot print is
               NOT PROVED with the reason. Prints "proved: ..." (status 0) or
               "NOT PROVED: reason" (status 1); never guesses a rounding
  --prove-faithful-tables PROBLEM_TEST ADAMMETHOD_TEST
               tells, for each bit-exact entry of the unit tests' tables,
               whether every faithful libm gives it too (a report only)

With --libm correct the script reports on standard error how many of the
host libm's results along the run differ from the correctly rounded ones.
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from glibc_rand import GlibcRand  # noqa: E402


class HostLibm:
    """The host's libm, as the C++ program uses it."""
    sin = staticmethod(math.sin)
    cos = staticmethod(math.cos)
    pow = staticmethod(math.pow)

    def report(self, out):
        pass


class CorrectLibm:
    """sin, cos and pow rounded correctly to the nearest double.

    Each result is certified by MPFR's directed rounding (certified.py): the
    exact value is enclosed, and the enclosure must round to one double, at
    up to 4096 bits; otherwise the script stops instead of guessing. Each call
    also compares the host libm's result with the certified one and counts the
    differences, which report() writes out.
    """

    def __init__(self):
        from faithful import FaithfulPairs
        self.pairs = FaithfulPairs()
        self.calls = {"sin": 0, "cos": 0, "pow": 0}
        self.differences = {"sin": 0, "cos": 0, "pow": 0}

    def _certified(self, name, host, *args):
        result = self.pairs.pair(name, *args)[2]
        self.calls[name] += 1
        if host != result:
            self.differences[name] += 1
        return result

    def sin(self, x):
        return self._certified("sin", math.sin(x), x)

    def cos(self, x):
        return self._certified("cos", math.cos(x), x)

    def pow(self, x, y):
        return self._certified("pow", math.pow(x, y), x, y)

    def report(self, out):
        total = sum(self.calls.values())
        differing = sum(self.differences.values())
        parts = ", ".join("%s %d of %d" % (name, self.differences[name], self.calls[name])
                          for name in ("sin", "cos", "pow"))
        out.write("host libm differs from the correctly rounded result at %d of %d calls (%s)\n"
                  % (differing, total, parts))


class HostFaithfulLibm:
    """The host's libm (or another library: label names it), each result
    checked against the faithful pair."""

    def __init__(self, library=math, label="host libm"):
        from faithful import FaithfulPairs
        self.pairs = FaithfulPairs()
        self.library = library
        self.label = label
        self.counts = {"nearest": 0, "other": 0, "unfaithful": 0}
        self.failed = False

    def _checked(self, name, host, *args):
        lower, upper, nearest = self.pairs.pair(name, *args)
        if host == nearest:
            self.counts["nearest"] += 1
        elif host in (lower, upper):
            self.counts["other"] += 1
        else:
            self.counts["unfaithful"] += 1
            self.failed = True
            sys.stderr.write("%s%r = %r is not faithful: %r or %r\n" % (name, args, host, lower, upper))
        return host

    def sin(self, x):
        return self._checked("sin", self.library.sin(x), x)

    def cos(self, x):
        return self._checked("cos", self.library.cos(x), x)

    def pow(self, x, y):
        return self._checked("pow", self.library.pow(x, y), x, y)

    def report(self, out):
        c = self.counts
        out.write(self.label + " faithful at %d of %d calls: %d correctly rounded, %d the other neighbour, "
                  "%d neither\n" % (c["nearest"] + c["other"], sum(c.values()), c["nearest"], c["other"],
                                     c["unfaithful"]))


class Rastrigin:
    def __init__(self, libm):
        self.libm = libm

    def funmin(self, x):
        a, b = x[0], x[1]
        return ((a * a + b * b) - self.libm.cos(18.0 * a)) - self.libm.cos(18.0 * b)

    def gradient(self, x):
        a, b = x[0], x[1]
        return [(a + a) + self.libm.sin(18.0 * a) * 18.0,
                (b + b) + self.libm.sin(18.0 * b) * 18.0]

    def grms(self, x):
        g = self.gradient(x)
        s = 0.0
        for i in range(len(x)):
            s = s + g[i] * g[i]
        return math.sqrt(s / float(len(x)))


def sample(rand, left, right):
    x = []
    for lo, hi in zip(left, right):
        u = rand.rand() / 2147483647.0
        x.append((hi - lo) * u + lo)
    return x


def adam_run(problem, out=None, path=None, alpha=0.0001, beta1=0.9, beta2=0.99,
             epsilon=0.01, seed=100, bound=1.0, start=None, limit=None):
    pow_ = problem.libm.pow
    if start is None:
        x = sample(GlibcRand(seed), [-bound, -bound], [bound, bound])
    else:
        x = list(start)
    if path is not None:
        path.append((0, x[0], x[1], problem.funmin(x)))
    n = len(x)
    m = [0.0] * n
    v = [0.0] * n
    it = 0
    while True:
        g = problem.gradient(x)
        it += 1
        t = float(it)
        # The bias corrections depend on t alone: computed once per iteration
        # (the same values as per coordinate, and libm is called as often as
        # in the program).
        first_correction = 1.0 / (1.0 - pow_(beta1, t))
        second_correction = 1.0 / (1.0 - pow_(beta2, t))
        for i in range(n):
            m[i] = ((1.0 - beta1) * g[i]) + (beta1 * m[i])
            v[i] = (((1.0 - beta2) * g[i]) * g[i]) + (beta2 * v[i])
            mhat = first_correction * m[i]
            vhat = second_correction * v[i]
            x[i] = x[i] - (alpha * mhat) / (math.sqrt(vhat) + epsilon)
        y = problem.funmin(x)
        if out is not None:
            out.write("ADAM. ITER=%4d VALUE=%20.10g\n" % (it, y))
        if path is not None:
            path.append((it, x[0], x[1], y))
        if problem.grms(x) < 0.001 or it == limit:
            return it, x


def multistart(problem, count):
    rand = GlibcRand(100)
    starts = [sample(rand, [-1.0, -1.0], [1.0, 1.0]) for _ in range(count)]
    best = None
    global_minimum = 0
    for index, start in enumerate(starts):
        it, x = adam_run(problem, start=start)
        f = problem.funmin(x)
        if best is None or f < best[1]:
            best = (index, f, x, it)
        # Only a converged run counts, as in multistart's summary.
        if f < -1.99 and problem.grms(x) < 0.001:
            global_minimum += 1
    index, f, x, it = best
    print("%d of %d starts converge to the global minimum -2 at (0, 0)" % (global_minimum, count))
    print("best: start %d, f = %.17g at (%.17g, %.17g) after %d iterations" % (index, f, x[0], x[1], it))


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


def fused_differs(problem, x):
    a, b = x
    cos = problem.libm.cos
    sin = problem.libm.sin
    f = problem.funmin(x)
    fused_f = [(fma(a, a, b * b) - cos(18.0 * a)) - cos(18.0 * b),
               (fma(b, b, a * a) - cos(18.0 * a)) - cos(18.0 * b)]
    fused_g = [fma(sin(18.0 * c), 18.0, c + c) for c in (a, b)]
    g = problem.gradient(x)
    s = fma(g[1], g[1], fma(g[0], g[0], 0.0))
    fused_r = math.sqrt(s / 2.0)
    return (fused_f[0] != f and fused_f[1] != f,
            fused_g[0] != g[0] and fused_g[1] != g[1],
            fused_r != problem.grms(x))


def point_values(problem, p):
    g = problem.gradient(p)
    return [problem.funmin(p), g[0], g[1], problem.grms(p)]


def table_rows(source, table):
    """The rows of the C++ array `table` in source: lists of number strings."""
    text = open(source).read()
    body = re.search(r"\b%s\[\] = \{(.*?)\n\};" % table, text, re.S)
    if body is None:
        raise ValueError("no table %s in %s" % (table, source))
    rows = []
    for line in body.group(1).splitlines():
        line = line.split("//")[0].strip()
        if line.startswith("{"):
            rows.append(re.findall(r"-?0x[0-9a-fA-F.]+p[-+]?\d+|-?[0-9][0-9.e-]*", line))
    return rows


def check_tables(problem, problem_test, adammethod_test):
    """Recomputes every bit-exact constant of the unit tests; True if all match."""
    ok = True
    for row in table_rows(problem_test, "exactPoints"):
        p = (float(row[0]), float(row[1]))
        expected = [float.fromhex(c) for c in row[2:6]]
        actual = point_values(problem, p)
        same = actual == expected
        ok = ok and same
        print("%s point (%s, %s)" % ("same" if same else "DIFFERENT", row[0], row[1]))
    for row in table_rows(adammethod_test, "referenceRuns"):
        alpha, beta1, beta2, epsilon = (float(c) for c in row[0:4])
        seed, bound, iterations = int(row[4]), float(row[5]), int(row[6])
        best = [float.fromhex(c) for c in row[7:9]]
        it, x = adam_run(problem, alpha=alpha, beta1=beta1, beta2=beta2, epsilon=epsilon,
                         seed=seed, bound=bound)
        same = it == iterations and x == best
        ok = ok and same
        print("%s run alpha %s seed %d: %d iterations" % ("same" if same else "DIFFERENT", row[0], seed, it))
    return ok


def choose_libm(args):
    """The libm the options at the front of args name, and the rest of args."""
    if args[:1] != ["--libm"]:
        return HostLibm(), args
    name, args = args[1:2], args[2:]
    if name == ["host"]:
        return HostLibm(), args
    if name == ["correct"]:
        return CorrectLibm(), args
    if name == ["host-faithful"]:
        return HostFaithfulLibm(), args
    if name == ["portable-faithful"]:
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
        import portable_maths
        return HostFaithfulLibm(portable_maths, "portable maths"), args
    from faithful import FaithfulLibm
    if name in (["faithful-other"], ["faithful-down"], ["faithful-up"]):
        return FaithfulLibm(name[0][len("faithful-"):]), args
    if name == ["faithful-random"] and args[:1] == ["--seed"] and len(args) >= 2:
        return FaithfulLibm("random", int(args[1])), args[2:]
    sys.exit("--libm takes host, correct, host-faithful, portable-faithful, faithful-other, faithful-down, faithful-up "
             "or faithful-random --seed N")


def number(text):
    """A decimal or a C hex float, as strtod reads them."""
    return float.fromhex(text) if "0x" in text.lower() else float(text)


DEFAULTS = {"alpha": 0.0001, "beta1": 0.9, "beta2": 0.99, "epsilon": 0.01, "tolerance": 0.001}
LINE = re.compile(r"ADAM\. ITER=( *)([1-9][0-9]*) VALUE=( *)([^ \n]+)\n")


def usage(reason):
    sys.stderr.write("adam_reference.py: %s\n" % reason)
    sys.exit(2)


def finite(option, text):
    """A finite decimal or C hex float, as explore takes them; else a usage error."""
    try:
        value = number(text)
    except ValueError:
        value = math.nan
    if not math.isfinite(value):
        usage("%s takes a finite number, not '%s'" % (option, text))
    return value


def unprintable(data):
    """Why the bytes data are not progress lines that the program's format can
    print, one per line, each ended by a single LF; None if they are."""
    if not data:
        return "the file is empty; the program prints at least one line"
    if b"\r" in data:
        line = data[:data.index(b"\r")].count(b"\n") + 1
        return "line %d holds a carriage return (a CRLF or CR line end); the program ends each line with LF" % line
    if not data.endswith(b"\n"):
        return "the last line has no line end; the program ends each line with LF"
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError:
        return "the file holds bytes that are not ASCII"
    for number_, line in enumerate(text.splitlines(True), 1):
        match = LINE.fullmatch(line)
        if (match is None or len(match.group(1) + match.group(2)) != max(4, len(match.group(2)))
                or (match.group(1) and len(match.group(2)) >= 4)
                or len(match.group(3) + match.group(4)) != max(20, len(match.group(4)))
                or (match.group(3) and len(match.group(4)) >= 20)):
            return ("line %d is not one that the format \"ADAM. ITER=%%4d VALUE=%%20.10lg\\n\" prints"
                    % number_)
    return None


def prove_faithful(expected_file, options):
    from faithful import FaithfulPairs, prove
    from certified import Uncertified
    start = sample(GlibcRand(100), [-1.0, -1.0], [1.0, 1.0])
    parameters = {}
    if len(options) % 2:
        usage("%s needs a value" % options[-1])
    for option, value in zip(options[::2], options[1::2]):
        if option == "--start":
            coordinates = value.split(",")
            if len(coordinates) != 2:
                usage("--start takes X,Y: exactly the problem's two coordinates")
            start = [finite(option, c) for c in coordinates]
        elif option[2:] in DEFAULTS and option.startswith("--"):
            given = finite(option, value)
            # The setters' rule, as explore applies it: only a value greater
            # than zero is stored; any other leaves the default.
            if given > 0:
                parameters[option[2:]] = given
            else:
                print("%s %s is not positive and is ignored, as the program ignores it: it stays %r"
                      % (option, value, parameters.get(option[2:], DEFAULTS[option[2:]])))
        else:
            usage("unknown option %s" % option)
    try:
        with open(expected_file, "rb") as f:
            data = f.read()
    except OSError as error:
        usage("cannot read %s: %s" % (expected_file, error.strerror))
    reason = unprintable(data)
    if reason is not None:
        print("NOT PROVED: %s: %s" % (expected_file, reason))
        sys.exit(1)
    expected = data.decode("ascii").splitlines(True)
    try:
        it, largest, states, proved = prove(FaithfulPairs(), start, expected, out=sys.stdout, **parameters)
    except (Uncertified, OverflowError) as error:
        print("NOT PROVED: %s" % error)
        sys.exit(1)
    print("%d iterations followed; the largest set of reachable x values in a coordinate held %d"
          % (it, largest))
    if not proved:
        print("NOT PROVED: some faithful libm may print other lines than %s" % expected_file)
        sys.exit(1)
    final = [sorted(c) for c in states]
    ends = ", ".join(c[0].hex() if len(c) == 1 else "one of %d values from %s to %s" % (len(c), c[0].hex(), c[-1].hex())
                     for c in final)
    print("proved: every libm whose sin, cos and pow are faithfully rounded prints the %d lines of %s, "
          "and every run ends on (%s)" % (len(expected), expected_file, ends))


def prove_faithful_tables(problem_test, adammethod_test):
    from faithful import FaithfulPairs, prove
    pairs = FaithfulPairs()
    for row in table_rows(problem_test, "exactPoints"):
        a, b = float(row[0]), float(row[1])
        f = {((a * a + b * b) - ca) - cb
             for ca in pairs.choices("cos", 18.0 * a) for cb in pairs.choices("cos", 18.0 * b)}
        ga = {(a + a) + s * 18.0 for s in pairs.choices("sin", 18.0 * a)}
        gb = {(b + b) + s * 18.0 for s in pairs.choices("sin", 18.0 * b)}
        rms = {math.sqrt((0.0 + x * x + y * y) / 2.0) for x in ga for y in gb}
        sizes = (len(f), len(ga), len(gb), len(rms))
        print("point (%s, %s): %s (values a faithful libm can give for f, g0, g1, grms: %s)"
              % (row[0], row[1], "closes" if sizes == (1, 1, 1, 1) else "does not close", sizes))
    for row in table_rows(adammethod_test, "referenceRuns"):
        alpha, beta1, beta2, epsilon = (float(c) for c in row[0:4])
        seed, bound, iterations = int(row[4]), float(row[5]), int(row[6])
        best = [float.fromhex(c) for c in row[7:9]]
        start = sample(GlibcRand(seed), [-bound, -bound], [bound, bound])
        it, largest, states, stopped = prove(pairs, start, alpha=alpha, beta1=beta1, beta2=beta2,
                                             epsilon=epsilon)
        closes = stopped and it == iterations and [sorted(c) for c in states] == [[x] for x in best]
        print("run alpha %s seed %d: %s (%d iterations followed, largest set %d)"
              % (row[0], seed, "closes" if closes else "does not close", it, largest))


def main():
    libm, args = choose_libm(sys.argv[1:])
    problem = Rastrigin(libm)

    if args[:1] == ["--final"]:
        params = ([float(a) for a in args[1:5]] + [int(a) for a in args[5:6]]
                  + [float(a) for a in args[6:7]])
        names = ["alpha", "beta1", "beta2", "epsilon", "seed", "bound"]
        it, x = adam_run(problem, **dict(zip(names, params)))
        print("%d iterations; %s" % (it, ", ".join(hexlit(c) for c in x)))
    elif args[:1] == ["--points"]:
        for p in TEST_POINTS:
            f, ga, gb, rms = point_values(problem, p)
            print("{%r, %r, %s, %s, %s, %s}, // fma changes (f, g, grms): %s"
                  % (p[0], p[1], hexlit(f), hexlit(ga), hexlit(gb), hexlit(rms),
                     fused_differs(problem, p)))
    elif args[:1] == ["--path"]:
        path = []
        adam_run(problem, path=path)
        for it, x, y, f in path:
            print("%d %.17g %.17g %.17g" % (it, x, y, f))
    elif args[:1] == ["--multistart"] and len(args) == 2:
        multistart(problem, int(args[1]))
    elif args[:1] == ["--check-tables"] and len(args) == 3:
        if not check_tables(problem, args[1], args[2]):
            sys.exit(1)
    elif args[:1] == ["--prove-faithful"] and len(args) >= 2:
        prove_faithful(args[1], args[2:])
    elif args[:1] == ["--prove-faithful-tables"] and len(args) == 3:
        prove_faithful_tables(args[1], args[2])
    elif not args:
        adam_run(problem, out=sys.stdout)
    else:
        sys.exit(__doc__)
    libm.report(sys.stderr)
    if getattr(libm, "failed", False):
        sys.exit(1)


if __name__ == "__main__":
    main()
