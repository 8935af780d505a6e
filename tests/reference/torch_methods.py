#!/usr/bin/env python3
"""explore's traces checked against PyTorch's optimisers, bit for bit.

For gradient descent (torch.optim.SGD), momentum (SGD with momentum 0.9),
Nesterov momentum (SGD with nesterov=True), RMSProp (torch.optim.RMSprop)
AdaGrad (torch.optim.Adagrad), AdamW (torch.optim.AdamW: its defaults,
AMSGrad, a larger decay) and torch-adam (torch.optim.Adam: its defaults, its
L2 weight_decay with and without AMSGrad), and three runs with noisy gradients (the noise
from python/noise.py), in float64 with explore's defaults, on
the Rastrigin and elliptic landscapes, from the program's start (the first
two rand() draws after srand(100), scaled to the box; glibc's generator
transcribed in glibc_rand.py) and from the next ten points drawn: PyTorch
steps with the gradient computed here in Python by the same formula as the
C++ problem (same operands and grouping, each operation rounded on its own),
and every iteration's point, value, gradient and optimiser state (momentum
buffer, square average, sum, AdamW's moments) must equal the columns of
`explore --trace`, and every progress line explore's; the step column must
be what took the point before (scaled by AdamW's decay factor) to the
point after. Adam's columns are checked the same way
against a plain transcription of its update here (PyTorch's Adam groups the
update differently; torch_adam.py compares it with the program's run).

PyTorch 1.13's default CPU kernels (AVX2) fuse the multiply and add of
add(..., alpha=) and addcmul into one rounding; ATEN_CPU_CAPABILITY=default,
set before torch is imported, makes them round each operation on its own.
After the checks, one run per method with the default kernels (a child
process without that setting, torch_default_kernels.py) reports, never
asserts, the first iteration where its point differs, and the first where
its progress line does.

    torch_methods.py [--shard K/N] EXPLORE [EMULATOR...]

With --shard K/N it compares the K-th of every N runs (1 <= K <= N), so
that N processes share the runs, and only the first shard reports the
default kernels.
"""
import math
import os
import subprocess
import sys
import tempfile

# torch_default_kernels.py's child imports this file with --default-kernels
# among its arguments: PyTorch's default kernels there.
if "--default-kernels" not in sys.argv:
    os.environ["ATEN_CPU_CAPABILITY"] = "default"

import torch  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
from glibc_rand import GlibcRand  # noqa: E402
import noise  # noqa: E402

LIMIT = 300
STARTS = 11


class Rastrigin:
    name = "rastrigin"
    left, right = (-1.0, -1.0), (1.0, 1.0)
    alpha = None  # explore's default, 0.0001

    @staticmethod
    def f(a, b):
        return ((a * a + b * b) - math.cos(18.0 * a)) - math.cos(18.0 * b)

    @staticmethod
    def g(a, b):
        return [(a + a) + math.sin(18.0 * a) * 18.0, (b + b) + math.sin(18.0 * b) * 18.0]


class Elliptic:
    name = "elliptic"
    left, right = (-5.0, -5.0), (5.0, 5.0)
    alpha = 0.01

    @staticmethod
    def f(a, b):
        return (0.1 * (a * a)) + (2.0 * (b * b))

    @staticmethod
    def g(a, b):
        return [0.2 * a, 4.0 * b]


# name, explore's options, its progress line's name, and a function giving,
# for a parameter tensor and the step size (None: the method's default),
# the optimiser, the keys of its state that explore's state columns hold
# (None: a column of zeros; a function: computed from the state, called
# once per iteration in order) and the point the step starts from, as a
# function of the point before, the step size, the gradient and the state
# after (AdamW's and ASGD's decay scale it, NAdam's first move moves it);
# None for the transcribed Adam.
def unscaled(x, rate, g, state):
    return x


def sgd(**options):
    return lambda p, lr: (torch.optim.SGD([p], lr=0.0001 if lr is None else lr, foreach=False, **options),
                          ["momentum_buffer"] if "momentum" in options else [], unscaled)


def adamw(weight_decay=0.01, **options):
    def make(p, lr):
        lr = 0.001 if lr is None else lr
        keys = ["exp_avg", "exp_avg_sq", "max_exp_avg_sq" if options.get("amsgrad") else None]
        return (torch.optim.AdamW([p], lr=lr, weight_decay=weight_decay, foreach=False, **options), keys,
                lambda x, rate, g, state: [v * (1 - rate * weight_decay) for v in x])
    return make


def torch_adam(weight_decay=0.0, **options):
    """torch.optim.Adam itself, its L2 weight_decay added to the gradient: the
    point the step starts from is the point before."""
    def make(p, lr):
        keys = ["exp_avg", "exp_avg_sq", "max_exp_avg_sq" if options.get("amsgrad") else None]
        return (torch.optim.Adam([p], lr=0.001 if lr is None else lr, weight_decay=weight_decay, foreach=False,
                                 **options), keys, unscaled)
    return make


def rmsprop(**options):
    return lambda p, lr: (torch.optim.RMSprop([p], lr=0.0001 if lr is None else lr, alpha=0.99, eps=0.01, foreach=False,
                                              **options), ["square_avg"], unscaled)


def adamax(p, lr, weight_decay):
    return (torch.optim.Adamax([p], lr=0.002 if lr is None else lr, weight_decay=weight_decay, foreach=False),
            ["exp_avg", "exp_inf"], unscaled)


def radam(p, lr, weight_decay):
    """RAdam's m and v are torch's state; m-hat and the rectification, which
    torch computes but keeps nowhere, are transcribed from its step."""
    b1, b2 = 0.9, 0.999

    def corrected(state):
        return [m / (1 - b1 ** state["step"].item()) for m in state["exp_avg"].tolist()[:2]]

    def rectification(state):
        t = state["step"].item()
        rho_inf = 2 / (1 - b2) - 1
        rho_t = rho_inf - 2 * t * (b2 ** t) / (1 - b2 ** t)
        r = math.sqrt((rho_t - 4) * (rho_t - 2) * rho_inf / ((rho_inf - 4) * (rho_inf - 2) * rho_t)) if rho_t > 5. else 0.0
        return [r, r]
    return (torch.optim.RAdam([p], lr=0.001 if lr is None else lr, weight_decay=weight_decay, foreach=False),
            ["exp_avg", "exp_avg_sq", corrected, rectification], unscaled)


def repeated(key):
    """A state entry that torch keeps as one number (a 0-dim tensor), as
    explore's column repeats it in both coordinates."""
    return lambda state: [state[key].item()] * 2


def nadam(weight_decay=0.0, momentum_decay=0.004):
    """NAdam's m, v and the product of the mu are torch's state; the point
    after its first move (along the gradient) is transcribed from its step."""
    b1, b2, eps = 0.9, 0.999, 1e-8

    def make(p, lr):
        lr = 0.002 if lr is None else lr

        def first_move(x, rate, g, state):
            t = state["step"].item()
            mu = b1 * (1. - 0.5 * (0.96 ** (t * momentum_decay)))
            product = state["mu_product"].item()
            v = state["exp_avg_sq"].tolist()[:2]
            out = []
            for i in range(2):
                gi = g[i] + weight_decay * x[i] if weight_decay != 0 else g[i]
                denom = math.sqrt(v[i] / (1 - b2 ** t)) + eps
                out.append(x[i] + (-rate * (1. - mu) / (1. - product)) * gi / denom)
            return out
        return (torch.optim.NAdam([p], lr=lr, weight_decay=weight_decay, momentum_decay=momentum_decay,
                                  foreach=False), ["exp_avg", "exp_avg_sq", repeated("mu_product")], first_move)
    return make


def adadelta(rho=0.9, weight_decay=0.0):
    return lambda p, lr: (torch.optim.Adadelta([p], lr=1.0 if lr is None else lr, rho=rho, weight_decay=weight_decay,
                                               foreach=False), ["square_avg", "acc_delta"], unscaled)


def rprop(etas=(0.5, 1.2), step_sizes=(1e-6, 50)):
    return lambda p, lr: (torch.optim.Rprop([p], lr=0.01 if lr is None else lr, etas=etas, step_sizes=step_sizes,
                                            foreach=False), ["step_size", "prev"], unscaled)


def asgd(lambd=1e-4, alpha=0.75, t0=1e6, weight_decay=0.0):
    """ASGD's state after a step holds the eta and mu of the next one; the
    columns hold those the step used: float32 lr and 1 at the first
    iteration (torch's initial state), then what the step before left."""
    def make(p, lr):
        lr = 0.01 if lr is None else lr
        optimiser = torch.optim.ASGD([p], lr=lr, lambd=lambd, alpha=alpha, t0=t0, weight_decay=weight_decay,
                                     foreach=False)
        used = {}

        def eta(state):
            if "next" not in used:
                used["eta"], used["mu"] = torch.tensor(optimiser.param_groups[0]["lr"]).item(), 1.0
            else:
                used["eta"], used["mu"] = used["next"]
            used["next"] = (state["eta"].item(), state["mu"].item())
            return [used["eta"]] * 2
        return (optimiser, [eta, lambda state: [used["mu"]] * 2, "ax"],
                lambda x, rate, g, state: [v * (1 - lambd * used["eta"]) for v in x])
    return make


METHODS = [
    ("gd", ["--method", "gd"], "GD", sgd()),
    ("momentum", ["--method", "momentum"], "MOMENTUM", sgd(momentum=0.9)),
    ("nesterov", ["--method", "momentum", "--nesterov"], "MOMENTUM", sgd(momentum=0.9, nesterov=True)),
    ("rmsprop", ["--method", "rmsprop"], "RMSPROP",
     lambda p, lr: (torch.optim.RMSprop([p], lr=0.0001 if lr is None else lr, alpha=0.99, eps=0.01, foreach=False),
                    ["square_avg"], unscaled)),
    ("adagrad", ["--method", "adagrad"], "ADAGRAD",
     lambda p, lr: (torch.optim.Adagrad([p], lr=0.0001 if lr is None else lr, eps=0.01, foreach=False), ["sum"],
                    unscaled)),
    ("adam", ["--method", "adam"], "ADAM", None),
    # The five methods' options: PyTorch's for SGD, RMSprop and Adagrad; Adam's
    # against its transcription, as above.
    ("gd decay", ["--method", "gd", "--weight-decay", "0.1"], "GD", sgd(weight_decay=0.1)),
    ("momentum dampening decay", ["--method", "momentum", "--dampening", "0.5", "--weight-decay", "0.1"], "MOMENTUM",
     sgd(momentum=0.9, dampening=0.5, weight_decay=0.1)),
    ("nesterov decay", ["--method", "momentum", "--nesterov", "--weight-decay", "0.1"], "MOMENTUM",
     sgd(momentum=0.9, nesterov=True, weight_decay=0.1)),
    ("rmsprop centered", ["--method", "rmsprop", "--centered"], "RMSPROP", rmsprop(centered=True)),
    ("rmsprop momentum decay", ["--method", "rmsprop", "--momentum", "0.5", "--weight-decay", "0.1"], "RMSPROP",
     rmsprop(momentum=0.5, weight_decay=0.1)),
    ("rmsprop centered momentum", ["--method", "rmsprop", "--centered", "--momentum", "0.5"], "RMSPROP",
     rmsprop(centered=True, momentum=0.5)),
    ("adagrad options", ["--method", "adagrad", "--lr-decay", "0.01", "--initial-accumulator", "0.5",
                         "--weight-decay", "0.1"], "ADAGRAD",
     lambda p, lr: (torch.optim.Adagrad([p], lr=0.0001 if lr is None else lr, eps=0.01, lr_decay=0.01,
                                        initial_accumulator_value=0.5, weight_decay=0.1, foreach=False), ["sum"],
                    unscaled)),
    ("adam amsgrad", ["--method", "adam", "--amsgrad"], "ADAM", None),
    ("adam decay", ["--method", "adam", "--weight-decay", "0.1"], "ADAM", None),
    ("adamw", ["--method", "adamw"], "ADAMW", adamw()),
    ("adamw amsgrad", ["--method", "adamw", "--amsgrad"], "ADAMW", adamw(amsgrad=True)),
    ("adamw decay 0.5", ["--method", "adamw", "--weight-decay", "0.5"], "ADAMW", adamw(weight_decay=0.5)),
    ("torch-adam", ["--method", "torch-adam"], "TORCH-ADAM", torch_adam()),
    ("torch-adam decay 0.1 amsgrad", ["--method", "torch-adam", "--weight-decay", "0.1", "--amsgrad"], "TORCH-ADAM",
     torch_adam(weight_decay=0.1, amsgrad=True)),
    ("torch-adam decay 0.5", ["--method", "torch-adam", "--weight-decay", "0.5"], "TORCH-ADAM",
     torch_adam(weight_decay=0.5)),
    # Noisy gradients: the step's gradient is the true one plus sigma times
    # python/noise.py's normal numbers, here as in the page's script.
    ("gd noise", ["--method", "gd", "--noise", "2", "--seed", "7"], "GD", sgd()),
    ("adam noise", ["--method", "adam", "--noise", "0.5", "--seed", "18446744073709551615"], "ADAM", None),
    ("adamw noise", ["--method", "adamw", "--noise", "0.5"], "ADAMW", adamw()),
    ("adamax", ["--method", "adamax"], "ADAMAX", lambda p, lr: adamax(p, lr, 0.0)),
    ("adamax decay 0.1", ["--method", "adamax", "--weight-decay", "0.1"], "ADAMAX", lambda p, lr: adamax(p, lr, 0.1)),
    ("radam", ["--method", "radam"], "RADAM", lambda p, lr: radam(p, lr, 0.0)),
    ("radam decay 0.1", ["--method", "radam", "--weight-decay", "0.1"], "RADAM", lambda p, lr: radam(p, lr, 0.1)),
    ("nadam", ["--method", "nadam"], "NADAM", nadam()),
    ("nadam decays", ["--method", "nadam", "--weight-decay", "0.1", "--momentum-decay", "0.01"], "NADAM",
     nadam(weight_decay=0.1, momentum_decay=0.01)),
    ("adadelta", ["--method", "adadelta"], "ADADELTA", adadelta()),
    ("adadelta rho decay", ["--method", "adadelta", "--decay", "0.5", "--weight-decay", "0.1"], "ADADELTA",
     adadelta(rho=0.5, weight_decay=0.1)),
    ("rprop", ["--method", "rprop"], "RPROP", rprop()),
    ("rprop etas steps", ["--method", "rprop", "--eta-minus", "0.3", "--eta-plus", "1.5", "--step-min", "0.001",
                          "--step-max", "0.1"], "RPROP", rprop(etas=(0.3, 1.5), step_sizes=(0.001, 0.1))),
    ("asgd", ["--method", "asgd"], "ASGD", asgd()),
    ("asgd averaging", ["--method", "asgd", "--t0", "5", "--lambd", "0.01", "--power", "0.5", "--weight-decay",
                        "0.1"], "ASGD", asgd(lambd=0.01, alpha=0.5, t0=5, weight_decay=0.1)),
    ("nadam noise", ["--method", "nadam", "--noise", "0.5", "--seed", "3"], "NADAM", nadam()),
    ("rprop noise", ["--method", "rprop", "--noise", "1"], "RPROP", rprop()),
    # Schedules: torch's own scheduler steps after each optimiser step, and
    # the trace's last column is the step size each iteration used.
    ("gd step", ["--method", "gd", "--schedule", "step:7,0.5"], "GD", sgd()),
    ("momentum exponential", ["--method", "momentum", "--schedule", "exponential:0.99"], "MOMENTUM",
     sgd(momentum=0.9)),
    ("adamw cosine", ["--method", "adamw", "--schedule", "cosine:40,0.0001"], "ADAMW", adamw()),
    ("adam cosine", ["--method", "adam", "--schedule", "cosine:25"], "ADAM", None),
    ("rmsprop linear", ["--method", "rmsprop", "--schedule", "linear:0.25,1,50"], "RMSPROP",
     lambda p, lr: (torch.optim.RMSprop([p], lr=0.0001 if lr is None else lr, alpha=0.99, eps=0.01, foreach=False),
                    ["square_avg"], unscaled)),
    ("nadam step", ["--method", "nadam", "--schedule", "step:10,0.5"], "NADAM", nadam()),
    ("adadelta cosine", ["--method", "adadelta", "--schedule", "cosine:30"], "ADADELTA", adadelta()),
    ("rprop linear", ["--method", "rprop", "--schedule", "linear:0.5,1,20"], "RPROP", rprop()),
    ("asgd exponential", ["--method", "asgd", "--schedule", "exponential:0.98"], "ASGD", asgd()),
    ("adagrad linear down", ["--method", "adagrad", "--schedule", "linear:1,0.1,30"], "ADAGRAD",
     lambda p, lr: (torch.optim.Adagrad([p], lr=0.0001 if lr is None else lr, eps=0.01, foreach=False), ["sum"],
                    unscaled)),
]


def scheduler(optimiser, form):
    """torch's scheduler for explore's --schedule FORM."""
    kind, _, numbers = form.partition(":")
    values = [float(v) for v in numbers.split(",")] if numbers else []
    if kind == "step":
        return torch.optim.lr_scheduler.StepLR(optimiser, step_size=int(values[0]), gamma=values[1])
    if kind == "exponential":
        return torch.optim.lr_scheduler.ExponentialLR(optimiser, gamma=values[0])
    if kind == "cosine":
        return torch.optim.lr_scheduler.CosineAnnealingLR(optimiser, T_max=int(values[0]),
                                                          eta_min=values[1] if len(values) > 1 else 0)
    return torch.optim.lr_scheduler.LinearLR(optimiser, start_factor=values[0], end_factor=values[1],
                                             total_iters=int(values[2]))


def option(method, name, default):
    """The value of one of the method's options, as the default's type."""
    options = method[1]
    return type(default)(options[options.index(name) + 1]) if name in options else default


def starts(problem):
    rand = GlibcRand(100)
    points = []
    for _ in range(STARTS):
        points.append([(problem.right[i] - problem.left[i]) * (rand.rand() / 2147483647.0) + problem.left[i]
                       for i in range(2)])
    return points


def row(numbers):
    return " ".join("%.17g" % x for x in numbers)


class AdamTranscription:
    """Adam's update as the program writes it, for its state columns; with
    AMSGrad v-hat corrects the largest v so far, and a weight decay adds
    lambda x to the gradient first, as PyTorch's Adam does."""

    def __init__(self, x, alpha, amsgrad=False, weight_decay=0.0):
        self.x, self.alpha = list(x), alpha
        self.m, self.v, self.mhat, self.vhat = [0.0, 0.0], [0.0, 0.0], [0.0, 0.0], [0.0, 0.0]
        self.vmax = [0.0, 0.0]
        self.amsgrad, self.weight_decay = amsgrad, weight_decay
        self.t = 0

    def step(self, g):
        self.t += 1
        b1, b2, eps = 0.9, 0.99, 0.01
        c1 = 1.0 / (1.0 - math.pow(b1, float(self.t)))
        c2 = 1.0 / (1.0 - math.pow(b2, float(self.t)))
        if self.weight_decay != 0:
            g = [g[i] + self.weight_decay * self.x[i] for i in range(2)]
        for i in range(2):
            self.m[i] = ((1.0 - b1) * g[i]) + (b1 * self.m[i])
            self.v[i] = (((1.0 - b2) * g[i]) * g[i]) + (b2 * self.v[i])
            self.mhat[i] = c1 * self.m[i]
            self.vmax[i] = math.nan if math.isnan(self.vmax[i]) or math.isnan(self.v[i]) \
                else max(self.vmax[i], self.v[i])
            self.vhat[i] = c2 * (self.vmax[i] if self.amsgrad else self.v[i])
            self.x[i] = self.x[i] - (self.alpha * self.mhat[i]) / (math.sqrt(self.vhat[i]) + eps)
        return self.x, self.m + self.v + self.mhat + self.vhat


def peer_run(problem, method, start, copies=1):
    """The run by PyTorch (or Adam's transcription): lines and trace rows
    without the step columns, and the points before each step. With copies,
    PyTorch's parameter holds the point that many times over (each copy
    stepping alike), and the first copy is the run."""
    _, _, line_name, make = method
    p = torch.tensor(start * copies, dtype=torch.float64)
    optimiser, keys, moved = make(p, problem.alpha) if make else (None, [], unscaled)
    adam = None if make else AdamTranscription(start, 0.0001 if problem.alpha is None else problem.alpha,
                                                "--amsgrad" in method[1], option(method, "--weight-decay", 0.0))
    # The transcribed Adam's step size comes from a scheduler on an optimiser
    # of its own, which moves nothing.
    rated = optimiser or torch.optim.SGD([torch.zeros(1, dtype=torch.float64)], lr=adam.alpha)
    form = option(method, "--schedule", "")
    schedule = scheduler(rated, form) if form else None
    x = list(start)
    lines, rows, befores = [], [], []
    iteration = 0
    sigma, seed = option(method, "--noise", 0.0), option(method, "--seed", 0)
    while True:
        g = problem.g(*x)
        if sigma > 0.0:
            g = [g[i] + (sigma * noise.normal(seed, iteration + 1, i)) for i in range(2)]
        rate = rated.param_groups[0]["lr"]
        before = list(x)
        if adam:
            adam.alpha = rate
            x, state = adam.step(g)
            x = list(x)
        else:
            p.grad = torch.tensor(g * copies, dtype=torch.float64)
            optimiser.step()
            x = p.tolist()[:2]
            state = sum((k(optimiser.state[p]) if callable(k) else optimiser.state[p][k].tolist()[:2] if k
                         else [0.0, 0.0] for k in keys), [])
        # The point the step starts from (AdamW's and ASGD's decay scale
        # it, NAdam's first move moves it).
        befores.append(moved(before, rate, g, optimiser.state[p] if optimiser else None))
        if schedule:
            state = state + [rate]
            if adam:
                rated.step()
            schedule.step()
        iteration += 1
        value = problem.f(*x)
        lines.append("%s. ITER=%4d VALUE=%20.10g\n" % (line_name, iteration, value))
        rows.append((iteration, value, x, g, state))
        ga = problem.g(*x)
        rms = math.sqrt((0.0 + ga[0] * ga[0] + ga[1] * ga[1]) / 2.0)
        # explore's stopping test: converged, or a NaN value or RMS, or the limit.
        if rms < 0.001 or math.isnan(rms) or math.isnan(value) or iteration == LIMIT:
            return "".join(lines), rows, befores


def explore(command, problem, method, start, trace):
    options = list(method[1]) + ["--problem", problem.name, "--limit", str(LIMIT),
                                 "--start", "%s,%s" % (start[0].hex(), start[1].hex()), "--trace", trace]
    if problem.alpha is not None:
        options += ["--alpha", repr(problem.alpha)]
    done = subprocess.run(command + options, capture_output=True, text=True, check=True)
    with open(trace, encoding="ascii") as f:
        return done.stdout, f.read().splitlines()[1:]


def check(command, shard=1, shards=1):
    failures = 0
    runs = 0
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.txt")
        every = [(problem, method, k, start) for problem in (Rastrigin, Elliptic) for method in METHODS
                 for k, start in enumerate(starts(problem))]
        for problem, method, k, start in every[shard - 1::shards]:
            lines, rows, befores = peer_run(problem, method, start)
            their_lines, their_rows = explore(command, problem, method, start, trace)
            runs += 1
            where = "%s on %s from start %d" % (method[0], problem.name, k)
            if their_lines != lines:
                sys.stderr.write("%s: the progress lines differ\n" % where)
                failures += 1
                continue
            for (iteration, value, x, g, state), before, theirs in zip(rows, befores, their_rows):
                columns = theirs.split(" ")
                mine = row([iteration, value, x[0], x[1], g[0], g[1]]) + (" " + row(state) if state else "")
                step = [float(c) for c in columns[6:8]]
                if " ".join(columns[:6] + columns[8:]) != mine or [before[i] - step[i] for i in range(2)] != x:
                    sys.stderr.write("%s, iteration %d:\n  explore %s\n  peer    %s\n"
                                     % (where, iteration, theirs, mine))
                    failures += 1
                    break
    print("%d runs compared iteration by iteration, %d differ" % (runs, failures))
    return failures


def main(argv):
    shard, shards = 1, 1
    if len(argv) > 2 and argv[1] == "--shard":
        shard, shards = (int(n) for n in argv[2].split("/"))
        argv = argv[:1] + argv[3:]
    if len(argv) < 2 or not 1 <= shard <= shards:
        sys.stderr.write(__doc__)
        return 2
    torch.set_num_threads(1)
    failures = check(argv[1:], shard, shards)
    if shard == 1:
        import torch_default_kernels  # noqa: E402 (the report, in a file of its own)
        torch_default_kernels.first_difference()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
