#!/usr/bin/env python3
"""The mean-field network's data, loss and gradient, transcribed with numpy.

Written from the network's definition (Sohl-Dickstein 2024, as
src/landscapes/networkproblem.h states it), not from its C++: the forward
pass as matrix products, h = phi(h @ W / sqrt(fan_in)), y = h @ W_D /
sqrt(fan_in), f = mean((y - t)**2), and the gradient by the chain rule as
matrix products too (numpy sums in its own order, so the C++ agrees to a
relative 1e-12, not bit for bit). The data set and the initial weights are
regenerated with the generator's transcription (python/noise.py): input k of
point p is normal(seed, 2**63, p * inputs + k), target p normal(seed,
2**63 + 1, p), weight i normal(seed, 2**63 + 2, i), bit for bit.

    network.py --check FILE [GROUP=V ...]
        FILE from explore --network ... --write-data FILE: its data and
        initial weights must be the generator's bit for bit, its start the
        initial weights plus the offsets given (explore's --offset GROUP=V)
    network.py --explore EXPLORE [EMULATOR...]
        runs explore --write-data for a table of networks and offsets, and
        checks each file so
"""
import json
import math
import os
import sys

import numpy as np

# The transcribed generator and maths beside the module's sources; the folder
# leaves the path again, so that "import adamopt" still finds the package.
_TWINS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python")
sys.path.insert(0, _TWINS)
try:
    import noise  # noqa: E402
    import portable_maths  # noqa: E402
finally:
    sys.path.remove(_TWINS)

STREAM = 2 ** 63
GAIN = math.sqrt(2.0)


def layer_shapes(inputs, width, depth):
    """(rows, columns) of each layer's matrix, input layer first."""
    widths = [inputs] + [width] * depth + [1]
    return [(widths[k], widths[k + 1]) for k in range(depth + 1)]


def generated(seed, stream, count):
    return np.array([noise.normal(seed, STREAM + stream, i) for i in range(count)], dtype=np.float64)


def data(inputs, width, depth, points, seed):
    """The points (points x inputs), the targets and the initial weights."""
    weights = sum(r * c for r, c in layer_shapes(inputs, width, depth))
    x = generated(seed, 0, points * inputs).reshape(points, inputs)
    return x, generated(seed, 1, points), generated(seed, 2, weights)


def activation(name, portable):
    """phi and its derivative, as functions of z (arrays)."""
    tanh = np.vectorize(portable_maths.tanh, otypes=[np.float64]) if portable else np.tanh
    if name == "tanh":
        return (lambda z: tanh(GAIN * z)), (lambda z: GAIN * (1.0 - tanh(GAIN * z) ** 2))
    if name == "relu":
        return (lambda z: np.maximum(GAIN * z, 0.0)), (lambda z: np.where(GAIN * z > 0.0, GAIN, 0.0))
    return (lambda z: z), (lambda z: np.ones_like(z))


def matrices(w, inputs, width, depth):
    out, first = [], 0
    for rows, columns in layer_shapes(inputs, width, depth):
        out.append(np.asarray(w[first:first + rows * columns], dtype=np.float64).reshape(rows, columns))
        first += rows * columns
    return out


def loss_and_gradient(w, x, t, width, depth, name="tanh", portable=False):
    """f and its gradient (a flat array, the layers' matrices row after row)."""
    phi, slope = activation(name, portable)
    W = matrices(w, x.shape[1], width, depth)
    hs, zs = [x], []
    for layer in W[:-1]:
        z = hs[-1] @ layer / math.sqrt(layer.shape[0])
        zs.append(z)
        hs.append(phi(z))
    y = (hs[-1] @ W[-1] / math.sqrt(W[-1].shape[0]))[:, 0]
    e = y - t
    f = np.mean(e * e)
    # dL/ds for the last layer's sum, then back through each hidden layer.
    back = (2.0 * e / len(t))[:, None] / math.sqrt(W[-1].shape[0])
    grads = [None] * len(W)
    for k in range(len(W) - 1, -1, -1):
        grads[k] = hs[k].T @ back
        if k > 0:
            back = (back @ W[k].T) * slope(zs[k - 1]) / math.sqrt(W[k - 1].shape[0])
    return f, np.concatenate([g.ravel() for g in grads])


def check(path, offsets):
    with open(path, encoding="utf-8") as f:
        d = json.load(f)
    assert d["format"] == "adamopt network data 1", d["format"]
    x, t, w = data(d["inputs"], d["width"], d["depth"], d["points"], d["seed"])
    assert np.array_equal(np.array(d["x"]), x), "the inputs are not the generator's"
    assert np.array_equal(np.array(d["targets"]), t), "the targets are not the generator's"
    first = 0
    start = w.copy()
    for layer, (rows, columns) in zip(d["layers"], layer_shapes(d["inputs"], d["width"], d["depth"])):
        assert (layer["rows"], layer["columns"], layer["first"]) == (rows, columns, first), layer["name"]
        assert np.array_equal(np.array(layer["initial"]).ravel(), w[first:first + rows * columns]), layer["name"]
        if layer["name"] in offsets:
            start[first:first + rows * columns] += offsets[layer["name"]]
        first += rows * columns
    assert d["weights"] == first == len(d["start"])
    assert np.array_equal(np.array(d["start"]), start), "the start is not the initial weights plus the offsets"
    print("%s: %d points of %d inputs, %d weights, the generator's bit for bit" % (path, d["points"], d["inputs"],
                                                                                   first))


# --network's SHAPE and the offsets given to explore.
WRITTEN = [
    ("paper", {}),
    ("inputs=3,width=5,depth=2,points=7,activation=relu,seed=11", {"layer0": 0.5, "layer2": -0.125}),
    ("identity", {"layer1": 2.0}),
    ("inputs=2,depth=0,points=3,seed=18446744073709551615", {"layer0": -1.0}),
]


def check_explore(command):
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        for shape, offsets in WRITTEN:
            path = os.path.join(work, "data.json")
            shifts = ["--offset", ",".join("%s=%s" % (k, v.hex()) for k, v in offsets.items())] if offsets else []
            subprocess.run(command + ["--network", shape, "--method", "gd", "--limit", "1", "--quiet", "--write-data",
                                      path] + shifts, check=True, capture_output=True)
            check(path, offsets)


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "--explore":
        check_explore(sys.argv[3:] + [sys.argv[2]])
    elif len(sys.argv) >= 3 and sys.argv[1] == "--check":
        check(sys.argv[2], {k: float.fromhex(v) if "x" in v else float(v)
                            for k, v in (a.split("=") for a in sys.argv[3:])})
    else:
        sys.exit(__doc__)
