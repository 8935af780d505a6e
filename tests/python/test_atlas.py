"""adamopt.atlas() against the atlas tool, whose .npy file it promises.

Each map of the table is made by the tool (ATLAS, default the atlas beside
EXPLORE) and by atlas() with the same arguments as Python writes them: the
array's bytes and dtype must be the file's, read by numpy. The same map on
one and two threads, and through a dask.distributed LocalCluster of two
worker processes in tiles of a few rows, must be the same bytes. Misuse
raises: TypeError for a keyword no method takes, ValueError with the tool's
words for a map it refuses.
"""
import os
import subprocess
import tempfile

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
])
def test_misuse_raises_with_the_tools_words(arguments, error, words):
    with pytest.raises(error, match=None) as raised:
        adamopt.atlas(**arguments)
    assert words in str(raised.value)
