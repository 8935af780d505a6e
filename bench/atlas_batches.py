#!/usr/bin/env python3
"""The atlas beside the same map as a numpy batch and as a torch batch.

    atlas_batches.py ATLAS [--size WxH] [--limit N] [--landscape NAME]
    atlas_batches.py ATLAS --every [--size WxH] [--limit N]

One map, in one run of this script on one core: Adam (the program's
defaults: beta1 0.9, beta2 0.99, epsilon 0.01) over alpha from 1e-4 to 0.1
(logarithmic) and the start's x from -1 to 1 (y at the atlas's start), on
Rastrigin (the default), Rosenbrock or elliptic, every pixel to its limit (a
tolerance never met).
The atlas runs it with --maths portable at each lane width the machine runs
and with lanes off, and with --maths system; numpy and torch (float64,
their own vector maths, ATEN_CPU_CAPABILITY=default as everywhere here, one
thread) run every pixel of the batch at once, with the value, the RMS
gradient and the divergence test at every step as the atlas does. Each
reports pixel-iterations a second and its ratio to the numpy batch. The
batches' numbers are theirs, not the atlas's bits: they show the speed of
the same work, not its result.

With --every: the atlas alone, each method on each landscape and a typed
function, with lanes off and at each width the machine runs,
pixel-iterations a second on one core.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

os.environ.setdefault("ATEN_CPU_CAPABILITY", "default")
os.environ.setdefault("OMP_NUM_THREADS", "1")


def axes(width, height):
    """The pixels' alpha and start x, at the centres of their cells (app/atlas.h)."""
    import numpy as np
    i = (np.arange(width) + 0.5) / width
    alpha = np.exp(np.log(1e-4) + (np.log(0.1) - np.log(1e-4)) * i)
    x = -1.0 + 2.0 * (np.arange(height) + 0.5) / height
    a, s = np.meshgrid(alpha, x)
    return a.ravel(), s.ravel()


def surface(name, lib):
    """f and its gradient, as the landscape's header writes them."""
    if lib == "torch":
        import torch
        sin, cos = torch.sin, torch.cos
    else:
        import numpy as np
        sin, cos = np.sin, np.cos
    if name == "rastrigin":
        def value(a, b):
            return ((a * a + b * b) - cos(18.0 * a)) - cos(18.0 * b)

        def slope(a, b):
            return (a + a) + sin(18.0 * a) * 18.0, (b + b) + sin(18.0 * b) * 18.0
    elif name == "rosenbrock":
        def value(a, b):
            p = 1.0 - a
            q = b - a * a
            return p * p + 100.0 * (q * q)

        def slope(a, b):
            p = 1.0 - a
            q = b - a * a
            return -2.0 * p - (400.0 * a) * q, 200.0 * q
    else:
        def value(a, b):
            return 0.1 * (a * a) + 2.0 * (b * b)

        def slope(a, b):
            return 0.2 * a, 4.0 * b
    return value, slope


def batch(lib, name, alpha, x0, y0, limit):
    """Adam on every pixel at once; returns the seconds it took."""
    value, slope = surface(name, lib)
    if lib == "torch":
        import torch
        torch.set_num_threads(1)
        t = lambda v: torch.tensor(v, dtype=torch.float64)  # noqa: E731
        sqrt, absolute, zeros = torch.sqrt, torch.abs, torch.zeros_like
    else:
        import numpy as np
        t = lambda v: np.array(v, dtype=np.float64)  # noqa: E731
        sqrt, absolute, zeros = np.sqrt, np.abs, np.zeros_like
    alpha, a = t(alpha), t(x0)
    b = a * 0.0 + y0
    beta1, beta2, eps = 0.9, 0.99, 0.01
    m0, m1, v0, v1 = zeros(a), zeros(a), zeros(a), zeros(a)
    bound = 1e6 * (absolute(value(a, b)) * 0.0 + 1.0)
    going = bound > 0.0
    began = time.perf_counter()
    g0, g1 = slope(a, b)
    for step in range(1, limit + 1):
        c1 = 1.0 / (1.0 - beta1 ** step)
        c2 = 1.0 / (1.0 - beta2 ** step)
        m0 = (1.0 - beta1) * g0 + beta1 * m0
        m1 = (1.0 - beta1) * g1 + beta1 * m1
        v0 = ((1.0 - beta2) * g0) * g0 + beta2 * v0
        v1 = ((1.0 - beta2) * g1) * g1 + beta2 * v1
        a = a - (alpha * (c1 * m0)) / (sqrt(c2 * v0) + eps)
        b = b - (alpha * (c1 * m1)) / (sqrt(c2 * v1) + eps)
        f = value(a, b)
        g0, g1 = slope(a, b)
        rms = sqrt((g0 * g0 + g1 * g1) / 2.0)
        going = going & (absolute(f) <= bound) & (rms >= 1e-300)
    if lib == "torch":
        going.sum().item()
    else:
        going.sum()
    return time.perf_counter() - began


def atlas_run(atlas, options, work):
    """The atlas on one thread: its seconds and its pixel-iterations."""
    import numpy as np
    name = os.path.join(work, "map.npy")
    began = time.perf_counter()
    ran = subprocess.run([atlas] + options + ["--threads", "1", "--npy", name], capture_output=True, text=True)
    seconds = time.perf_counter() - began
    if ran.returncode != 0:
        return None, ran.stderr.strip()
    iterations = int(np.load(name)["iterations"].astype(np.int64).sum())
    return seconds, iterations


def every(atlas, size, limit):
    methods = ("gd", "momentum", "rmsprop", "adagrad", "adam", "adamw", "torch-adam", "adamax", "radam", "nadam",
               "adadelta", "rprop", "asgd")
    problems = [["--problem", name] for name in ("rastrigin", "elliptic", "rosenbrock", "himmelblau", "beale")]
    problems.append(["--function", "x^2+y^2-cos(18*x)-cos(18*y)"])
    widths = ("off", "2", "4", "8")
    print("pixel-iterations a second (M), one core, %s pixels x %d iterations, --maths portable" % (size, limit))
    print("%-10s %-14s" % ("method", "landscape") + "".join("%10s" % ("lanes " + w) for w in widths))
    with tempfile.TemporaryDirectory() as work:
        for method in methods:
            for problem in problems:
                cells = []
                for lanes in widths:
                    options = ["--method", method] + problem + ["--maths", "portable", "--x", "alpha:1e-4:0.1:log",
                                                                "--y", "x:-1:1", "--size", size, "--limit",
                                                                str(limit), "--tolerance", "1e-300", "--lanes", lanes]
                    seconds, done = atlas_run(atlas, options, work)
                    cells.append("%10s" % ("-" if seconds is None else "%.1f" % (done / seconds / 1e6)))
                name = problem[1] if problem[0] == "--problem" else "typed"
                print("%-10s %-14s" % (method, name) + "".join(cells))
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("atlas")
    parser.add_argument("--size", default="256x256")
    parser.add_argument("--limit", type=int, default=1000)
    parser.add_argument("--landscape", default="rastrigin", choices=("rastrigin", "rosenbrock", "elliptic"))
    parser.add_argument("--every", action="store_true")
    args = parser.parse_args()
    if args.every:
        return every(args.atlas, args.size, args.limit)
    width, height = (int(v) for v in args.size.split("x"))
    pixels = width * height
    common = ["--method", "adam", "--problem", args.landscape, "--x", "alpha:1e-4:0.1:log", "--y", "x:-1:1",
              "--size", args.size, "--limit", str(args.limit), "--tolerance", "1e-300"]
    rows = []
    with tempfile.TemporaryDirectory() as work:
        # The start's y, as the atlas's provenance gives it.
        subprocess.run([args.atlas] + common[:4] + ["--x", "alpha:1e-4:0.1:log", "--y", "x:-1:1", "--size", "1x1",
                                                     "--limit", "1", "--npy", os.path.join(work, "start.npy")],
                       check=True, capture_output=True)
        with open(os.path.join(work, "start.npy.json"), encoding="utf-8") as f:
            y0 = json.load(f)["start"][1]
        alpha, x0 = axes(width, height)
        for name, lib in (("numpy batch", "numpy"), ("torch batch", "torch")):
            try:
                seconds = batch(lib, args.landscape, alpha, x0, y0, args.limit)
            except ImportError:
                rows.append((name, None, "not installed"))
                continue
            rows.append((name, pixels * args.limit / seconds, "%.2f s" % seconds))
        for maths, lanes in (("system", "off"), ("portable", "off"), ("portable", "2"), ("portable", "4"),
                             ("portable", "8")):
            seconds, done = atlas_run(args.atlas, common + ["--maths", maths, "--lanes", lanes], work)
            label = "atlas --maths %s --lanes %s" % (maths, lanes)
            if seconds is None:
                rows.append((label, None, done))
                continue
            rows.append((label, done / seconds, "%.2f s" % seconds))
    numpy_rate = rows[0][1]
    print("Adam on %s, %d pixels x %d iterations, one core" % (args.landscape, pixels, args.limit))
    print("%-36s %14s %10s  %s" % ("", "M pixel-it/s", "x numpy", ""))
    for name, rate, note in rows:
        if rate is None:
            print("%-36s %14s %10s  %s" % (name, "-", "-", note))
        else:
            ratio = rate / numpy_rate if numpy_rate else float("nan")
            print("%-36s %14.2f %10.2f  %s" % (name, rate / 1e6, ratio, note))
    return 0


if __name__ == "__main__":
    sys.exit(main())
