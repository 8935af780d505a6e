#!/usr/bin/env python3
"""How exactly each method of adamopt.run() is its torch.optim counterpart:
for each, 20 random starts in the Rastrigin landscape's box, 3,000
iterations each in float64 (the tolerance never met), PyTorch stepping with
the gradient computed here by the C++ problem's formula (the same operands,
grouping and libm), and the count of starts whose every iteration's point
is adamopt's bit for bit (a run that reaches a point where the gradient
vanishes stops there, and its iterations up to then are compared). NAdam and ASGD are run twice: at torch's default
dtype (float32), whose single-precision state adamopt keeps, and with
torch.set_default_dtype(torch.float64). The figures in docs/python.md's
table come from this script. Reports; never fails.

    ATEN_CPU_CAPABILITY=default is set here before torch is imported, so that
    PyTorch 1.13's CPU kernels round each operation on its own.

    .venv/bin/python bench/python_torch_exactness.py
"""
import math
import os

os.environ["ATEN_CPU_CAPABILITY"] = "default"

import numpy as np  # noqa: E402
import torch  # noqa: E402

import adamopt  # noqa: E402

STARTS = 20
ITERATIONS = 3000


def gradient(a, b):
    """RastriginProblem's gradient, as the C++ problem groups it."""
    return [(a + a) + math.sin(18.0 * a) * 18.0, (b + b) + math.sin(18.0 * b) * 18.0]


def defaults(method):
    row = next(m for m in adamopt.methods() if m["name"] == method)
    return {p["name"]: p["default"] for p in row["parameters"]}


def torch_optimiser(method, p, s):
    """torch.optim's optimiser for adamopt's method with settings s."""
    o = torch.optim
    lr = s["alpha"]
    return {
        "gd": lambda: o.SGD([p], lr, weight_decay=s["weight_decay"], foreach=False),
        "momentum": lambda: o.SGD([p], lr, momentum=s["momentum"], dampening=s["dampening"],
                                  nesterov=bool(s["nesterov"]), weight_decay=s["weight_decay"], foreach=False),
        "rmsprop": lambda: o.RMSprop([p], lr, alpha=s["decay"], eps=s["epsilon"], centered=bool(s["centered"]),
                                     momentum=s["momentum"], weight_decay=s["weight_decay"], foreach=False),
        "adagrad": lambda: o.Adagrad([p], lr, eps=s["epsilon"], lr_decay=s["lr_decay"],
                                     initial_accumulator_value=s["initial_accumulator"],
                                     weight_decay=s["weight_decay"], foreach=False),
        "adam": lambda: o.Adam([p], lr, betas=(s["beta1"], s["beta2"]), eps=s["epsilon"], amsgrad=bool(s["amsgrad"]),
                               weight_decay=s["weight_decay"], foreach=False),
        "torch-adam": lambda: o.Adam([p], lr, betas=(s["beta1"], s["beta2"]), eps=s["epsilon"],
                                     amsgrad=bool(s["amsgrad"]), weight_decay=s["weight_decay"], foreach=False),
        "adamw": lambda: o.AdamW([p], lr, betas=(s["beta1"], s["beta2"]), eps=s["epsilon"],
                                 weight_decay=s["weight_decay"], amsgrad=bool(s["amsgrad"]), foreach=False),
        "adamax": lambda: o.Adamax([p], lr, betas=(s["beta1"], s["beta2"]), eps=s["epsilon"],
                                   weight_decay=s["weight_decay"], foreach=False),
        "radam": lambda: o.RAdam([p], lr, betas=(s["beta1"], s["beta2"]), eps=s["epsilon"],
                                 weight_decay=s["weight_decay"], foreach=False),
        "nadam": lambda: o.NAdam([p], lr, betas=(s["beta1"], s["beta2"]), eps=s["epsilon"],
                                 weight_decay=s["weight_decay"], momentum_decay=s["momentum_decay"], foreach=False),
        "adadelta": lambda: o.Adadelta([p], lr, rho=s["decay"], eps=s["epsilon"], weight_decay=s["weight_decay"],
                                       foreach=False),
        "rprop": lambda: o.Rprop([p], lr, etas=(s["eta_minus"], s["eta_plus"]),
                                 step_sizes=(s["step_min"], s["step_max"]), foreach=False),
        "asgd": lambda: o.ASGD([p], lr, lambd=s["lambd"], alpha=s["power"], t0=s["t0"],
                               weight_decay=s["weight_decay"], foreach=False),
    }[method]()


def torch_path(method, settings, start):
    p = torch.tensor(start, dtype=torch.float64, requires_grad=True)
    optimiser = torch_optimiser(method, p, settings)
    path = []
    for _ in range(ITERATIONS):
        a, b = p.detach().tolist()
        p.grad = torch.tensor(gradient(a, b), dtype=torch.float64)
        optimiser.step()
        path.append(p.detach().tolist())
    return np.array(path)


def equal_starts(method, options, starts, peer=None):
    """How many starts run as torch.optim's peer (by default the method's
    own counterpart) runs them."""
    settings = dict(defaults(method), **options)
    same = 0
    for start in starts:
        run = adamopt.run(method, start=start, tolerance=1e-300, limit=ITERATIONS, record="trace", **options)
        ours = np.stack([run.trace["x0"], run.trace["x1"]], axis=1)
        # A run that reaches a point where the gradient vanishes stops there
        # (its RMS below the tolerance): the iterations it took are compared.
        same += ours.tobytes() == torch_path(peer or method, settings, start)[:len(ours)].tobytes()
    return same


CASES = [("gd", {}), ("momentum", {}), ("momentum", dict(nesterov=True)), ("rmsprop", {}),
         ("rmsprop", dict(centered=True, momentum=0.5)), ("adagrad", {}), ("adam", {}),
         ("adam", dict(amsgrad=True, weight_decay=0.1)), ("adamw", dict(weight_decay=0.0)), ("adamw", {}),
         ("adamw", dict(weight_decay=0.0), "adam"),
         ("adamw", dict(amsgrad=True)), ("torch-adam", {}), ("torch-adam", dict(amsgrad=True, weight_decay=0.1)), ("adamax", {}), ("radam", {}), ("nadam", {}), ("adadelta", {}),
         ("rprop", {}), ("asgd", {})]

starts = [tuple(float(v) for v in row) for row in np.random.default_rng(1).uniform(-1.0, 1.0, (STARTS, 2))]
print("torch %s, float64 parameters, %d iterations from each of %d starts" % (torch.__version__, ITERATIONS, STARTS))
for method, options, *peer in CASES:
    print("%-10s %-40s %2d of %d starts equal torch.optim.%s bit for bit"
          % (method, options or "defaults", equal_starts(method, options, starts, *peer), STARTS,
             {"gd": "SGD", "momentum": "SGD", "rmsprop": "RMSprop", "adagrad": "Adagrad", "adamw": "AdamW",
              "radam": "RAdam", "nadam": "NAdam", "asgd": "ASGD", "torch-adam": "Adam"}.get((peer or [method])[0],
                                                                          (peer or [method])[0].capitalize())))
torch.set_default_dtype(torch.float64)
for method in ("nadam", "asgd"):
    print("%-10s %-40s %2d of %d starts equal torch.optim bit for bit"
          % (method, "torch.set_default_dtype(torch.float64)", equal_starts(method, {}, starts), STARTS))
