#!/usr/bin/env python3
"""The atlas's long maps: outputs checked first, interruption and resumption,
and the zoom.

    atlas_long_maps.py ATLAS [EMULATOR...]

An output whose folder does not exist (or that is a folder) is refused,
status 2, before the first pixel of a map that would take hours, and
nothing is written. A map interrupted by SIGINT once one of its tiles is
done ends with status 130 and keeps its finished tiles; the same command on
other threads resumes from them and ends with the bytes (and provenance) of
a run never interrupted, its tiles' folder removed, and --progress writes
its lines to standard error; tiles of another map are refused, not mixed
in. atlas zoom on the straight border measures 1 at every level, stops at
the level that this script finds past double precision's resolution, and
run again reads every level it wrote.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time


def check_outputs_first(atlas, work):
    kept = os.path.join(work, "ok.npy")
    # 4096 x 4096 pixels of 100,000 iterations each: hours, were they begun.
    huge = ["--tolerance", "1e-300", "--limit", "100000", "--x", "alpha:0.001:0.3:log", "--y", "beta1:0.5:0.99",
            "--size", "4096x4096"]
    for outputs, named in ((["--png", "/nonexistent/x.png", "--npy", kept], "/nonexistent/x.png"),
                           (["--npy", "/nonexistent/deeper/x.npy"], "/nonexistent/deeper"),
                           (["--npy", work], work + " is a folder")):
        done = subprocess.run(atlas + huge + outputs, capture_output=True, text=True, timeout=120)
        assert done.returncode == 2 and named in done.stderr, (outputs, done.returncode, done.stderr)
        assert not [name for name in os.listdir(work) if name.startswith("ok.npy")], os.listdir(work)
    print("outputs that cannot be written are refused before the first pixel")


def check_resume(atlas, work):
    # With a smaller limit beside: its records are kept in the tiles too.
    # Runs of 400 iterations: a tile takes long enough that the signal comes
    # before the last of them, and the test stays short under the
    # sanitizers and an emulator.
    options = ["--tolerance", "1e-300", "--x", "alpha:0.001:0.3:log", "--y", "beta1:0.5:0.99", "--size", "192x128",
               "--limits", "100,200,400"]
    whole, interrupted = os.path.join(work, "whole.npy"), os.path.join(work, "interrupted.npy")
    subprocess.run(atlas + options + ["--threads", "3", "--npy", whole], check=True, capture_output=True)
    tiles = interrupted + ".tiles"
    child = subprocess.Popen(atlas + options + ["--threads", "2", "--npy", interrupted, "--progress"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    while child.poll() is None and not (os.path.isdir(tiles) and any(n.startswith("tile-") for n in os.listdir(tiles))):
        time.sleep(0.01)
    child.send_signal(signal.SIGINT)
    _, stderr = child.communicate(timeout=120)
    assert child.returncode == 130, (child.returncode, stderr)
    assert "interrupted" in stderr and "the same command resumes" in stderr, stderr
    assert not os.path.exists(interrupted)
    kept = sorted(n for n in os.listdir(tiles) if n.startswith("tile-") and n.endswith(".bin"))
    assert 1 <= len(kept) < 6, kept
    done = subprocess.run(atlas + options + ["--threads", "4", "--npy", interrupted, "--progress"], check=True,
                          capture_output=True, text=True)
    assert "resuming with %d of 6 tiles" % len(kept) in done.stderr, done.stderr
    assert re.search(r"^atlas: 24576 of 24576 pixels", done.stderr, re.M), done.stderr
    for ours, theirs in ((whole, interrupted), (whole[:-4] + "-limit100.npy", interrupted[:-4] + "-limit100.npy")):
        for suffix in ("", ".json"):
            with open(ours + suffix, "rb") as a, open(theirs + suffix, "rb") as b:
                assert a.read() == b.read(), "resumed %s%s differs" % (theirs, suffix)
    assert not os.path.exists(tiles)
    # Another map's tiles are not mixed with this one's.
    os.mkdir(tiles)
    with open(os.path.join(tiles, "map.json"), "w", encoding="utf-8") as f:
        f.write("{}")
    refused = subprocess.run(atlas + options + ["--npy", interrupted], capture_output=True, text=True)
    assert refused.returncode == 2 and "tiles of another map" in refused.stderr, refused.stderr
    print("an interrupted map kept %d of 6 tiles and resumed to the bytes of a whole run" % len(kept))


def check_zoom(atlas, work):
    """atlas zoom by 8 about (1, 0.1) on the straight border (runs of 200
    iterations, which the trainability border does not depend on): every level
    measures 1, and the zoom stops at the first level whose 64 pixels of
    an axis are not 64 distinct doubles, computed here as the tool zooms
    (half = (TO - FROM)/2/8, then centre -+ half) and places its pixels.
    Run again, it reads every level it wrote and prints the same table."""
    def distinct(low, high):
        return len({low + (high - low) * ((i + 0.5) / 64) for i in range(64)}) == 64

    axes, stop = [(0.5, 1.5), (-1.0, 1.0)], None
    for level in range(40):
        if not all(distinct(*axis) for axis in axes):
            stop = level
            break
        axes = [(c - (b - a) / 2.0 / 8.0, c + (b - a) / 2.0 / 8.0) for (a, b), c in zip(axes, (1.0, 0.1))]
    name = os.path.join(work, "zoom.npy")
    command = atlas[:-1] + [atlas[-1], "zoom", "--method", "gd", "--function", "x^2+y^2", "--x", "alpha:0.5:1.5",
                            "--y", "x:-1:1", "--size", "64x64", "--levels", "40", "--factor", "8", "--about", "1,0.1",
                            "--limit", "200", "--npy", name]
    done = subprocess.run(command, check=True, capture_output=True, text=True)
    assert "zoom: level %d would be finer than double precision resolves" % stop in done.stdout, (stop, done.stdout)
    def table_of(output):
        return [line for line in output.splitlines()
                if line.startswith(("zoom ", "pooled")) and not line.startswith("zoom level")]

    table = table_of(done.stdout)
    assert len(table) == stop + 1, table
    assert all(line.split()[6:8] == ["1.0000", "0.0000"] for line in table[:-1]), table
    assert table[-1].startswith("pooled: the median of %d local slopes over %d levels: 1.0000" % (stop, stop)), table
    again = subprocess.run(command, check=True, capture_output=True, text=True)
    assert again.stdout.count("kept from an earlier run") == stop, again.stdout
    assert table_of(again.stdout) == table
    print("atlas zoom: %d levels of dimension 1, stopped where double precision ends; resumed from its files" % stop)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    atlas = argv[2:] + [argv[1]]
    with tempfile.TemporaryDirectory() as work:
        check_outputs_first(atlas, work)
        check_resume(atlas, work)
        check_zoom(atlas, work)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
