#!/usr/bin/env python3
"""What run()'s record costs: Adam on the Rastrigin landscape for 2,000,000
iterations (its tolerance never met), as a silent Solve of the class and as
run() with record="none", "trace" (every 1 and every 1000) and "lines"; the
time per iteration (the best of three) and the peak memory that each adds to
the process. The target: run(record="none") within 1.2 times a silent Solve
an iteration, holding nothing per iteration. Reports; never fails on a
time.

    .venv/bin/python bench/python_record.py
"""
import subprocess
import sys

ITERATIONS = 2_000_000
START = [0.5, -0.25]

SOLVE = """
m = adamopt.AdamMethod(adamopt.RastriginProblem())
m.setObserver(None)
m.setTolerance(1e-300)
m.setIterationLimit(%d)
m.Solve(%r)
""" % (ITERATIONS, START)


def run(record, every=1):
    return "adamopt.run(record=%r, every=%d, tolerance=1e-300, limit=%d, start=%r)" % (record, every, ITERATIONS,
                                                                                       START)


CASES = [("silent Solve", SOLVE), ('run(record="none")', run("none")),
         ('run(record="trace", every=1000)', run("trace", 1000)), ('run(record="trace")', run("trace")),
         ('run(record="lines")', run("lines"))]


def measured(code):
    """The best of three times, and the peak resident memory that the work
    adds to a fresh interpreter that has imported adamopt (KiB)."""
    probe = ("import resource, time, adamopt\n"
             "adamopt.run(limit=10)\n"
             "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
             "best = float('inf')\n"
             "for _ in range(3):\n"
             "    start = time.perf_counter()\n"
             + "".join("    %s\n" % line for line in code.strip().splitlines()) +
             "    best = min(best, time.perf_counter() - start)\n"
             "print(best, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)\n")
    out = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True, check=True).stdout
    seconds, kib = out.split()
    return float(seconds), int(kib)


results = {name: measured(code) for name, code in CASES}
silent = results["silent Solve"][0]
for name, (seconds, kib) in results.items():
    print("%-34s %6.1f ns an iteration (%.2f times a silent Solve), %8d KiB more at the peak"
          % (name, seconds / ITERATIONS * 1e9, seconds / silent, kib))
