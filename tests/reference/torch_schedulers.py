#!/usr/bin/env python3
"""explore's schedules checked against PyTorch 1.13's own schedulers, bit for bit.

For each --schedule form below, explore runs 300 iterations (its tolerance
too small to stop it) of gradient descent or momentum on the Rastrigin or
elliptic landscape, and torch.optim.SGD runs them beside it with torch's
scheduler built from the same form (the constructor this file maps each
form to, torch's arguments in torch's order, alpha standing for the lr
that CyclicLR takes as base_lr and OneCycleLR as max_lr; cycle_momentum
off), stepped after each optimizer.step() as a training loop steps it:
ReduceLROnPlateau on the objective at the new point, OneCycleLR only while
its cycle lasts (explore's step size stays as it is after it). Every
progress line, every point and every iteration's step size (the trace's
alpha column) must be torch's. With --maths portable, torch's scheduler
module sees a math module whose cos is the portable one (python/
portable_maths.py, the C++ one's twin), and its powers of gamma and power
are the portable pow, through a float whose ** is portable.pow.

    torch_schedulers.py EXPLORE [EMULATOR...]
"""
import math
import os
import subprocess
import sys
import tempfile
import types
import warnings

os.environ["ATEN_CPU_CAPABILITY"] = "default"

import torch  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
import portable_maths as portable  # noqa: E402
from torch_methods import Elliptic, Rastrigin, starts  # noqa: E402

LIMIT = 300
S = torch.optim.lr_scheduler
# SequentialLR steps a part with step(0) at its milestone, which warns.
warnings.filterwarnings("ignore", message="The epoch parameter")

# form, maths, method ("gd" or "momentum"), landscape, alpha.
CASES = [
    ("multistep:50,120,120,200,0.5", "system", "gd", Elliptic, 0.1),
    ("constant:0.25,40", "system", "momentum", Rastrigin, 0.001),
    ("polynomial:250,2", "system", "gd", Elliptic, 0.2),
    ("polynomial:100", "system", "gd", Rastrigin, 0.002),
    ("multiplicative:0.99", "system", "momentum", Elliptic, 0.05),
    ("restarts:20,2,0.0001", "system", "gd", Elliptic, 0.2),
    ("restarts:30", "system", "momentum", Rastrigin, 0.001),
    ("cyclic:0.3,40", "system", "gd", Elliptic, 0.01),
    ("cyclic:0.004,25,50,triangular2", "system", "gd", Rastrigin, 0.0001),
    ("cyclic:0.3,30,30,exp_range,0.995", "system", "momentum", Elliptic, 0.01),
    ("onecycle:300", "system", "gd", Elliptic, 0.4),
    ("onecycle:250,0.25,linear,10,100", "system", "momentum", Rastrigin, 0.002),
    # Gradient descent with alpha 0.5 on the elliptic landscape swings y from
    # side to side for ever, so that the value stops falling until a cut.
    ("plateau:0.5,5", "system", "gd", Elliptic, 0.5),
    ("plateau:0.5,3,0.01,abs,5,0.00001", "system", "momentum", Rastrigin, 0.002),
    ("plateau", "system", "gd", Elliptic, 0.5),
    ("plateau:0.5,2,0.05,rel,3,0.01", "system", "momentum", Elliptic, 0.5),
    ("sequential:[linear:0.1,1,20],20,[cosine:280]", "system", "gd", Elliptic, 0.3),
    ("sequential:[constant:0.1,10],10,[restarts:50,1,0.0001],160,[exponential:0.99]", "system", "momentum",
     Elliptic, 0.05),
    ("sequential:[multistep:5,0.5],10,[polynomial:100,0.5],150,[cyclic:0.01,20]", "system", "gd", Rastrigin,
     0.002),
    ("sequential:[step:7,0.5],30,[linear:0.5,1,40],90,[multiplicative:0.995]", "system", "gd", Elliptic, 0.2),
    ("sequential:[exponential:0.99],20,[constant:0.5,30],60,[multistep:80,100,0.5]", "system", "gd", Elliptic,
     0.2),
    ("sequential:[cosine:10],15,[cosine:40,0.001],100,[restarts:25,2,0.0005]", "system", "momentum", Elliptic, 0.05),
    ("chained:[constant:0.1,10],[exponential:0.99]", "system", "gd", Elliptic, 0.3),
    ("chained:[linear:0.5,1,30],[cosine:100],[sequential:[step:10,0.5],50,[multiplicative:1.01]]", "system",
     "momentum", Elliptic, 0.05),
    ("chained:[restarts:40,1,0.001],[cyclic:0.2,30]", "system", "gd", Elliptic, 0.05),
    # The portable maths: cos in the restarts, the one-cycle and the
    # cosine annealing, pow in the polynomial, the multistep and exp_range.
    ("restarts:20,2,0.0001", "portable", "gd", Rastrigin, 0.002),
    ("onecycle:300,0.3,cos", "portable", "momentum", Elliptic, 0.05),
    ("polynomial:250,1.5", "portable", "gd", Elliptic, 0.2),
    ("multistep:50,50,100,0.7", "portable", "gd", Elliptic, 0.1),
    ("cyclic:0.3,30,30,exp_range,0.995", "portable", "gd", Elliptic, 0.01),
    ("cyclic:0.3,10,10,triangular2", "portable", "gd", Elliptic, 0.01),
    ("sequential:[linear:0.1,1,20],20,[cosine:280,0.001]", "portable", "momentum", Rastrigin, 0.002),
]


class Portable(float):
    """A float whose powers are portable.pow's, as the portable maths takes them."""

    def __pow__(self, y):
        return portable.pow(float(self), float(y))

    def __rpow__(self, x):
        return portable.pow(float(x), float(self))


def split(text):
    """A form's arguments: split at the commas outside brackets."""
    parts, depth, word = [], 0, ""
    for c in text:
        depth += (c == "[") - (c == "]")
        if c == "," and depth == 0:
            parts.append(word)
            word = ""
        else:
            word += c
    return parts + [word] if text else parts


def number(text):
    """A number's text as a float, a word's as itself."""
    try:
        return float(text)
    except ValueError:
        return text


def scheduler(optimiser, form, alpha, real):
    """torch's scheduler for a form; real makes the powers' bases and exponents."""
    kind, _, rest = form.partition(":")
    a = split(rest)
    n = [number(v) for v in a]

    def at(i, default):
        return n[i] if i < len(n) else default

    if kind == "step":
        return S.StepLR(optimiser, step_size=int(n[0]), gamma=n[1])
    if kind == "exponential":
        return S.ExponentialLR(optimiser, gamma=n[0])
    if kind == "cosine":
        return S.CosineAnnealingLR(optimiser, T_max=int(n[0]), eta_min=at(1, 0.0))
    if kind == "linear":
        return S.LinearLR(optimiser, start_factor=n[0], end_factor=n[1], total_iters=int(n[2]))
    if kind == "multistep":
        return S.MultiStepLR(optimiser, milestones=[int(m) for m in n[:-1]], gamma=real(n[-1]))
    if kind == "constant":
        return S.ConstantLR(optimiser, factor=n[0], total_iters=int(n[1]))
    if kind == "polynomial":
        return S.PolynomialLR(optimiser, total_iters=int(n[0]), power=real(at(1, 1.0)))
    if kind == "multiplicative":
        return S.MultiplicativeLR(optimiser, lr_lambda=lambda epoch: n[0])
    if kind == "restarts":
        return S.CosineAnnealingWarmRestarts(optimiser, T_0=int(n[0]), T_mult=int(at(1, 1)), eta_min=at(2, 0.0))
    if kind == "cyclic":
        up = int(n[1])
        return S.CyclicLR(optimiser, base_lr=alpha, max_lr=n[0], step_size_up=up, step_size_down=int(at(2, up)),
                          mode=at(3, "triangular"), gamma=real(at(4, 1.0)), cycle_momentum=False)
    if kind == "onecycle":
        return S.OneCycleLR(optimiser, max_lr=alpha, total_steps=int(n[0]), pct_start=at(1, 0.3),
                            anneal_strategy=at(2, "cos"), div_factor=at(3, 25.0), final_div_factor=at(4, 1e4),
                            cycle_momentum=False)
    if kind == "plateau":
        return S.ReduceLROnPlateau(optimiser, mode="min", factor=at(0, 0.1), patience=int(at(1, 10)),
                                   threshold=at(2, 1e-4), threshold_mode=at(3, "rel"), cooldown=int(at(4, 0)),
                                   min_lr=at(5, 0.0), eps=at(6, 1e-8))
    if kind == "sequential":
        parts = [scheduler(optimiser, p[1:-1], alpha, real) for p in a[0::2]]
        return S.SequentialLR(optimiser, parts, milestones=[int(m) for m in a[1::2]])
    if kind == "chained":
        return S.ChainedScheduler([scheduler(optimiser, p[1:-1], alpha, real) for p in a])
    raise ValueError("no such form: " + form)


def peer_run(form, maths, method, problem, alpha, start):
    """PyTorch's run: progress lines, and each iteration's point and step size."""
    S.math = math
    real = float
    if maths == "portable":
        twin = types.ModuleType("math")
        twin.__dict__.update(math.__dict__)
        twin.cos = portable.cos
        S.math = twin
        real = Portable
    p = torch.tensor(start, dtype=torch.float64)
    optimiser = torch.optim.SGD([p], lr=alpha, foreach=False, **({"momentum": 0.9} if method == "momentum" else {}))
    schedule = scheduler(optimiser, form, alpha, real)
    cycle = int(split(form.partition(":")[2])[0]) if form.startswith("onecycle") else None
    lines, rows = [], []
    x = list(start)
    for iteration in range(1, LIMIT + 1):
        g = problem.g(*x)
        rate = optimiser.param_groups[0]["lr"]
        p.grad = torch.tensor(g, dtype=torch.float64)
        optimiser.step()
        x = p.tolist()
        value = problem.f(*x)
        if isinstance(schedule, S.ReduceLROnPlateau):
            schedule.step(value)
        elif cycle is None or schedule.last_epoch < cycle - 1:
            schedule.step()
        lines.append("%s. ITER=%4d VALUE=%20.10g\n" % (method.upper(), iteration, value))
        rows.append((x, rate))
        if math.isnan(value):
            break
    S.math = math
    return "".join(lines), rows


def explore(command, form, maths, method, problem, alpha, start, trace):
    options = ["--method", method, "--problem", problem.name, "--limit", str(LIMIT), "--tolerance", "1e-300",
               "--alpha", repr(alpha), "--schedule", form, "--maths", maths,
               "--start", "%s,%s" % (start[0].hex(), start[1].hex()), "--trace", trace]
    done = subprocess.run(command + options, capture_output=True, text=True, check=True)
    with open(trace, encoding="ascii") as f:
        rows = [line.split(" ") for line in f.read().splitlines()[1:]]
    return done.stdout, [([float(r[2]), float(r[3])], float(r[-1])) for r in rows]


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    torch.set_num_threads(1)
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.txt")
        for k, (form, maths, method, problem, alpha) in enumerate(CASES):
            start = starts(problem)[k % 3]
            lines, rows = peer_run(form, maths, method, problem, alpha, start)
            their_lines, their_rows = explore(argv[1:], form, maths, method, problem, alpha, start, trace)
            where = "%s --schedule %s --maths %s on %s" % (method, form, maths, problem.name)
            if len(rows) != LIMIT:
                sys.stderr.write("%s: PyTorch's run stopped after %d iterations\n" % (where, len(rows)))
                failures += 1
            elif their_lines != lines:
                sys.stderr.write("%s: the progress lines differ\n" % where)
                failures += 1
            elif their_rows != rows:
                i = next(i for i in range(len(rows)) if i >= len(their_rows) or their_rows[i] != rows[i])
                sys.stderr.write("%s, iteration %d:\n  explore %r\n  torch   %r\n"
                                 % (where, i + 1, their_rows[i] if i < len(their_rows) else None, rows[i]))
                failures += 1
    print("%d schedules compared with torch's over %d iterations, %d differ" % (len(CASES), LIMIT, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
