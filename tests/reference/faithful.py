"""Faithfully rounded sin, cos and pow, and the proof that every such libm
prints the same run.

A faithfully rounded function returns, for an exact value that is not a
double, one of the two doubles adjacent to it (the largest double below it
and the smallest above); for an exact value that is a double, that double.
(An error below one ulp is not the same thing: next to a power of two, a
double within one ulp of the exact value need not be one of its two
neighbours.) FaithfulPairs gives that
pair for each call, certified; FaithfulLibm picks from it call by call
(the neighbour that is not the correctly rounded one, the lower, the upper, or
at random), as an empirical cross-check of prove(), which covers every
possible pick at every call at once.
"""
import math
import random
import struct

import certified


class FaithfulPairs:
    """The two doubles around sin(x), cos(x) or pow(x, y), certified by
    MPFR's directed rounding (certified.py), cached per call."""

    def __init__(self):
        self.cache = {}

    def pair(self, name, *args):
        """(lower, upper, nearest): lower == upper for an exact result."""
        key = (name,) + args
        if key not in self.cache:
            self.cache[key] = certified.pair(name, *args)
        return self.cache[key]

    def choices(self, name, *args):
        lower, upper, _ = self.pair(name, *args)
        return (lower,) if lower == upper else (lower, upper)


class FaithfulLibm:
    """A libm that returns, call by call, one of the two faithful doubles.

    mode: "other" (never the correctly rounded one), "down", "up" or
    "random" (with seed).
    """

    def __init__(self, mode, seed=None):
        self.pairs = FaithfulPairs()
        self.mode = mode
        self.random = random.Random(seed)

    def _pick(self, name, *args):
        lower, upper, nearest = self.pairs.pair(name, *args)
        if self.mode == "other":
            return upper if nearest == lower else lower
        if self.mode == "down":
            return lower
        if self.mode == "up":
            return upper
        return self.random.choice((lower, upper))

    def sin(self, x):
        return self._pick("sin", x)

    def cos(self, x):
        return self._pick("cos", x)

    def pow(self, x, y):
        return self._pick("pow", x, y)

    def report(self, out):
        pass


def _key(x):
    """Doubles as integers in the same order (-0.0 and 0.0 the same)."""
    bits = struct.unpack("<q", struct.pack("<d", x))[0]
    return bits if bits >= 0 else -(bits & 0x7FFFFFFFFFFFFFFF)


def _double(key):
    bits = key if key >= 0 else (-key) | -0x8000000000000000
    return struct.unpack("<d", struct.pack("<q", bits))[0]


def doubles_between(low, high, most=100000):
    """Every double from low to high, both included."""
    first, last = _key(low), _key(high)
    if last - first >= most:
        raise OverflowError("more than %d doubles between %r and %r" % (most, low, high))
    return [_double(k) for k in range(first, last + 1)]


def divide(a, b):
    """a / b as IEEE arithmetic gives it, also for a zero divisor."""
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return a / b


def root(a):
    """sqrt as IEEE arithmetic gives it: NaN below zero."""
    return math.nan if a < 0.0 else math.sqrt(a)


def prove(pairs, start, expected=None, alpha=0.0001, beta1=0.9, beta2=0.99, epsilon=0.01,
          tolerance=0.001, out=None, most=10000, observe=None):
    """Follows every run that any faithful sin, cos and pow can give from start.

    The state is, per coordinate, the set of x values reachable under some
    choice at every call so far, each with a box [m_lo, m_hi] x [v_lo, v_hi]
    that holds every moment pair that reaches it. It is sound because every
    operation, rounded to nearest, is monotone in each operand:
    - for a chosen sin result, m' = ((1 - b1) g) + (b1 m) and
      v' = (((1 - b2) g) g) + (b2 v) are monotone in m and v, so the ends of
      the box give the ends of m' and v';
    - for chosen pow results, the step (alpha (c1 m')) / (sqrt(c2 v') + eps)
      is monotone in m' and in v' separately (decreasing or increasing in v'
      by the sign of m'), so its extremes over the box lie at the box's
      corners; every choice of the two pow results and of sin is taken;
    - x' = x - step is monotone in the step, so every x' lies between the
      extremes, and every double between them is kept, each with the hull of
      the boxes of every source that reaches the interval;
    - the printed value ((a a + b b) - cos) - cos and the RMS gradient are
      monotone in each operand, so their extremes over every reachable x and
      every choice of the cos and sin results bound every line and every stop
      decision that any faithful libm can give; printing to ten significant
      digits is monotone too, so when both extremes print the expected line,
      every reachable value does.
    Every call is a choice of its own (the step's sin and the stopping test's
    sin at the same point may differ), so it covers a libm that is not even
    deterministic.

    With observe, it is called after each iteration as observe(t, states,
    values, rms): the reachable sets with their boxes, the lowest and highest
    value any faithful libm can print, and the RMS gradients at the corners
    of the squared gradients' ranges (for the soundness test); if it returns
    true, the proof stops there, unfinished.

    It gives up, unproved, when a coordinate's set holds more than most
    values. Returns (iterations, largest set, final sets, lines proved). With
    expected (the progress lines), it stops at the first iteration where a
    reachable line differs from expected or the stop decision is not
    unanimous, and lines proved is False; without it, it stops where the
    decision is not unanimous or every run has stopped.
    """
    states = [{x: (0.0, 0.0, 0.0, 0.0)} for x in start]
    largest = 1
    t = 0
    while True:
        t += 1
        c1s = [divide(1.0, 1.0 - p) for p in pairs.choices("pow", beta1, float(t))]
        c2s = [divide(1.0, 1.0 - p) for p in pairs.choices("pow", beta2, float(t))]
        next_states = []
        for coordinate in states:
            reached = {}
            for x, (m_lo, m_hi, v_lo, v_hi) in coordinate.items():
                for s in pairs.choices("sin", 18.0 * x):
                    g = (x + x) + s * 18.0
                    ms = [((1.0 - beta1) * g) + (beta1 * m) for m in (m_lo, m_hi)]
                    vs = [(((1.0 - beta2) * g) * g) + (beta2 * v) for v in (v_lo, v_hi)]
                    xs = [x - divide(alpha * (c1 * m), root(c2 * v) + epsilon)
                          for c1 in c1s for c2 in c2s for m in ms for v in vs]
                    box = (min(ms), max(ms), min(vs), max(vs))
                    for x_new in doubles_between(min(xs), max(xs)):
                        old = reached.get(x_new, box)
                        reached[x_new] = (min(old[0], box[0]), max(old[1], box[1]),
                                          min(old[2], box[2]), max(old[3], box[3]))
            next_states.append(reached)
        states = next_states
        largest = max(largest, max(len(c) for c in states))
        if largest > most:
            if out is not None:
                out.write("iteration %d: more than %d reachable x values in a coordinate\n" % (t, most))
            return t, largest, states, False
        xs0, xs1 = sorted(states[0]), sorted(states[1])

        # Per coordinate, the extremes of the squares and of the cos and sin
        # results over every reachable x and every faithful choice.
        squares = [[x * x for x in c] for c in (xs0, xs1)]
        coss = [[r for x in c for r in pairs.choices("cos", 18.0 * x)] for c in (xs0, xs1)]
        gradient_squares = [[g * g for x in c for s in pairs.choices("sin", 18.0 * x) for g in [(x + x) + s * 18.0]]
                            for c in (xs0, xs1)]

        # ((a a + b b) - cos 18a) - cos 18b is monotone in each operand, and
        # so is printing it to ten significant digits: the two extremes print
        # every line that any faithful libm can print.
        low = ((min(squares[0]) + min(squares[1])) - max(coss[0])) - max(coss[1])
        high = ((max(squares[0]) + max(squares[1])) - min(coss[0])) - min(coss[1])
        # sqrt((0 + ga ga + gb gb) / 2) is monotone in each square: every run
        # stops when the largest is below the tolerance, none when the
        # smallest is not (a NaN ends a run too).
        rms = [root(((0.0 + ga) + gb) / 2.0)
               for ga in (min(gradient_squares[0]), max(gradient_squares[0]))
               for gb in (min(gradient_squares[1]), max(gradient_squares[1]))]
        if observe is not None and observe(t, states, (low, high), rms):
            return t, largest, states, False
        if expected is not None:
            lines = {"ADAM. ITER=%4d VALUE=%20.10g\n" % (t, y) for y in (low, high)}
            if t > len(expected) or lines != {expected[t - 1]}:
                if out is not None:
                    out.write("iteration %d: reachable lines from %s, expected %s\n"
                              % (t, sorted(lines), expected[t - 1:t] or "none"))
                return t, largest, states, False

        stops = {r < tolerance or math.isnan(r) for r in rms}
        if len(stops) != 1:
            if out is not None:
                out.write("iteration %d: some runs stop and others go on\n" % t)
            return t, largest, states, False
        if True in stops:
            proved = expected is None or t == len(expected)
            if not proved and out is not None:
                out.write("every run stops at iteration %d; expected %d lines\n" % (t, len(expected)))
            return t, largest, states, proved
