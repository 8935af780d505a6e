"""adamopt.atlas() against the atlas tool, whose .npy file it promises.

Each map of the table is made by the tool (ATLAS, default the atlas beside
EXPLORE) and by atlas() with the same arguments as Python writes them: the
array's bytes and dtype must be the file's, read by numpy. The same map on
one and two threads, and through a dask.distributed LocalCluster of two
worker processes in tiles of a few rows, must be the same bytes. Misuse
raises: TypeError for a keyword no method takes, ValueError with the tool's
words for a map it refuses. A child interpreter making a long map answers
SIGINT with KeyboardInterrupt while the map is in hand, and shows its
progress when asked; open_atlas gives the tool's file as an xarray Dataset
whose coordinates are the axes' values and whose attributes say what made it.
Maps in lanes (lanes="auto", "off", 2, 4, 8) are each the bytes of the tool's
map with its lanes off; a width that is none raises, and one asked for where
the runs go alone warns.
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

import numpy as np
import pytest

import adamopt

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXPLORE = os.environ.get("EXPLORE", os.path.join(ROOT, "build", "tools", "explore"))
ATLAS = os.environ.get("ATLAS", os.path.join(os.path.dirname(EXPLORE), "atlas"))

# atlas()'s arguments, and the tool's options for the same map.
CASES = [
    (dict(x=("alpha", 1e-3, 0.3, "log"), y=("beta1", 0.5, 0.99), size=(12, 8), limit=300),
     ["--x", "alpha:1e-3:0.3:log", "--y", "beta1:0.5:0.99", "--size", "12x8", "--limit", "300"]),
    (dict(method="adamw", problem="elliptic", x=("alpha", 0.01, 2, "log"), y=("weight_decay", 0, 2), size=(9, 7),
          limit=200, amsgrad=True),
     ["--method", "adamw", "--problem", "elliptic", "--x", "alpha:0.01:2:log", "--y", "weight-decay:0:2",
      "--size", "9x7", "--limit", "200", "--amsgrad"]),
    (dict(method="gd", function="(x^2-1)^2+y^2", box=(-2, 2, -2, 2), x=("alpha", 0.01, 0.6, "log"), y=("x", -2, 2),
          size=(10, 10), maths="portable"),
     ["--method", "gd", "--function", "(x^2-1)^2+y^2", "--box", "-2,2,-2,2", "--x", "alpha:0.01:0.6:log",
      "--y", "x:-2:2", "--size", "10x10", "--maths", "portable"]),
    # A typed function's named constants (let=, --let) as axes; a constant's
    # _ is its own, not an option's -.
    (dict(method="gd", function="x^2 + y^2 + d_0*(2 - cos(2*pi*x/l) - cos(2*pi*y/l))", let={"d_0": 0.1, "l": 1},
          x=("alpha", 0.1, 1.5, "log"), y=("d_0", 0, 0.3), size=(10, 8), limit=400),
     ["--method", "gd", "--function", "x^2 + y^2 + d_0*(2 - cos(2*pi*x/l) - cos(2*pi*y/l))", "--let", "d_0=0.1,l=1",
      "--x", "alpha:0.1:1.5:log", "--y", "d_0:0:0.3", "--size", "10x8", "--limit", "400"]),
    (dict(method="momentum", problem="himmelblau", start=(1.5, -0.5), x=("momentum", 0.1, 0.95), y=("tolerance", 1e-6, 1e-2, "log"),
          size=(6, 5), alpha=0.01, limit=500),
     ["--method", "momentum", "--problem", "himmelblau", "--start", "1.5,-0.5", "--x", "momentum:0.1:0.95",
      "--y", "tolerance:1e-6:1e-2:log", "--size", "6x5", "--alpha", "0.01", "--limit", "500"]),
]


def tool_map(options):
    with tempfile.TemporaryDirectory() as work:
        name = os.path.join(work, "map.npy")
        subprocess.run([ATLAS, *options, "--npy", name], check=True, capture_output=True)
        return np.load(name)


@pytest.mark.parametrize("arguments,options", CASES)
def test_atlas_gives_the_tools_records_byte_for_byte(arguments, options):
    ours, theirs = adamopt.atlas(**arguments), tool_map(options)
    assert ours.dtype == theirs.dtype and ours.shape == theirs.shape
    assert ours.tobytes() == theirs.tobytes()


def test_the_same_bytes_on_one_and_two_threads():
    arguments = CASES[0][0]
    assert adamopt.atlas(threads=1, **arguments).tobytes() == adamopt.atlas(threads=2, **arguments).tobytes()


def test_a_dask_cluster_of_two_worker_processes_gives_the_same_bytes():
    distributed = pytest.importorskip("distributed")
    arguments = dict(CASES[2][0], size=(16, 12))
    here = adamopt.atlas(**arguments)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        # Tiles of two rows: six tasks over the two workers.
        there = adamopt.atlas(client=client, tile=32, **arguments)
        workers = client.run(os.getpid)
    assert len(set(workers.values()) - {os.getpid()}) == 2
    assert there.tobytes() == here.tobytes()


@pytest.mark.parametrize("arguments,error,words", [
    (dict(x=("alpha", -1, 1), y=("beta1", 0.5, 0.9), size=(4, 4)), ValueError, "is not positive"),
    (dict(method="adamw", x=("alpha", 0.1, 1), y=("weight_decay", -1, 1), size=(4, 4)), ValueError,
     "--weight-decay"),
    (dict(x=("alpha", 0.1, 1), y=("alpha", 0.5, 0.9)), ValueError, "the same number"),
    (dict(x=("alpha", 0, 1, "log"), y=("beta1", 0.5, 0.9)), ValueError, "log axis"),
    (dict(x=("alpha", 0.1, 1, "ln"), y=("beta1", 0.5, 0.9)), ValueError, "\"log\""),
    (dict(x=("alpha", 0.1), y=("beta1", 0.5, 0.9)), ValueError, "(NAME, FROM, TO)"),
    (dict(x=("alpha", 0.1, 1), y=("beta1", 0.5, 0.9), size=(0, 4)), ValueError, "size"),
    (dict(x=("alpha", 0.1, 1), y=("momentum", 0.5, 0.9)), ValueError, "not momentum"),
    (dict(x=("alpha", 0.1, 1), y=("beta1", 0.5, 0.9), limit=0), ValueError, "limit"),
    (dict(x=("alpha", 0.1, 1), y=("beta1", 0.5, 0.9), bogus=1), TypeError, "unexpected keyword argument 'bogus'"),
    (dict(method="gd", x=("alpha", 0.1, 1), y=("x", -1, 1), beta1=0.5), TypeError, "not a parameter of gd"),
    (dict(function="x + d", let={"d": 1}, x=("alpha", 0.1, 1), y=("q", 0, 1)), ValueError,
     "or a constant that --let defines, not q"),
    (dict(function="x + d", x=("alpha", 0.1, 1), y=("d", 0, 1)), adamopt.FormulaError,
     "(a constant takes its value from let={'d': VALUE})"),
    (dict(function="x + d", let={"d": 1, "pi": 3}, x=("alpha", 0.1, 1), y=("d", 0, 1)), ValueError,
     "'pi' cannot name a constant"),
    (dict(function="x + d", let={"d": "1"}, x=("alpha", 0.1, 1), y=("d", 0, 1)), TypeError,
     "let['d'] takes a real number"),
    (dict(function="x + d", let=[("d", 1)], x=("alpha", 0.1, 1), y=("d", 0, 1)), TypeError, "let takes a dict"),
])
def test_misuse_raises_with_the_tools_words(arguments, error, words):
    with pytest.raises(error, match=None) as raised:
        adamopt.atlas(**arguments)
    assert words in str(raised.value)


# Maps that lanes serve (maths="portable", a served method and landscape):
# each at every width this machine runs must be the bytes of the tool's map
# with --lanes off, where every pixel runs alone (the scalar path).
LANE_MAPS = [
    (dict(problem="rastrigin", x=("alpha", 1e-3, 0.3, "log"), y=("beta1", 0.5, 0.99), size=(13, 7), limit=300,
          maths="portable"),
     ["--problem", "rastrigin", "--x", "alpha:1e-3:0.3:log", "--y", "beta1:0.5:0.99", "--size", "13x7",
      "--limit", "300", "--maths", "portable"]),
    (dict(method="rprop", problem="beale", x=("alpha", 1e-3, 0.5, "log"), y=("x", -2, 2), size=(9, 5), limit=200,
          maths="portable"),
     ["--method", "rprop", "--problem", "beale", "--x", "alpha:1e-3:0.5:log", "--y", "x:-2:2", "--size", "9x5",
      "--limit", "200", "--maths", "portable"]),
]


@pytest.mark.parametrize("arguments,options", LANE_MAPS)
def test_lanes_give_the_scalar_runs_bytes_at_every_width(arguments, options):
    alone = tool_map(options + ["--lanes", "off"]).tobytes()
    ran = 0
    for lanes in ("auto", "off", 2, 4, 8):
        try:
            ours = adamopt.atlas(lanes=lanes, **arguments)
        except ValueError as refused:
            # A width beyond this machine's vector unit is refused, and says so.
            assert "runs at most" in str(refused) and lanes in (4, 8)
            continue
        ran += 1
        assert ours.tobytes() == alone, lanes
    assert ran >= 3  # auto, off and 2 run everywhere


@pytest.mark.parametrize("lanes", ["fast", "", 3, 16, 1, True, 2.0, None])
def test_a_lane_width_that_is_not_one_raises(lanes):
    with pytest.raises(ValueError, match="lanes takes \"auto\", \"off\", 2, 4 or 8"):
        adamopt.atlas(x=("alpha", 0.1, 1), y=("beta1", 0.5, 0.9), size=(2, 2), lanes=lanes)


def test_lanes_asked_for_runs_that_go_alone_warn_and_change_nothing():
    arguments = dict(x=("alpha", 0.1, 1), y=("beta1", 0.5, 0.9), size=(3, 2), limit=50)
    with pytest.warns(UserWarning, match="lanes=2: --maths system computes alone"):
        warned = adamopt.atlas(lanes=2, **arguments)
    assert warned.tobytes() == adamopt.atlas(lanes="off", **arguments).tobytes()


def test_a_wide_map_in_blocks_through_dask_gives_the_same_bytes():
    distributed = pytest.importorskip("distributed")
    arguments = dict(CASES[2][0], size=(40, 3))
    here = adamopt.atlas(**arguments)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        # Blocks of 16 x 1, 16 x 1 and 8 x 1 pixels: nine tasks, none a whole row.
        there = adamopt.atlas(client=client, tile=16, **arguments)
    assert there.tobytes() == here.tobytes()


# A map of some minutes: every run goes to its limit.
LONG = "import adamopt, sys; print('mapping', flush=True); " \
       "adamopt.atlas(x=('alpha', 1e-3, 0.3, 'log'), y=('beta1', 0.5, 0.99), size=(2048, 2048), tolerance=1e-300, " \
       "limit=100000, threads=2, progress=%s)"


def finished(child):
    try:
        return child.communicate(timeout=60)
    finally:
        child.kill()
        child.wait()


def test_ctrl_c_raises_keyboard_interrupt_while_mapping():
    child = subprocess.Popen([sys.executable, "-c", LONG % "False"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, env=dict(os.environ))
    assert child.stdout.readline() == "mapping\n"
    time.sleep(0.5)
    child.send_signal(signal.SIGINT)
    # Generous: a child that ignored the signal would map for hours.
    _, stderr = finished(child)
    assert child.returncode != 0 and "KeyboardInterrupt" in stderr.splitlines()[-1], stderr


def test_progress_is_shown_when_asked():
    child = subprocess.Popen([sys.executable, "-c", LONG % "True"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, env=dict(os.environ))
    assert child.stdout.readline() == "mapping\n"
    time.sleep(1.5)
    child.send_signal(signal.SIGINT)
    _, stderr = finished(child)
    # tqdm's bar, or the plain line where tqdm is not installed.
    assert "4194304" in stderr and ("pixel" in stderr), stderr


def test_open_atlas_gives_an_xarray_dataset_with_the_axes_as_coordinates():
    xarray = pytest.importorskip("xarray")
    arguments, options = CASES[1]
    with tempfile.TemporaryDirectory() as work:
        name = os.path.join(work, "map.npy")
        subprocess.run([ATLAS, *options, "--npy", name], check=True, capture_output=True)
        records = np.load(name)
        with open(name + ".json", encoding="utf-8") as f:
            made = json.load(f)
        opened = adamopt.open_atlas(name)
    assert isinstance(opened, xarray.Dataset)
    assert opened["outcome"].dims == ("weight-decay", "alpha")
    # The axes' values as the tool computed them, and the records under them.
    assert opened["alpha"].values.tolist() == records["px"][0].tolist()
    assert opened["weight-decay"].values.tolist() == records["py"][:, 0].tolist()
    for field in ("outcome", "iterations", "x0", "x1", "value", "trainable", "measure"):
        assert opened[field].values.tobytes() == np.ascontiguousarray(records[field]).tobytes(), field
    pixel = opened.sel(alpha=records["px"][2, 5], **{"weight-decay": records["py"][2, 5]})
    assert int(pixel["iterations"]) == records["iterations"][2, 5]
    assert opened.attrs["method"] == "adamw" and opened.attrs["landscape"] == "elliptic"
    assert opened.attrs["limit"] == 200 and json.loads(opened.attrs["provenance"]) == made
    assert opened["alpha"].attrs["scale"] == "log"
