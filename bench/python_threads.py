#!/usr/bin/env python3
"""How much two threads gain with the Python module: two runs of Adam on
the Rastrigin landscape (2,000,000 iterations each, silent), one after the
other and then in two threads at once. A run calls no Python code and
releases the GIL, so on two free cores the threads take about half the
time. Reports; never fails on a time.

    .venv/bin/python bench/python_threads.py
"""
import threading
import time

import adamopt


def one(alpha):
    adam = adamopt.AdamMethod(adamopt.RastriginProblem())
    adam.setObserver(None)
    adam.setAlpha(alpha)
    adam.setTolerance(1e-300)  # never met: every run takes the whole limit
    adam.setIterationLimit(2000000)
    adam.Solve([0.5, -0.25])


def timed(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def threaded():
    threads = [threading.Thread(target=one, args=(alpha,)) for alpha in (0.0001, 0.0002)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


one(0.0001)  # warm
serial = min(timed(lambda: (one(0.0001), one(0.0002))) for _ in range(3))
parallel = min(timed(threaded) for _ in range(3))
print("two runs of 2,000,000 Adam iterations: %.3f s one after the other, %.3f s in two threads (%.2f times as fast)"
      % (serial, parallel, serial / parallel))
