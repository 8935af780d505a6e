#!/usr/bin/python3
"""Draws docs/python-plot.png, Run.plot() of one run: Adam on Rosenbrock's
valley from (-1.2, 1), its path over the contours, f and the step against
the iteration.

    .venv/bin/python scripts/plot-run.py docs/python-plot.png

Needs the installed package (docs/python.md, "Installing it") and matplotlib
(Debian: python3-matplotlib)."""
import sys

import matplotlib

matplotlib.use("Agg")

import adamopt  # noqa: E402 (after the backend's choice)


def main(arguments):
    if len(arguments) != 1:
        print("usage: scripts/plot-run.py OUTPUT.png", file=sys.stderr)
        return 2
    run = adamopt.run("adam", "rosenbrock", start=(-1.2, 1.0), alpha=0.02)
    run.plot().savefig(arguments[0], dpi=80)
    print(f"plot-run.py: wrote {arguments[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
