"""sin, cos and pow enclosed by MPFR, which guarantees its rounding.

MPFR (through gmpy2, Debian's python3-gmpy2) computes each function rounded
down and rounded up at a working precision; the exact value lies between the
two. From that enclosure:
- an exact result (the two directed results equal) that is a double is
  recognised as exact, whatever the function and its arguments (cos 0 = 1,
  sin 0 = 0, pow(0.5, 65), pow(b, 1));
- otherwise the enclosure must lie strictly between two adjacent doubles,
  which are then the faithful pair, and round to one nearest double (no
  midpoint inside it), which is the correctly rounded result.
When an enclosure straddles a double or a midpoint, the precision is raised
(128, 256, 1024, 4096 bits); if it still does, Uncertified is raised with
the reason: nothing is guessed.
"""
import math

import gmpy2
from gmpy2 import mpfr

PRECISIONS = (128, 256, 1024, 4096)


class Uncertified(ArithmeticError):
    """No precision tried decides the pair or the nearest double."""


def _evaluate(name, args, precision, rounding):
    with gmpy2.local_context(gmpy2.context(precision=precision, round=rounding)):
        x = [mpfr(a) for a in args]  # a double converts exactly
        if name == "sin":
            return gmpy2.sin(x[0])
        if name == "cos":
            return gmpy2.cos(x[0])
        if name == "pow":
            return x[0] ** x[1]
    raise ValueError("unknown function %s" % name)


def _double(value, rounding):
    """value rounded to a double (subnormals included) in the given direction."""
    with gmpy2.local_context(gmpy2.ieee(64), round=rounding):
        return float(+value)


def pair(name, *args):
    """(lower, upper, nearest) for the exact value of name(*args): the two
    doubles around it and the correctly rounded one; lower == upper ==
    nearest when the exact value is a double."""
    if any(math.isnan(a) for a in args) or (name != "pow" and math.isinf(args[0])):
        # A NaN in, or sin or cos of an infinity: the result is NaN exactly.
        return math.nan, math.nan, math.nan
    for precision in PRECISIONS:
        low = _evaluate(name, args, precision, gmpy2.RoundDown)
        high = _evaluate(name, args, precision, gmpy2.RoundUp)
        if not (gmpy2.is_finite(low) and gmpy2.is_finite(high)):
            raise Uncertified("%s%r is not finite" % (name, args))
        if low == high:
            # Exact at this precision: the exact value itself is known.
            nearest = _double(low, gmpy2.RoundToNearest)
            if mpfr(nearest) == low:
                return nearest, nearest, nearest
            return _double(low, gmpy2.RoundDown), _double(low, gmpy2.RoundUp), nearest
        lower = _double(low, gmpy2.RoundDown)
        upper = _double(high, gmpy2.RoundUp)
        nearest = _double(low, gmpy2.RoundToNearest)
        if (upper == math.nextafter(lower, math.inf) and mpfr(lower) < low and high < mpfr(upper)
                and nearest == _double(high, gmpy2.RoundToNearest)):
            return lower, upper, nearest
    raise Uncertified("%s%r: the enclosure still straddles a double or a midpoint at %d bits"
                      % (name, args, PRECISIONS[-1]))
