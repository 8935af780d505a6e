#!/usr/bin/env python3
"""atlas's records replayed by explore, bit for bit.

    atlas_replay.py ATLAS EXPLORE [EMULATOR...]

For each map of the table: atlas writes its .npy file on one thread and on
two (the same bytes), the file is read here by its layout (a NumPy 1.0
header, then packed little-endian records), and numpy reads the same values
where it is installed. Each pixel's two values must be the axis's centre
computed here (linear: FROM + (TO - FROM)*((i + 0.5)/W); log: the same in
the logarithms, with python/portable_maths.py's exp and log, the twin of the
portable maths). For pixels drawn at random, explore runs with those values
as hex floats, the start and the limit, and must stop where the record says:
a converged or limited pixel at explore's iteration count, final point and
value; a diverged one at the first iteration of explore's path whose |f|
exceeds 1e6*max(1, |f(start)|) (or is not finite), at the same point and
value. The straight border of gradient descent on x^2 + y^2 (divergence
exactly beyond alpha = 1, whatever the start) must measure 1 within 0.1.
Then the misuses: each is refused with status 2 and says why.
"""
import ast
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
import portable_maths  # noqa: E402

# options, x axis, y axis, size, limit
MAPS = [
    (["--problem", "rastrigin"], "alpha:0.001:0.3:log", "beta1:0.5:0.99", (24, 16), 300),
    (["--method", "gd", "--function", "x^2+y^2"], "alpha:0.5:1.5", "x:-1:1", (40, 30), 1000),
    (["--method", "momentum", "--problem", "rosenbrock", "--maths", "portable"], "alpha:1e-4:3e-3:log",
     "momentum:0.5:0.99", (16, 16), 400),
    (["--method", "adamw", "--problem", "elliptic"], "alpha:0.01:2:log", "weight-decay:0:2", (16, 12), 300),
    (["--problem", "himmelblau", "--alpha", "0.05"], "x:-5:5", "y:-5:5", (20, 20), 500),
    (["--method", "gd", "--alpha", "0.05", "--function", "x^4-3*x^2+y^2", "--box", "-2,2,-2,2"], "y:-2:2", "tolerance:1e-6:0.1:log",
     (12, 10), 2000),
]
RECORD = struct.Struct("<ddBiddd")
FIELDS = ("px", "py", "outcome", "iterations", "x0", "x1", "value")
OUTCOMES = ("converged", "limit", "diverged")


def read_npy(data):
    assert data[:8] == b"\x93NUMPY\x01\x00", data[:8]
    length = struct.unpack("<H", data[8:10])[0]
    assert (10 + length) % 64 == 0, length
    header = ast.literal_eval(data[10:10 + length].decode("latin-1"))
    assert [name for name, _ in header["descr"]] == list(FIELDS), header
    assert header["fortran_order"] is False
    height, width = header["shape"]
    body = data[10 + length:]
    assert len(body) == width * height * RECORD.size, (len(body), width, height)
    records = [dict(zip(FIELDS, RECORD.unpack_from(body, k * RECORD.size))) for k in range(width * height)]
    return width, height, records


def centre(axis, i, count):
    name, low, high, *log = axis.split(":")
    low, high, at = float(low), float(high), (i + 0.5) / count
    if not log:
        return name, low + (high - low) * at
    start = portable_maths.log(low)
    return name, portable_maths.exp(start + (portable_maths.log(high) - start) * at)


def same(a, b):
    return a == b or (math.isnan(a) and math.isnan(b))


def replay(explore, options, axes, record, limit, work):
    start = {}
    args = list(options)
    for name, value in axes:
        if name in ("x", "y"):
            start[name] = value
        else:
            args += ["--" + name, value.hex()]
    if len(start) < 2:
        # The default start, as atlas takes it: explore's own.
        done = subprocess.run(explore + options + ["--limit", "1", "--quiet", "--path", work], check=True,
                              capture_output=True, text=True)
        with open(work, encoding="ascii") as f:
            first = f.readline().split()
        for name, coordinate in (("x", first[1]), ("y", first[2])):
            start.setdefault(name, float(coordinate))
    args += ["--start", "%s,%s" % (start["x"].hex(), start["y"].hex()), "--limit", str(limit)]
    done = subprocess.run(explore + args + ["--quiet", "--path", work], check=True, capture_output=True, text=True)
    report = dict(line.split(": ", 1) for line in done.stderr.splitlines() if ": " in line)
    with open(work, encoding="ascii") as f:
        path = [line.split() for line in f]
    where = "pixel (%s) with %s" % (record, " ".join(args))
    if OUTCOMES[record["outcome"]] == "diverged":
        bound = 1e6 * max(1.0, abs(float(path[0][3])))
        crossed = next(k for k, row in enumerate(path) if not abs(float(row[3])) <= bound)
        row = path[crossed]
        assert crossed == record["iterations"], (where, crossed)
        assert [float(v) for v in row[1:]] == [record["x0"], record["x1"], record["value"]] or \
            all(same(float(v), record[f]) for v, f in zip(row[1:], ("x0", "x1", "value"))), (where, row)
        return
    reason = "converged" if OUTCOMES[record["outcome"]] == "converged" else "iteration limit"
    assert report["stop reason"] == reason, (where, report)
    assert int(report["iterations"]) == record["iterations"], (where, report)
    point = [float(v) for v in report["final point"].split()]
    assert point == [record["x0"], record["x1"]], (where, report)
    assert same(float(report["final value"]), record["value"]), (where, report)
    bound = 1e6 * max(1.0, abs(float(path[0][3])))
    assert all(abs(float(row[3])) <= bound for row in path[1:]), where


def check_maps(atlas, explore, work):
    rng = random.Random(38)
    for options, x_axis, y_axis, (width, height), limit in MAPS:
        files = []
        for threads in ("1", "2"):
            name = os.path.join(work, "map-%s.npy" % threads)
            subprocess.run(atlas + options + ["--x", x_axis, "--y", y_axis, "--size", "%dx%d" % (width, height),
                                              "--limit", str(limit), "--threads", threads, "--npy", name],
                           check=True, capture_output=True)
            with open(name, "rb") as f:
                files.append(f.read())
        assert files[0] == files[1], "%s: other bytes on two threads" % options
        w, h, records = read_npy(files[0])
        assert (w, h) == (width, height)
        try:
            import numpy
            array = numpy.load(os.path.join(work, "map-1.npy"))
            assert array.shape == (height, width)
            for field in FIELDS:
                values = array[field].ravel().tolist()
                assert all(same(a, r[field]) for a, r in zip(values, records)), field
        except ImportError:
            pass
        for j in range(height):
            for i in range(width):
                record = records[j * width + i]
                assert (record["px"], record["py"]) == (centre(x_axis, i, width)[1], centre(y_axis, j, height)[1])
        counts = [sum(r["outcome"] == k for r in records) for k in range(3)]
        picked = rng.sample(range(width * height), 6)
        # One pixel of each outcome the map holds, beside the random ones.
        picked += [next(k for k, r in enumerate(records) if r["outcome"] == o) for o in range(3) if counts[o]]
        for k in picked:
            axes = [centre(x_axis, k % width, width), centre(y_axis, k // width, height)]
            replay(explore, options, axes, records[k], limit, os.path.join(work, "path.txt"))
        print("%s: %dx%d, outcomes %s, %d pixels replayed" % (" ".join(options), width, height, counts, len(picked)))


def check_straight_border(atlas):
    done = subprocess.run(atlas + ["--method", "gd", "--function", "x^2+y^2", "--x", "alpha:0.5:1.5",
                                   "--y", "x:-1:1", "--size", "256x256", "--dimension"],
                          check=True, capture_output=True, text=True)
    line = next(line for line in done.stdout.splitlines() if line.startswith("box-counting dimension"))
    dimension = float(line.split(": ")[1].split()[0])
    print(line)
    assert abs(dimension - 1.0) <= 0.1, line


MISUSES = [
    ([], "--x and --y are needed"),
    (["--x", "alpha:0.1:1"], "--x and --y are needed"),
    (["--x", "alpha:0.1", "--y", "beta1:0.5:0.9"], "NAME:FROM:TO"),
    (["--x", "alpha:0:1:log", "--y", "beta1:0.5:0.9"], "log axis takes FROM and TO above 0"),
    (["--x", "alpha:-1e308:1e308", "--y", "beta1:0.5:0.9"], "TO - FROM must be a finite number"),
    (["--x", "alpha:nan:1", "--y", "beta1:0.5:0.9"], "finite FROM and TO"),
    (["--x", "alpha:-1:1", "--y", "beta1:0.5:0.9"], "--alpha -0.99609375 is not positive"),
    (["--x", "momentum:0.1:0.9", "--y", "beta1:0.5:0.9"], "not momentum"),
    (["--x", "alpha:0.1:0.9", "--y", "alpha:0.5:0.9"], "the same number"),
    (["--method", "adamw", "--x", "alpha:0.1:0.9", "--y", "weight-decay:-1:1"], "--weight-decay"),
    (["--method", "momentum", "--x", "nesterov:0:1", "--y", "alpha:0.1:0.2"], "not nesterov"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--size", "0x10"], "--size takes WxH"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--threads", "0"], "--threads takes"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--method", "nothing"], "unknown method"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--bogus"], "unknown option"),
]


def check_misuses(atlas):
    for args, words in MISUSES:
        done = subprocess.run(atlas + args, capture_output=True, text=True)
        assert done.returncode == 2, (args, done.returncode, done.stderr)
        assert words in done.stderr.splitlines()[0], (args, done.stderr.splitlines()[0])
    print("%d misuses refused with status 2" % len(MISUSES))


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    emulator = argv[3:]
    atlas, explore = emulator + [argv[1]], emulator + [argv[2]]
    with tempfile.TemporaryDirectory() as work:
        check_maps(atlas, explore, work)
    check_straight_border(atlas)
    check_misuses(atlas)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
