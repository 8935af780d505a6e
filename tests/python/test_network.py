"""NetworkProblem, the mean-field network: its data set and initial weights
against the transcribed generator (python/noise.py) bit for bit, its loss
and gradient against two computations independent of the module, a numpy
transcription of the network (tests/reference/network.py, matrix products
in numpy's own order) and torch's autograd in float64, each to a relative
1e-12 (the largest difference over the largest component), for a table of
shapes, activations, maths and points; explore --write-data's file checked
by the reference; run() from its initial weights giving explore's bits;
atlas() over a layer's start offset, and over the two layers' step sizes,
giving run()'s records; a step size per layer against torch.optim's
parameter groups; and the misuses.

    EXPLORE=build/tools/explore .venv/bin/python -m pytest tests/python
"""
import json
import os
import subprocess
import sys

import numpy as np
import pytest

if "torch" not in sys.modules:
    os.environ["ATEN_CPU_CAPABILITY"] = "default"

import adamopt  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "reference"))
try:
    import network as reference  # noqa: E402
finally:
    sys.path.remove(os.path.join(ROOT, "tests", "reference"))

# inputs, width, depth, points
SHAPES = [(16, 16, 1, 272), (5, 7, 2, 11), (3, 4, 0, 6), (4, 3, 3, 9), (2, 6, 1, 1)]
ACTIVATIONS = ["tanh", "relu", "identity"]


def points(network, w):
    """Where the gradient is compared: the initial weights, shifted ones,
    and weights four times as large (tanh units saturated)."""
    return [w, w + np.linspace(-0.5, 0.5, len(w)), 4.0 * w]


def torch_gradient(torch, w, x, t, width, depth, activation):
    shapes = reference.layer_shapes(x.shape[1], width, depth)
    flat = torch.tensor(w, dtype=torch.float64, requires_grad=True)
    first, layers = 0, []
    for rows, columns in shapes:
        layers.append(flat[first:first + rows * columns].reshape(rows, columns))
        first += rows * columns
    h = torch.tensor(x, dtype=torch.float64)
    phi = {"tanh": lambda z: torch.tanh(2.0 ** 0.5 * z), "relu": lambda z: torch.relu(2.0 ** 0.5 * z),
           "identity": lambda z: z}[activation]
    for layer in layers[:-1]:
        h = phi(h @ layer / rows_root(layer))
    y = (h @ layers[-1] / rows_root(layers[-1]))[:, 0]
    loss = torch.mean((y - torch.tensor(t, dtype=torch.float64)) ** 2)
    loss.backward()
    return loss.item(), flat.grad.numpy()


def rows_root(layer):
    return float(layer.shape[0]) ** 0.5


def relative(a, b):
    return float(np.max(np.abs(np.asarray(a) - np.asarray(b))) / max(np.max(np.abs(b)), 1e-300))


@pytest.mark.parametrize("shape", SHAPES)
@pytest.mark.parametrize("activation", ACTIVATIONS)
def test_data_and_gradient_match_the_transcriptions(shape, activation):
    inputs, width, depth, count = shape
    for maths in ("system", "portable"):
        net = adamopt.NetworkProblem(inputs=inputs, width=width, depth=depth, points=count, activation=activation,
                                     seed=5, maths=maths)
        x, t, w = reference.data(inputs, width, depth, count, 5)
        assert np.array_equal(net.getInputs(), x) and np.array_equal(net.getTargets(), t)
        assert np.array_equal(net.getInitialWeights(), w)
        for at in points(net, w):
            f, g = reference.loss_and_gradient(at, x, t, width, depth, activation, maths == "portable")
            mine = np.array(net.gradient(list(at)))
            assert abs(net.funmin(list(at)) - f) <= 1e-12 * abs(f), (maths, f)
            assert relative(mine, g) <= 1e-12, (maths, relative(mine, g))


@pytest.mark.skipif(os.environ.get("ATEN_CPU_CAPABILITY") != "default",
                    reason="torch was imported with its fused kernels")
@pytest.mark.parametrize("shape", SHAPES)
@pytest.mark.parametrize("activation", ACTIVATIONS)
def test_gradient_matches_torch_autograd(shape, activation):
    torch = pytest.importorskip("torch")
    inputs, width, depth, count = shape
    net = adamopt.NetworkProblem(inputs=inputs, width=width, depth=depth, points=count, activation=activation)
    x, t = net.getInputs(), net.getTargets()
    for at in points(net, net.getInitialWeights()):
        f, g = torch_gradient(torch, at, x, t, width, depth, activation)
        assert abs(net.funmin(list(at)) - f) <= 1e-12 * abs(f)
        assert relative(net.gradient(list(at)), g) <= 1e-12, relative(net.gradient(list(at)), g)


def test_data_of_ones_own():
    x = np.arange(12.0).reshape(4, 3) / 7.0
    t = np.array([0.5, -1.0, 2.0, 0.25])
    net = adamopt.NetworkProblem(inputs=3, width=5, x=x, targets=t, activation="relu")
    assert np.array_equal(net.getInputs(), x) and np.array_equal(net.getTargets(), t)
    w = net.getInitialWeights()
    f, g = reference.loss_and_gradient(w, x, t, 5, 1, "relu")
    assert abs(net.funmin(list(w)) - f) <= 1e-12 * abs(f) and relative(net.gradient(list(w)), g) <= 1e-12
    assert net.getGroups() == [("layer0", 0, 15), ("layer1", 15, 5)]


def explore():
    return os.environ.get("EXPLORE", os.path.join(ROOT, "build", "tools", "explore"))


def test_write_data_is_the_generators_and_run_is_explores(tmp_path):
    if not os.path.exists(explore()):
        pytest.skip("no explore: set EXPLORE")
    data = str(tmp_path / "net.json")
    spec = "width=8,points=20,activation=relu,seed=9"
    done = subprocess.run([explore(), "--network", spec, "--method", "momentum", "--alpha", "0.02", "--limit",
                           "30", "--offset", "layer1=-0.25", "--write-data", data], capture_output=True, text=True,
                          check=True)
    reference.check(data, {"layer1": -0.25})
    with open(data, encoding="utf-8") as f:
        written = json.load(f)
    assert (written["width"], written["points"], written["activation"], written["seed"]) == (8, 20, "relu", 9)
    net = adamopt.NetworkProblem(width=8, points=20, activation="relu", seed=9)
    start = net.getInitialWeights()
    start[128:] = start[128:] + -0.25  # layer0 is 16 x 8 = 128 weights, layer1 the 8 after them
    assert np.array_equal(np.array(written["start"]), start)
    run = adamopt.run("momentum", net, start=start, alpha=0.02, limit=30)
    report = dict(line.split(": ", 1) for line in done.stderr.splitlines() if ": " in line)
    assert run.value == float(report["final value"]) and run.iterations == 30
    assert [float(v) for v in report["final point"].split()] == list(run.point[:2])
    # Without start=, a NetworkProblem starts from its initial weights.
    plain = adamopt.run("gd", net, alpha=0.01, limit=3)
    assert np.array_equal(plain.start, net.getInitialWeights())


def test_atlas_over_a_layers_offset_is_runs_from_the_shifted_start():
    net = adamopt.NetworkProblem(inputs=3, width=4, points=6)
    m = adamopt.atlas("gd", net, x=("offset.layer0", -1.0, 1.0), y=("alpha", 0.05, 5.0, "log"), size=(4, 3),
                      limit=60, threads=2)
    w = net.getInitialWeights()
    for j in range(3):
        for i in range(4):
            r = m[j, i]
            start = w.copy()
            start[:12] = start[:12] + r["px"]
            run = adamopt.run("gd", net, start=start, alpha=float(r["py"]), limit=60)
            diverged = r["outcome"] == 2
            assert diverged or (run.value, run.iterations) == (r["value"], r["iterations"]), (i, j)


def test_a_generated_network_goes_to_dask_as_its_options():
    distributed = pytest.importorskip("distributed")
    net = adamopt.NetworkProblem(inputs=3, width=4, points=6, activation="tanh", maths="portable")
    arguments = dict(x=("offset.layer1", -1.0, 1.0), y=("alpha", 0.05, 5.0, "log"), size=(6, 4), limit=40,
                     maths="portable")
    here = adamopt.atlas("gd", net, **arguments)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        there = adamopt.atlas("gd", net, client=client, tile=6, **arguments)
        with pytest.raises(ValueError, match="generator's data with atlas"):
            adamopt.atlas("gd", net, client=client, **dict(arguments, maths="system"))
        own = adamopt.NetworkProblem(inputs=3, width=4, x=net.getInputs(), targets=net.getTargets(), maths="portable")
        with pytest.raises(ValueError, match="generator's data with atlas"):
            adamopt.atlas("gd", own, client=client, **arguments)
    assert there.tobytes() == here.tobytes()


# adamopt's method and torch.optim's with two parameter groups, one a layer.
GROUPED = [
    ("gd", {}, lambda torch, groups: torch.optim.SGD(groups, lr=1.0, foreach=False)),
    ("momentum", {"momentum": 0.9}, lambda torch, groups: torch.optim.SGD(groups, lr=1.0, momentum=0.9,
                                                                           foreach=False)),
    ("torch-adam", {}, lambda torch, groups: torch.optim.Adam(groups, lr=1.0, foreach=False)),
    ("adagrad", {}, lambda torch, groups: torch.optim.Adagrad(groups, lr=1.0, eps=0.01, foreach=False)),
]


@pytest.mark.skipif(os.environ.get("ATEN_CPU_CAPABILITY") != "default",
                    reason="torch was imported with its fused kernels")
@pytest.mark.parametrize("method, options, make", GROUPED)
def test_a_step_size_per_layer_is_torchs_parameter_groups(method, options, make):
    """Each layer's lr its own, as torch.optim's param groups give it, and
    the method's default lr (1.0 here, never used) for none: twenty
    iterations of both from the same start agree to a relative 1e-10 (the
    gradients differ in their last bits, numpy's and torch's sums)."""
    torch = pytest.importorskip("torch")
    net = adamopt.NetworkProblem(inputs=4, width=5, points=12, activation="tanh")
    lr = {"layer0": 0.05, "layer1": 0.003}
    x, t = torch.tensor(net.getInputs()), torch.tensor(net.getTargets())
    w = net.getInitialWeights()
    w0 = torch.tensor(w[:20].reshape(4, 5), requires_grad=True)
    w1 = torch.tensor(w[20:].reshape(5, 1), requires_grad=True)
    opt = make(torch, [{"params": [w0], "lr": lr["layer0"]}, {"params": [w1], "lr": lr["layer1"]}])
    for _ in range(20):
        opt.zero_grad()
        y = (torch.tanh(2.0 ** 0.5 * (x @ w0 / 2.0)) @ w1 / 5.0 ** 0.5)[:, 0]
        torch.mean((y - t) ** 2).backward()
        opt.step()
    theirs = np.concatenate([w0.detach().numpy().ravel(), w1.detach().numpy().ravel()])
    run = adamopt.run(method, net, alpha=lr, limit=20, tolerance=1e-300, **options)
    assert relative(run.point, theirs) <= 1e-10, relative(run.point, theirs)
    # A plain alpha= is every group's: here torch's single lr.
    plain = adamopt.run(method, net, alpha=lr["layer1"], limit=3, tolerance=1e-300, **options)
    same = adamopt.run(method, net, alpha={"layer0": lr["layer1"], "layer1": lr["layer1"]}, limit=3,
                       tolerance=1e-300, **options)
    assert np.array_equal(plain.point, same.point)


def test_atlas_over_both_layers_step_sizes_is_runs_with_them():
    net = adamopt.NetworkProblem(inputs=3, width=4, points=6)
    m = adamopt.atlas("gd", net, x=("alpha.layer0", 0.05, 50.0, "log"), y=("alpha.layer1", 0.05, 50.0, "log"),
                      size=(4, 4), limit=60, threads=2)
    assert len(set(m["outcome"].ravel())) > 1
    for j in range(4):
        for i in range(4):
            r = m[j, i]
            run = adamopt.run("gd", net, alpha={"layer0": float(r["px"]), "layer1": float(r["py"])}, limit=60)
            assert r["outcome"] == 2 or (run.value, run.iterations) == (r["value"], r["iterations"]), (i, j)


@pytest.mark.parametrize("call, error, words", [
    (lambda: adamopt.NetworkProblem(width=0), ValueError, "1 or more"),
    (lambda: adamopt.NetworkProblem(activation="sigmoid"), ValueError, "tanh, relu or identity"),
    (lambda: adamopt.NetworkProblem(inputs=2, x=np.zeros((3, 2))), ValueError, "x and targets go together"),
    (lambda: adamopt.NetworkProblem(inputs=2, x=np.zeros((3, 2)), targets=[1.0, 2.0]), ValueError, "points"),
    (lambda: adamopt.atlas("gd", adamopt.NetworkProblem(points=4), x=("offset.layer7", 0, 1), y=("alpha", 0.1, 1),
                           size=(2, 2)), ValueError, "layer0, layer1"),
    (lambda: adamopt.atlas("gd", adamopt.RosenbrockNProblem(3), x=("offset.layer0", 0, 1), y=("alpha", 0.1, 1),
                           size=(2, 2)), ValueError, "groups are none"),
    (lambda: adamopt.run("gd", adamopt.NetworkProblem(points=4), alpha={"layer0": -0.1}), ValueError, "above 0"),
    (lambda: adamopt.run("gd", adamopt.NetworkProblem(points=4), alpha={"layer9": 0.1}), ValueError, "layer9"),
    (lambda: adamopt.run("gd", adamopt.NetworkProblem(points=4), alpha={}), ValueError, "not {}"),
    (lambda: adamopt.run("gd", adamopt.NetworkProblem(points=4), alpha={"layer0": "fast"}), TypeError, "real"),
    (lambda: adamopt.run("lbfgs", adamopt.NetworkProblem(points=4), alpha={"layer0": 0.1}), ValueError,
     r"doesn't support per-parameter options \(parameter groups\)"),
    (lambda: adamopt.run("gd", adamopt.RosenbrockNProblem(3), alpha={"layer0": 0.1}), ValueError, "only a network"),
])
def test_misuse_is_refused(call, error, words):
    with pytest.raises(error, match=words):
        call()
