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
value; an axis over a typed function's constant is replayed with a later
--let NAME=VALUE. The straight border of gradient descent on x^2 + y^2 (divergence
exactly beyond alpha = 1, whatever the start) must measure 1 within 0.03
at every size and limit.
The pictures (where atlas has libpng): the PNG, decoded here, is the map's
size with its top row the map's top; a pixel at the limit is grey, and no
other pixel is, in the picture by outcome; a diverged pixel is red (more red
than green or blue) in both; the key's counts add up to the map's pixels,
and its "at the limit" and "diverged" entries count those records; where
gnuplot is installed, scripts/plot-atlas.sh draws the map with its axes.
The trainability of each replayed pixel is computed here from explore's
path (the criterion of app/atlas.h, transcribed). The provenance
beside the .npy file (FILE.json) reads back with what made the map: the
method, its parameters, the landscape, the axes, the size, the limit, the
tolerance, the start (explore's, read from its path), the maths and the
project's version (read here from CMakeLists.txt).
Then the misuses: each is refused with status 2 and says why.
"""
import ast
import json
import math
import os
import random
import re
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
import portable_maths  # noqa: E402

LIU = "x^2 + y^2 - d*(cos(2*pi*x/l) + cos(2*pi*y/l))"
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
    (["--method", "rmsprop", "--problem", "elliptic", "--seed", "7"], "noise:0:0.5", "alpha:0.01:0.5:log", (8, 6), 300),
    # A typed function's named constants as axes (--let): Liu's roughness
    # family over its roughness d and over both d and the wavelength l.
    (["--method", "gd", "--function", LIU, "--let", "d=0.1,l=1"], "alpha:0.05:1.2:log", "d:0:0.3", (16, 12), 500),
    (["--method", "momentum", "--function", LIU, "--let", "l=1,d=0.1", "--alpha", "0.5"], "l:0.4:2", "d:0:0.3",
     (12, 10), 300),
    # Small networks (the paper's, 272 weights on 272 points, is some 50 times
    # the work) over their two layers' step sizes, and over the first layer's
    # start shifted beside the step size: every pixel replayed.
    (["--method", "gd", "--network", "inputs=6,width=6,points=20", "--maths", "portable"],
     "alpha.layer0:0.5:200:log", "alpha.layer1:0.05:20:log", (8, 6), 200, "every"),
    (["--method", "gd", "--network", "inputs=4,width=6,points=10,activation=relu"], "offset.layer0:-2:2",
     "alpha:0.05:20:log", (8, 6), 200, "every"),
    # The methods whose state hangs on each group's step size (ASGD's eta,
    # Schedule-Free's lr_max and weight sum), over the two layers' step sizes.
    (["--method", "asgd", "--network", "inputs=4,width=5,points=12", "--t0", "20"], "alpha.layer0:0.05:50:log",
     "alpha.layer1:0.05:50:log", (6, 4), 150, "every"),
    (["--method", "adamw-schedulefree", "--network", "inputs=4,width=5,points=12", "--warmup-steps", "10"],
     "alpha.layer0:0.001:1:log", "alpha.layer1:0.001:1:log", (6, 4), 150, "every"),
    # Maps whose pixels run in the machine's vector lanes (app/atlaslanes.h).
    (["--method", "adam", "--problem", "beale", "--maths", "portable"], "alpha:1e-3:0.3:log", "beta1:0.5:0.99",
     (14, 10), 300),
    (["--method", "rprop", "--problem", "himmelblau", "--maths", "portable"], "x:-5:5", "y:-5:5", (10, 10), 300),
    (["--problem", "rastrigin", "--maths", "portable"], "alpha:0.001:0.3:log", "beta1:0.5:0.99", (16, 12), 300),
]
RECORD = struct.Struct("<ddBidddBd")
FIELDS = ("px", "py", "outcome", "iterations", "x0", "x1", "value", "trainable", "measure")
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


def reciprocal(r):
    return 1.0 / r if r != 0.0 else math.copysign(math.inf, r)


def criterion(values, floor, limit, diverged):
    """The trainability criterion of a run whose f was values[0] at the start
    and values[t] after iteration t: (trainable, measure) as app/atlas.h
    defines them, summed in the order written there."""
    loss0 = values[0] - floor
    if not (loss0 > 0.0 and math.isfinite(loss0)):
        return 2, math.nan
    rs = []
    for f in values[1:]:
        r = (f - floor) / loss0
        rs.append(r if r <= 1e6 else 1e6)
    total, inverse = 0.0, 0.0
    for r in rs:
        total += r
        inverse += reciprocal(r)
    remaining = limit - len(rs)
    fill = 1e6 if diverged else rs[-1]
    if remaining > 0:
        total += remaining * fill
        inverse += remaining * reciprocal(fill)
        rs += [fill] * min(remaining, 20)
    window = rs[-min(len(rs), 20):]
    mean = 0.0
    for r in window:
        mean += r
    mean = mean / len(window)
    return (1, -total) if mean < 1.0 else (0, inverse)


def constants_of(options):
    """The names of the constants that the options' --let define."""
    lets = [options[k + 1] for k in range(len(options) - 1) if options[k] == "--let"]
    return {item.split("=")[0] for let in lets for item in let.split(",")}


def replay(explore, options, axes, record, limit, work, floor):
    start = {}
    args = list(options)
    for name, value in axes:
        if name in ("x", "y"):
            start[name] = value
        elif name in constants_of(options):
            # A later --let gives the constant the pixel's value.
            args += ["--let", "%s=%s" % (name, value.hex())]
        elif "." in name:
            # A coordinate group's number: alpha.layer0 is --alpha layer0=A.
            option, group = name.split(".")
            args += ["--" + option, "%s=%s" % (group, value.hex())]
        else:
            args += ["--" + name, value.hex()]
    if "--network" in options:
        # A network starts from its initial weights, as atlas's pixels do.
        pass
    elif len(start) < 2:
        # The default start, as atlas takes it: explore's own.
        done = subprocess.run(explore + options + ["--limit", "1", "--quiet", "--path", work], check=True,
                              capture_output=True, text=True)
        with open(work, encoding="ascii") as f:
            first = f.readline().split()
        for name, coordinate in (("x", first[1]), ("y", first[2])):
            start.setdefault(name, float(coordinate))
    if start:
        args += ["--start", "%s,%s" % (start["x"].hex(), start["y"].hex())]
    args += ["--limit", str(limit)]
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
        trainable, measure = criterion([float(r[3]) for r in path[:crossed + 1]], floor, limit, True)
        assert (record["trainable"], True) == (trainable, same(record["measure"], measure)), \
            (where, record, trainable, measure)
        return
    reason = "converged" if OUTCOMES[record["outcome"]] == "converged" else "iteration limit"
    assert report["stop reason"] == reason, (where, report)
    assert int(report["iterations"]) == record["iterations"], (where, report)
    point = [float(v) for v in report["final point"].split()]
    assert point == [record["x0"], record["x1"]], (where, report)
    assert same(float(report["final value"]), record["value"]), (where, report)
    bound = 1e6 * max(1.0, abs(float(path[0][3])))
    assert all(abs(float(row[3])) <= bound for row in path[1:]), where
    trainable, measure = criterion([float(r[3]) for r in path], floor, limit, False)
    assert (record["trainable"], True) == (trainable, same(record["measure"], measure)), \
        (where, record, trainable, measure)


def check_maps(atlas, explore, work):
    rng = random.Random(38)
    for options, x_axis, y_axis, (width, height), limit, *every in MAPS:
        files = []
        for threads in ("1", "2"):
            name = os.path.join(work, "map-%s.npy" % threads)
            subprocess.run(atlas + options + ["--x", x_axis, "--y", y_axis, "--size", "%dx%d" % (width, height),
                                              "--limit", str(limit), "--threads", threads, "--npy", name],
                           check=True, capture_output=True)
            with open(name, "rb") as f:
                files.append(f.read())
        assert files[0] == files[1], "%s: other bytes on two threads" % options
        # The same bytes each pixel alone and in lanes of each width the
        # machine runs (a width it cannot run is refused with status 2).
        for lanes in ("off", "2", "4", "8"):
            name = os.path.join(work, "map-lanes.npy")
            ran = subprocess.run(atlas + options + ["--x", x_axis, "--y", y_axis, "--size", "%dx%d" % (width, height),
                                                    "--limit", str(limit), "--threads", "2", "--lanes", lanes,
                                                    "--npy", name], capture_output=True, text=True)
            if ran.returncode == 2 and "this machine's vector unit runs at most" in ran.stderr:
                continue
            assert ran.returncode == 0, ran.stderr
            with open(name, "rb") as f:
                assert f.read() == files[0], "%s: other bytes with --lanes %s" % (options, lanes)
        with open(os.path.join(work, "map-1.npy.json"), encoding="utf-8") as f:
            floor = json.load(f)["loss_floor"]
        # A typed function's floor is 0; a landscape's its global minimum's value.
        assert floor == 0.0 or "--function" not in options, floor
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
        picked = range(width * height) if every else picked
        for k in picked:
            axes = [centre(x_axis, k % width, width), centre(y_axis, k // width, height)]
            replay(explore, options, axes, records[k], limit, os.path.join(work, "path.txt"), floor)
        print("%s: %dx%d, outcomes %s, %d pixels replayed" % (" ".join(options), width, height, counts, len(picked)))


def read_png(data):
    """The RGB rows of an 8-bit RGB PNG without interlacing, top row first."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 2, 0)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows, previous = zlib.decompress(idat), 3 * width, [], bytearray(3 * width)
    for j in range(height):
        kind, line = raw[j * (stride + 1)], bytearray(raw[j * (stride + 1) + 1:(j + 1) * (stride + 1)])
        for k in range(stride):
            left = line[k - 3] if k >= 3 else 0
            up, corner = previous[k], previous[k - 3] if k >= 3 else 0
            if kind == 1:
                line[k] = (line[k] + left) & 255
            elif kind == 2:
                line[k] = (line[k] + up) & 255
            elif kind == 3:
                line[k] = (line[k] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                near = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))[2]
                line[k] = (line[k] + near) & 255
        rows.append([tuple(line[3 * i:3 * i + 3]) for i in range(width)])
        previous = line
    return width, height, rows


def check_pictures(atlas, root, work):
    probe = subprocess.run(atlas + ["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--size", "2x2",
                                    "--png", os.path.join(work, "probe.png")], capture_output=True, text=True)
    if "built without libpng" in probe.stderr:
        print("atlas has no libpng here: its pictures are not checked")
        return
    grey = (154, 154, 154)
    for options, x_axis, y_axis, (width, height), limit, *_ in MAPS[:2]:
        for colouring in ("outcome", "basin", "trainable"):
            png, npy = os.path.join(work, "map.png"), os.path.join(work, "map.npy")
            done = subprocess.run(atlas + options + ["--x", x_axis, "--y", y_axis, "--size", "%dx%d" % (width, height),
                                                     "--limit", str(limit), "--npy", npy, "--png", png,
                                                     "--colour", colouring], check=True, capture_output=True, text=True)
            with open(npy, "rb") as f:
                _, _, records = read_npy(f.read())
            with open(png, "rb") as f:
                w, h, rows = read_png(f.read())
            assert (w, h) == (width, height)
            for j in range(height):
                for i in range(width):
                    colour, outcome = rows[height - 1 - j][i], OUTCOMES[records[j * width + i]["outcome"]]
                    if colouring == "outcome":
                        assert (colour == grey) == (outcome == "limit"), (i, j, colour, outcome)
                    trainable = records[j * width + i]["trainable"]
                    if colouring == "trainable":
                        # Blue where trainable, red where divergent, grey where undefined.
                        assert (colour[2] > colour[0], colour[0] > colour[2], colour == grey) == \
                            (trainable == 1, trainable == 0, trainable == 2), (i, j, colour, trainable)
                    elif outcome == "diverged":
                        assert colour[0] > max(colour[1], colour[2]), (i, j, colour)
            key = [line.split(" ", 3) for line in done.stdout.splitlines() if line.startswith("key ")]
            assert sum(int(entry[2]) for entry in key) == width * height, key
            for words, trainable in (("trainable", 1), ("divergent", 0)):
                counted = [int(entry[2]) for entry in key if entry[3].startswith(words)]
                assert colouring != "trainable" or sum(counted) == sum(r["trainable"] == trainable for r in records)
            for words, outcome in (("at the limit", "limit"), ("diverged", "diverged")):
                counted = [int(entry[2]) for entry in key if entry[3].startswith(words)]
                assert sum(counted) == sum(OUTCOMES[r["outcome"]] == outcome for r in records
                                           ) or (words == "at the limit" and colouring == "basin"
                                                 ) or colouring == "trainable", (words, key)
        print("%s: the pictures by outcome, basin and trainability are true to the records" % " ".join(options))
    gnuplot = os.environ.get("GNUPLOT", "gnuplot")
    if subprocess.run(["sh", "-c", "command -v \"$0\"", gnuplot], capture_output=True).returncode == 0:
        picture = os.path.join(work, "plotted.png")
        subprocess.run(["bash", os.path.join(root, "scripts", "plot-atlas.sh"), picture] + atlas +
                       ["--x", "alpha:0.001:1:log", "--y", "beta1:0.5:0.99", "--size", "48x32", "--limit", "300"],
                       check=True, capture_output=True)
        with open(picture, "rb") as f:
            assert f.read(8) == b"\x89PNG\r\n\x1a\n"
        print("scripts/plot-atlas.sh drew a map with its axes")


def dimension_of(output):
    line = next(line for line in output.splitlines() if line.startswith("box-counting dimension"))
    return float(line.split(": ")[1].split()[0]), line


def check_straight_border(atlas, work):
    """Gradient descent on x^2 + y^2 over alpha x the start's x: the
    iteration x <- (1 - 2 alpha) x is trainable exactly for alpha < 1, at
    any limit, so the border between trainable and divergent is the
    straight line alpha = 1 whatever the map's size and limit: dimension 1.
    The border of the outcomes is not (at the limit is an outcome of its
    own, whose edge is a contour of the time to converge): measured again
    from the saved records with --measure, it is another number."""
    options = ["--method", "gd", "--function", "x^2+y^2", "--x", "alpha:0.5:1.5", "--y", "x:-1:1"]
    name = os.path.join(work, "border.npy")
    for size, limit in ((128, 200), (128, 1000), (128, 20000), (256, 200), (256, 5000), (512, 200)):
        done = subprocess.run(atlas + options + ["--size", "%dx%d" % (size, size), "--limit", str(limit),
                                                 "--dimension", "--npy", name], check=True, capture_output=True,
                              text=True)
        dimension, line = dimension_of(done.stdout)
        print("%dx%d, limit %d: %s" % (size, size, limit, line))
        assert abs(dimension - 1.0) <= 0.03 and "border trainable" in line, line
        assert "do not hold steady" not in done.stdout, done.stdout
        sizes = [int(n) for n in re.findall(r"^N\((\d+)\) = ", done.stdout, re.M)]
        assert sizes[0] == 4 and sizes[-1] <= size // 8 and sizes == [4 * 2 ** k for k in range(len(sizes))], sizes
    again = subprocess.run(atlas + ["--measure", name, "--border", "outcome", "--boxes", "4:64"], check=True,
                           capture_output=True, text=True)
    dimension, line = dimension_of(again.stdout)
    print("the same records by outcome: " + line)
    assert "border converged | at the limit | diverged; box sizes 4 to 64" in line, line
    assert abs(dimension - 1.0) > 0.03 and "do not hold steady" in again.stdout, again.stdout
    assert again.stdout.startswith("512x512 pixels: "), again.stdout
    # By basin: every run that does not diverge ends at (or wanders about)
    # the one minimum, so the border is that of divergence, alpha = 1.
    basins = subprocess.run(atlas + ["--measure", name, "--border", "basin"], check=True, capture_output=True,
                            text=True)
    dimension, line = dimension_of(basins.stdout)
    assert "border each basin | diverged" in line and abs(dimension - 1.0) <= 0.03, line


def check_provenance(atlas, explore, work, root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"project\(adamopt VERSION ([0-9.]+)", f.read()).group(1)
    name, path = os.path.join(work, "made.npy"), os.path.join(work, "path.txt")
    options = ["--method", "momentum", "--problem", "rosenbrock", "--maths", "portable", "--nesterov",
               "--tolerance", "1e-5"]
    subprocess.run(atlas + options + ["--x", "alpha:1e-4:3e-3:log", "--y", "momentum:0.5:0.99", "--size", "6x4",
                                      "--limit", "300", "--npy", name, "--border", "converged"], check=True,
                   capture_output=True)
    subprocess.run(explore + options + ["--limit", "1", "--quiet", "--path", path], check=True, capture_output=True)
    with open(path, encoding="ascii") as f:
        start = [float(v) for v in f.readline().split()[1:3]]
    with open(name + ".json", encoding="utf-8") as f:
        made = json.load(f)
    assert made["version"] == version and made["method"] == "momentum" and made["landscape"] == "rosenbrock", made
    assert made["parameters"]["nesterov"] == 1 and "alpha" not in made["parameters"], made["parameters"]
    for axis, wanted in (("x", ("alpha", 1e-4, 3e-3, "log")), ("y", ("momentum", 0.5, 0.99, "linear"))):
        got = made[axis]
        assert (got["name"], got["from"], got["to"], got["scale"]) == wanted, got
        assert (float.fromhex(got["from_hex"]), float.fromhex(got["to_hex"])) == wanted[1:3], got
    assert made["size"] == [6, 4] and made["limit"] == 300 and made["tolerance"] == 1e-5, made
    assert made["start"] == start and [float.fromhex(v) for v in made["start_hex"]] == start, (made["start"], start)
    assert made["maths"] == "portable" and made["border"] == "converged", made
    # Rosenbrock's global minimum, (1, 1), has the value 0.
    assert made["loss_floor"] == 0.0, made
    assert made["options"][-len(options) - 2:-2] == options, made["options"]
    # A typed function's constants: each one's value, null for the axis's.
    subprocess.run(atlas + ["--method", "gd", "--function", LIU, "--let", "d=0.1,l=0x1.8p+0", "--x", "alpha:0.1:1",
                            "--y", "d:0:0.2", "--size", "4x4", "--npy", name], check=True, capture_output=True)
    with open(name + ".json", encoding="utf-8") as f:
        typed = json.load(f)
    assert typed["landscape"] == "function " + LIU, typed["landscape"]
    assert typed["constants"] == {"d": None, "l": 1.5} and typed["constants_hex"] == {"d": None, "l": "0x1.8p+0"}, typed
    assert "constants" not in made, made
    print("the provenance beside the records reads back: %s %s on %s" % (made["program"], made["version"],
                                                                        made["landscape"]))
    # A network's: its shape, and each layer's step size and start offset (null where each pixel has its own).
    subprocess.run(atlas + ["--method", "gd", "--network", "inputs=3,width=4,points=5,activation=relu",
                            "--alpha", "layer0=0.25", "--offset", "layer0=-0.5", "--x", "offset.layer1:0:1",
                            "--y", "alpha:0.1:1", "--size", "3x2", "--limit", "20", "--npy", name], check=True,
                   capture_output=True)
    with open(name + ".json", encoding="utf-8") as f:
        made = json.load(f)
    assert made["landscape"] == "network inputs=3,width=4,depth=1,points=5,activation=relu,seed=0", made
    assert made["groups"] == [{"name": "layer0", "first": 0, "count": 12, "alpha": 0.25, "offset": -0.5},
                              {"name": "layer1", "first": 12, "count": 4, "alpha": None, "offset": None}], made
    print("a network's provenance names its shape and each layer's step size and offset")


def check_limits(atlas, work):
    """--limits L1,L2,L: the map with limit L, and beside it each smaller
    limit's map from the same runs cut there, whose bytes must be those of
    the map made with --limit L1 (or L2) on its own."""
    for options, x_axis, y_axis, (width, height), limit, *every in MAPS:
        cuts = [limit // 7 + 1, limit // 2]
        base = options + ["--x", x_axis, "--y", y_axis, "--size", "%dx%d" % (width, height)]
        name = os.path.join(work, "limits.npy")
        subprocess.run(atlas + base + ["--limits", ",".join(str(c) for c in cuts + [limit]), "--npy", name],
                       check=True, capture_output=True)
        for cut, made in [(limit, name)] + [(c, os.path.join(work, "limits-limit%d.npy" % c)) for c in cuts]:
            alone = os.path.join(work, "alone.npy")
            subprocess.run(atlas + base + ["--limit", str(cut), "--npy", alone], check=True, capture_output=True)
            with open(made, "rb") as a, open(alone, "rb") as b:
                assert a.read() == b.read(), (options, cut)
            with open(made + ".json", encoding="utf-8") as f:
                assert json.load(f)["limit"] == cut
    print("--limits: each smaller limit's map the bytes of that limit's own map, for %d maps" % len(MAPS))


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
    (["--x", "noise:-1:1", "--y", "alpha:0.1:0.2", "--size", "4x4"], "--noise takes a finite number, 0 or more"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--size", "0x10"], "--size takes WxH"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--threads", "0"], "--threads takes"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--method", "nothing"], "unknown method"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--bogus"], "unknown option"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--border", "basins"], "--border takes"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--limits", "500,200"], "--limits takes"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--limits", "0,200"], "--limits takes"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--lanes", "3"], "--lanes takes auto, off, 2, 4 or 8"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--lanes", "all"], "--lanes takes auto, off, 2, 4 or 8"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--limits", "100,200", "--limit", "300"],
     "give --limits or --limit"),
    (["--measure", "/dev/null", "--border", "basin"], "the basin border needs the provenance"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--boxes", "4:7"], "--boxes takes MIN:MAX"),
    (["--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--boxes", "0:8"], "--boxes takes MIN:MAX"),
    (["--measure", "map.npy", "--size", "4x4"], "--measure reads a map's records"),
    (["zoom", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"], "atlas zoom writes each level's records"),
    (["zoom", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--npy", "z.npy", "--factor", "1"], "--factor takes"),
    (["zoom", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9", "--npy", "z.npy", "--about", "1,0.5", "--recentre"],
     "--about and --recentre"),
    (["--measure", "/nonexistent.npy"], "/nonexistent.npy"),
    (["--measure", "/dev/null"], "not an atlas's .npy file"),
    # FROM = TO (1.0000000000000001 reads as 1), and 64 pixels 4e-16 wide
    # about 1, whose centres FROM + (TO - FROM)*((i + 0.5)/64) are 3
    # distinct doubles (counted by Python's floats, the same IEEE doubles).
    (["--x", "alpha:1:1.0000000000000001", "--y", "beta1:0.5:0.9", "--size", "64x64"],
     "hold only 1 distinct values of alpha in double precision"),
    (["--x", "alpha:0.1:0.9", "--y", "beta1:0.5:0.5000000000000004", "--size", "8x64"],
     "the y axis's 64 pixels from 0.5 to 0.50000000000000044 hold only"),
    (["--x", "alpha:1:1.0000000000000004", "--y", "beta1:0.5:0.9", "--size", "64x64"],
     "hold only 3 distinct values of alpha in double precision"),
    # Axes over a typed function's constants: each must be one that --let
    # defines, and no number of the run besides.
    (["--function", "x+d", "--x", "alpha:0.1:1", "--y", "d:0:1"], "unknown name 'd'"),
    (["--function", "x+d", "--let", "d=1", "--x", "alpha:0.1:1", "--y", "q:0:1"],
     "an axis is x, y, tolerance, noise, a numeric parameter of adam or a constant that --let defines, not q"),
    (["--function", "x+alpha*y", "--let", "alpha=1", "--x", "alpha:0.1:1", "--y", "x:0:1"],
     "the axis alpha names both a constant of the function and a number of adam's runs"),
    (["--function", "x+d", "--let", "d=1,pi=2", "--x", "alpha:0.1:1", "--y", "d:0:1"], "'pi' cannot name a constant"),
    (["--let", "d=1", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"], "--let goes with --function"),
    (["--function", "x+d", "--let", "d=1", "--x", "alpha:0.1:1", "--y", "d:1:1.0000000000000004", "--size", "8x64"],
     "hold only 3 distinct values of d"),
    # The network's misuses: its groups are layer0 and layer1 (the paper's).
    (["--network", "paper", "--x", "offset.layer2:-1:1", "--y", "alpha:0.1:1"],
     "names the group 'layer2', but the problem's groups are layer0, layer1"),
    (["--problem", "rastrigin", "--x", "offset.layer0:-1:1", "--y", "alpha:0.1:1"],
     "the problem's groups are none"),
    (["--x", "alpha.layer0:0.1:1", "--y", "beta1:0.5:0.9"], "the problem's groups are none"),
    (["--x", "offset:0:1", "--y", "beta1:0.5:0.9"], "not offset"),
    (["--network", "paper", "--problem", "rastrigin", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"],
     "--network excludes --problem, --function and --box"),
    (["--network", "width=0", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"],
     "--network's width is a whole number from 1 to 2147483647, not '0'"),
    (["--network", "width=3,width=4", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"], "names width twice"),
    (["--network", "activation=sigmoid", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"],
     "activation is tanh, relu or identity"),
    (["--network", "breadth=3", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"], "--network takes paper"),
    (["--network", "inputs=65536,points=65536", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"],
     "do not fit in an int"),
    (["--offset", "layer0=1", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"], "only a network (--network) has"),
    (["--network", "paper", "--offset", "layer0", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"],
     "GROUP=NUMBER pairs"),
    (["--network", "paper", "--offset", "layer0=1,layer1=inf", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"],
     "GROUP=NUMBER pairs"),
    (["--network", "paper", "--offset", "layer3=1", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"],
     "--offset names the group 'layer3'"),
    (["--network", "paper", "--start", "1,2", "--x", "alpha:0.1:1", "--y", "beta1:0.5:0.9"],
     "--start takes two coordinates, and a network has more"),
    (["--network", "paper", "--x", "x:-1:1", "--y", "alpha:0.1:1"], "a network starts from its initial weights"),
    (["--network", "paper", "--method", "gd", "--x", "alpha.layer0:-1:1", "--y", "alpha:0.1:1"],
     "is refused: a group's step size is above 0"),
    (["--network", "paper", "--method", "gd", "--alpha", "layer1=0", "--x", "alpha:0.1:1", "--y", "x:0:1"],
     "--alpha layer1=0 is refused: a group's step size is above 0"),
    (["--network", "paper", "--method", "lbfgs", "--x", "alpha.layer0:0.1:1", "--y", "alpha.layer1:0.1:1"],
     "doesn't support per-parameter options (parameter groups)"),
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
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    with tempfile.TemporaryDirectory() as work:
        check_maps(atlas, explore, work)
        check_pictures(atlas, root, work)
        check_provenance(atlas, explore, work, root)
        check_straight_border(atlas, work)
        check_limits(atlas, work)
    check_misuses(atlas)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
