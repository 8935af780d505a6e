"""A step size per coordinate group in the methods whose state hangs on
the step size, against torch's parameter groups, bit for bit: ASGD against
torch.optim.ASGD itself (each parameter's eta from its group's lr, its mu),
Schedule-Free AdamW and SGD against the transcription of the reference's
param-group loop in tests/reference/torch_newmethods.py (each group's k,
lr_max and weight_sum its own), and L-BFGS's refusal in torch's words.

Both sides step a NetworkProblem's two layers, one group each, from its
initial weights; the peer's gradient is the problem's own at the peer's
point (net.gradient), so that the two take the same gradient wherever they
pass through the same point, and every difference is the optimiser's. The
expected points are the peer's: torch's operations in float64 (eta and mu
in float32, torch's default type, as torch keeps them), each rounded on its
own with ATEN_CPU_CAPABILITY=default set before torch is imported.

    EXPLORE=build/tools/explore .venv/bin/python -m pytest tests/python
"""
import os
import sys

import numpy as np
import pytest

if "torch" not in sys.modules:
    os.environ["ATEN_CPU_CAPABILITY"] = "default"
torch = pytest.importorskip("torch")

import adamopt  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The references put their own folders on the path (torch_newmethods's the
# source tree's python/, for noise.py): the path is put back as it was, so
# that the installed adamopt stays the one imported, here and in workers.
saved_path = list(sys.path)
sys.path.insert(0, os.path.join(ROOT, "tests", "reference"))
try:
    from torch_methods import scheduler  # noqa: E402
    from torch_newmethods import ScheduleFreeGroups  # noqa: E402
finally:
    sys.path[:] = saved_path

pytestmark = pytest.mark.skipif(os.environ.get("ATEN_CPU_CAPABILITY") != "default",
                                reason="torch was imported with its fused kernels")

LR = {"layer0": 0.05, "layer1": 0.003}
ITERATIONS = 40


def network():
    return adamopt.NetworkProblem(inputs=4, width=5, points=12, activation="tanh")


def layers(net):
    """Each group's first coordinate and count, in the problem's order."""
    return [(first, count) for _, first, count in net.getGroups()]


def ours(method, net, limit, options):
    run = adamopt.run(method, net, start=net.getInitialWeights(), alpha=dict(LR), limit=limit, tolerance=1e-300,
                      **options)
    assert run.iterations == limit
    return np.asarray(run.point).tobytes()


# explore's options as run() takes them, torch.optim.ASGD's keywords, and
# the schedule (explore's form, torch's scheduler for it) or none.
ASGD_CASES = [
    ({}, {}, None),
    # Averaging from iteration 6 on (mu below 1), a larger decay term and
    # an L2 decay.
    ({"lambd": 0.05, "t0": 5.0, "power": 0.5, "weight_decay": 0.01},
     {"lambd": 0.05, "t0": 5.0, "alpha": 0.5, "weight_decay": 0.01}, None),
    # Each group's lr scheduled from its own: its next eta from that lr.
    ({"lambd": 0.02}, {"lambd": 0.02}, "step:7,0.5"),
    ({}, {}, "cosine:15"),
]


@pytest.mark.parametrize("options, keywords, form", ASGD_CASES)
def test_asgd_per_group_is_torchs_param_groups(options, keywords, form):
    net = network()
    w = net.getInitialWeights()
    params = [torch.tensor(w[first:first + count].copy()) for first, count in layers(net)]
    opt = torch.optim.ASGD([{"params": [params[0]], "lr": LR["layer0"]}, {"params": [params[1]], "lr": LR["layer1"]}],
                           foreach=False, **keywords)
    schedule = scheduler(opt, form) if form else None
    if form:
        options = dict(options, schedule=form)
    for k in range(1, ITERATIONS + 1):
        g = np.asarray(net.gradient(list(np.concatenate([p.numpy() for p in params]))))
        for p, (first, count) in zip(params, layers(net)):
            p.grad = torch.tensor(g[first:first + count].copy())
        opt.step()
        if schedule:
            schedule.step()
        if k in (1, 2, 3, 7, 8, ITERATIONS):
            theirs = np.concatenate([p.numpy() for p in params]).tobytes()
            assert ours("asgd", net, k, options) == theirs, k


# The method, run()'s options, the transcription's (explore's) options, and
# the schedule or none.
SCHEDULE_FREE_CASES = [
    ("adamw-schedulefree", {}, [], None),
    ("adamw-schedulefree", {"warmup_steps": 7, "weight_decay": 0.1, "r": 0.5},
     ["--warmup-steps", "7", "--weight-decay", "0.1", "--r", "0.5"], None),
    ("adamw-schedulefree", {"weight_decay": 0.5, "decay_at_z": True}, ["--weight-decay", "0.5", "--decay-at-z"],
     "cosine:15"),
    ("sgd-schedulefree", {}, [], None),
    ("sgd-schedulefree", {"warmup_steps": 5, "weight_decay": 0.1, "momentum": 0.5},
     ["--warmup-steps", "5", "--weight-decay", "0.1", "--momentum", "0.5"], "step:7,0.5"),
]


@pytest.mark.parametrize("method, options, flags, form", SCHEDULE_FREE_CASES)
def test_schedule_free_per_group_is_the_references_param_groups(method, options, flags, form):
    net = network()
    peer = ScheduleFreeGroups(net.getInitialWeights(), flags, method == "adamw-schedulefree",
                              layers(net))
    # Each group's lr, as torch's scheduler steps a param group's.
    rated = torch.optim.SGD([{"params": [torch.zeros(1, dtype=torch.float64)], "lr": LR[name]}
                             for name in ("layer0", "layer1")], lr=1.0)
    schedule = scheduler(rated, form) if form else None
    if form:
        options = dict(options, schedule=form)
    for k in range(1, ITERATIONS + 1):
        g = torch.tensor(np.asarray(net.gradient(list(peer.gradient_point()))))
        peer.step(g, [group["lr"] for group in rated.param_groups])
        if schedule:
            rated.step()
            schedule.step()
        if k in (1, 2, 3, 7, 8, ITERATIONS):
            theirs = np.asarray(peer.point()).tobytes()
            assert ours(method, net, k, options) == theirs, k


def test_lbfgs_refuses_groups_as_torch_does():
    net = network()
    with pytest.raises(ValueError, match=r"doesn't support per-parameter options \(parameter groups\)"):
        torch.optim.LBFGS([{"params": [torch.zeros(2)]}, {"params": [torch.zeros(2)], "lr": 0.1}])
    with pytest.raises(ValueError, match=r"doesn't support per-parameter options \(parameter groups\)"):
        adamopt.run("lbfgs", net, alpha=dict(LR), limit=2)
