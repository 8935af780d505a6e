#!/usr/bin/env python3
"""The network's iteration in numpy, beside bench/network_bench.cpp's:
gradient descent on the paper's network (16 inputs, 16 tanh units, 272
points, 272 weights) with alpha = 0.01 from its initial weights, 2,000
iterations, float64 throughout, written from the network's definition
(tests/reference/network.py's loss and gradient: h = tanh(sqrt 2 * x @ W0 /
4), y = h @ W1 / 4, the chain rule as matrix products), each iteration one
forward and one backward pass, w = w - alpha * g. The data and the start are
the generator's (the transcription python/noise.py), so the run is the
C++'s to a relative 1e-12 or so; the last value is printed beside the C++'s
for a look. Reports the time an iteration, the median of five runs; never
fails on a time.

    /usr/bin/python3 bench/network_numpy.py [BUILD/tools/explore]
"""
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "reference"))
import network  # noqa: E402

ITERATIONS = 2000


def run(x, t, w):
    for _ in range(ITERATIONS):
        _, g = network.loss_and_gradient(w, x, t, 16, 1, "tanh")
        w = w - 0.01 * g
    return network.loss_and_gradient(w, x, t, 16, 1, "tanh")[0]


def main(argv):
    x, t, w = network.data(16, 16, 1, 272, 0)
    times = []
    for _ in range(5):
        begin = time.perf_counter()
        last = run(x, t, w)
        times.append(time.perf_counter() - begin)
    print("numpy %s: %.1f us an iteration (median of 5 runs of %d), last value %.17g" % (
        __import__("numpy").__version__, statistics.median(times) / ITERATIONS * 1e6, ITERATIONS, last))
    if len(argv) > 1:
        done = subprocess.run([argv[1], "--network", "paper", "--method", "gd", "--alpha", "0.01", "--tolerance",
                               "1e-300", "--limit", str(ITERATIONS), "--quiet"], capture_output=True, text=True,
                              check=True)
        print("explore's last value: " + [line for line in done.stderr.splitlines() if "final value" in line][0])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
