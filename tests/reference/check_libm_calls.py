#!/usr/bin/env python3
"""Checks that a maths library's results are faithful, call by call.

Reads lines "NAME ARG [ARG] RESULT" on standard input (sin, cos or pow; every
number a C hex float, as JavaScript's test of the page's module writes what
its sin, cos and pow, the portable maths, returned along the runs),
certifies each call's pair of faithful doubles with MPFR's directed rounding
(certified.py), and prints how many results are correctly rounded, how many
the other neighbour and how many neither; fails if any is neither, or if a
call cannot be certified.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import certified  # noqa: E402


def main():
    counts = {"correctly rounded": 0, "the other neighbour": 0, "neither": 0}
    names = {}
    for line in sys.stdin:
        fields = line.split()
        if not fields:
            continue
        name, numbers = fields[0], [float.fromhex(f) for f in fields[1:]]
        args, result = numbers[:-1], numbers[-1]
        lower, upper, nearest = certified.pair(name, *args)
        if result == nearest:
            kind = "correctly rounded"
        elif result in (lower, upper):
            kind = "the other neighbour"
        else:
            kind = "neither"
            sys.stderr.write("%s%r = %s is not faithful: %s or %s\n"
                             % (name, tuple(args), result.hex(), lower.hex(), upper.hex()))
        counts[kind] += 1
        names.setdefault(name, {}).setdefault(kind, 0)
        names[name][kind] += 1
    total = sum(counts.values())
    print("%d calls: %s" % (total, ", ".join("%d %s" % (n, kind) for kind, n in counts.items())))
    for name in sorted(names):
        print("  %s: %s" % (name, ", ".join("%d %s" % (n, kind) for kind, n in sorted(names[name].items()))))
    return 1 if counts["neither"] or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
