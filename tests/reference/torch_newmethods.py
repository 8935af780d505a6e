#!/usr/bin/env python3
"""explore's traces of Lion, Schedule-Free AdamW and SGD, ADOPT and L-BFGS
checked against their references in PyTorch, bit for bit.

L-BFGS is torch.optim.LBFGS itself, with and without
line_search_fn="strong_wolfe": one iteration of explore is one call of its
step(closure), the closure giving the project's objective and gradient at
the parameter. The others' references are not part of torch 1.13; each is
transcribed here operation for operation from its reference implementation
(lucidrains's lion-pytorch Lion, facebookresearch's schedule_free
AdamWScheduleFreeReference and SGDScheduleFreeReference, iShohei220's
adopt ADOPT), in torch's tensor operations in float64, so that torch's
kernels round each operation as the reference's own would.

Each run, in float64 with explore's defaults (the methods' own), on the
Rastrigin, elliptic and Rosenbrock landscapes from the program's start and
the next ten points drawn, as torch_methods.py does: every progress line must be
explore's, and every iteration's point (Schedule-Free's x), value,
gradient (Schedule-Free's at y) and state columns the trace's; the step
column must take the point the step starts from (scaled by Lion's decay,
ADOPT's decoupled one; Schedule-Free's z after its decay, L-BFGS's point
before its last move) to the point after.

    torch_newmethods.py [--shard K/N] EXPLORE [EMULATOR...]
"""
import math
import os
import subprocess
import sys
import tempfile

os.environ["ATEN_CPU_CAPABILITY"] = "default"

import torch  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
import noise  # noqa: E402
from torch_methods import Elliptic, LIMIT, Rastrigin, scheduler, starts  # noqa: E402

DOUBLE = torch.float64


class Rosenbrock:
    """The C++ RosenbrockProblem's operands and grouping, p = 1 - a and
    q = b - a*a: its narrow valley sends L-BFGS's line search into its zoom."""
    name = "rosenbrock"
    left, right = (-2.0, -1.0), (2.0, 3.0)
    alpha = None

    @staticmethod
    def f(a, b):
        p, q = 1.0 - a, b - (a * a)
        return (p * p) + (100.0 * (q * q))

    @staticmethod
    def g(a, b):
        p, q = 1.0 - a, b - (a * a)
        return [((-2.0) * p) - ((400.0 * a) * q), 200.0 * q]


def shown(v, form):
    """v as C's printf writes it in form: a NaN with its sign, as -nan or nan
    (Python writes every NaN as nan)."""
    if v != v:
        return ("%" + form[1:].split(".")[0].rstrip("lg") + "s") % ("-nan" if math.copysign(1.0, v) < 0.0 else "nan")
    return form % v


def row(numbers):
    return " ".join(shown(x, "%.17g") for x in numbers)


def option(options, name, default):
    """The value of one of explore's options, as the default's type."""
    return type(default)(options[options.index(name) + 1]) if name in options else default


def tensor(values):
    return torch.tensor(values, dtype=DOUBLE)


class Lion:
    """lion-pytorch's Lion: lr=1e-4, betas=(0.9, 0.99), weight_decay=0."""
    line = "LION"

    def __init__(self, start, options):
        self.p = tensor(start)
        self.lr = option(options, "--alpha", 1e-4)
        self.b1, self.b2 = option(options, "--beta1", 0.9), option(options, "--beta2", 0.99)
        self.wd = option(options, "--weight-decay", 0.0)
        self.exp_avg = torch.zeros_like(self.p)

    def step(self, grad, lr):
        self.p.mul_(1. - lr * self.wd)
        scaled = self.p.tolist()
        interpolated = self.exp_avg.clone().mul_(self.b1).add(grad, alpha=1. - self.b1)
        update = interpolated.clone().sign_()
        self.p.add_(update, alpha=-lr)
        self.exp_avg.mul_(self.b2).add_(grad, alpha=1. - self.b2)
        return scaled, self.exp_avg.tolist() + interpolated.tolist()

    def point(self):
        return self.p.tolist()

    gradient_point = point


class Adopt:
    """ADOPT with its default clip_lambda, step ** 0.25: lr=1e-3,
    betas=(0.9, 0.9999), eps=1e-6, weight_decay=0, decouple=False; its step
    count a float32 tensor, as torch's optimisers keep it."""
    line = "ADOPT"

    def __init__(self, start, options):
        self.p = tensor(start)
        self.lr = option(options, "--alpha", 1e-3)
        self.b1, self.b2 = option(options, "--beta1", 0.9), option(options, "--beta2", 0.9999)
        self.eps = option(options, "--epsilon", 1e-6)
        self.wd = option(options, "--weight-decay", 0.0)
        self.decouple = "--decouple" in options
        self.exp_avg, self.exp_avg_sq = torch.zeros_like(self.p), torch.zeros_like(self.p)
        self.normed = torch.zeros_like(self.p)
        self.step_t = torch.tensor(0.0)

    def step(self, grad, lr):
        if self.wd != 0 and not self.decouple:
            grad = grad.add(self.p, alpha=self.wd)
        step = self.step_t.item()
        if step == 0:
            self.exp_avg_sq.addcmul_(grad, grad)
            self.step_t += 1
            return self.p.tolist(), self.state()
        if self.wd != 0 and self.decouple:
            self.p.add_(self.p, alpha=-lr * self.wd)
        scaled = self.p.tolist()
        denom = torch.clamp(self.exp_avg_sq.sqrt(), self.eps)
        self.normed = grad.div(denom)
        clip = step ** 0.25
        self.normed.clamp_(-clip, clip)
        self.exp_avg.lerp_(self.normed, 1 - self.b1)
        self.p.add_(self.exp_avg, alpha=-lr)
        self.exp_avg_sq.mul_(self.b2).addcmul_(grad, grad, value=1 - self.b2)
        self.step_t += 1
        return scaled, self.state()

    def state(self):
        return self.exp_avg.tolist() + self.exp_avg_sq.tolist() + self.normed.tolist()

    def point(self):
        return self.p.tolist()

    gradient_point = point


class ScheduleFree:
    """The reference classes' step: the parameter p is y (train mode), x and
    z kept beside it; the reported point is x."""

    def __init__(self, start, options, adamw):
        self.adamw = adamw
        self.line = "ADAMW-SCHEDULEFREE" if adamw else "SGD-SCHEDULEFREE"
        self.p = tensor(start)
        self.lr = option(options, "--alpha", 0.0025 if adamw else 1.0)
        self.beta = option(options, "--beta1", 0.9) if adamw else option(options, "--momentum", 0.9)
        self.b2, self.eps = option(options, "--beta2", 0.999), option(options, "--epsilon", 1e-8)
        self.decay = option(options, "--weight-decay", 0.0)
        self.decay_at_z = "--decay-at-z" in options
        self.warmup_steps = option(options, "--warmup-steps", 0)
        self.r, self.weight_lr_power = option(options, "--r", 0.0), option(options, "--weight-lr-power", 2.0)
        self.k, self.weight_sum, self.lr_max = 0, 0.0, -1.0
        self.z, self.x, self.y = self.p.clone(), self.p.clone(), self.p.clone()
        self.exp_avg_sq = torch.zeros_like(self.p)

    def step(self, grad, base_lr):
        k = self.k
        sched = (k + 1) / self.warmup_steps if k < self.warmup_steps else 1.0
        lr = base_lr * sched
        self.lr_max = max(lr, self.lr_max)
        weight = ((k + 1) ** self.r) * (self.lr_max ** self.weight_lr_power)
        self.weight_sum = self.weight_sum + weight
        try:
            ckp1 = weight / self.weight_sum
        except ZeroDivisionError:
            ckp1 = 0
        z, x, y = self.z, self.x, self.y
        if self.adamw:
            bias_correction2 = 1 - self.b2 ** (k + 1)
            if self.decay != 0:
                z.sub_(z if self.decay_at_z else y, alpha=lr * self.decay)
            decayed = z.tolist()
            self.exp_avg_sq.mul_(self.b2).addcmul_(grad, grad, value=1 - self.b2)
            denom = self.exp_avg_sq.div(bias_correction2).sqrt_().add_(self.eps)
            z.addcdiv_(grad, denom, value=-lr)
        else:
            if self.decay != 0:
                grad = grad.add(y, alpha=self.decay)
            decayed = z.tolist()
            z.sub_(grad, alpha=lr)
        x.mul_(1 - ckp1).add_(z, alpha=ckp1)
        y.copy_(x.mul(self.beta).add_(z, alpha=1 - self.beta))
        self.p.copy_(y)
        self.k = k + 1
        state = z.tolist() + y.tolist() + (self.exp_avg_sq.tolist() if self.adamw else []) + [float(ckp1)] * 2
        return decayed, state

    def point(self):
        return self.x.tolist()

    def gradient_point(self):
        return self.p.tolist()

    def moved(self):
        return self.z.tolist()


class ScheduleFreeGroups:
    """The reference classes' param groups: each group (a block of
    coordinates, first and count) keeps its own k, lr_max and weight_sum as
    its parameters keep their own z, x, y and exp_avg_sq, and the step runs
    over the groups one after the other, each with its own lr: one
    ScheduleFree above per group, as the reference's loop over
    self.param_groups keeps them apart."""

    def __init__(self, start, options, adamw, groups):
        self.groups = groups
        self.parts = [ScheduleFree(start[first:first + count], options, adamw) for first, count in groups]

    def step(self, grad, lrs):
        for (first, count), part, lr in zip(self.groups, self.parts, lrs):
            part.step(grad[first:first + count].clone(), lr)

    def point(self):
        return [v for part in self.parts for v in part.point()]

    def gradient_point(self):
        return [v for part in self.parts for v in part.gradient_point()]


class LBFGS:
    """torch.optim.LBFGS itself; its last move (the point it started from,
    t and d) recorded from its _add_grad outside its line search's trials."""
    line = "LBFGS"

    def __init__(self, start, options, problem):
        self.p = tensor(start).requires_grad_(False)
        self.problem = problem
        self.optimiser = torch.optim.LBFGS(
            [self.p], lr=option(options, "--alpha", 1.0), max_iter=option(options, "--max-iter", 20),
            max_eval=option(options, "--max-eval", 0) or None,
            tolerance_grad=option(options, "--tolerance-grad", 1e-7),
            tolerance_change=option(options, "--tolerance-change", 1e-9),
            history_size=option(options, "--history-size", 100),
            line_search_fn="strong_wolfe" if "--strong-wolfe" in options else None)
        self.lr = self.optimiser.param_groups[0]["lr"]
        optimiser = self.optimiser
        add_grad, directional = optimiser._add_grad, optimiser._directional_evaluate
        self.trial = False

        def recorded_add_grad(step_size, update):
            if not self.trial:
                self.last = (self.p.tolist(), float(step_size), update.tolist())
            add_grad(step_size, update)

        def recorded_directional(*arguments):
            self.trial = True
            try:
                return directional(*arguments)
            finally:
                self.trial = False
        optimiser._add_grad, optimiser._directional_evaluate = recorded_add_grad, recorded_directional

    def closure(self):
        """The objective and its gradient at p: the loop's gradient (with its
        noise) at the first call of a step, as explore's first evaluation is
        the loop's, the problem's after."""
        a, b = self.p.tolist()
        self.p.grad = tensor(self.problem.g(a, b)) if self.first is None else self.first
        self.first = None
        return tensor(self.problem.f(a, b))

    def step(self, grad, lr):
        self.optimiser.param_groups[0]["lr"] = lr
        self.last = None
        self.first = grad
        self.optimiser.step(self.closure)
        state = self.optimiser.state[self.p]
        d = state["d"].tolist() if "d" in state else [0.0, 0.0]
        t = float(state["t"]) if "t" in state else 0.0
        h = float(state["H_diag"]) if "H_diag" in state else 0.0
        columns = d + [t, t] + [h, h] + [float(state["func_evals"])] * 2
        if self.last is None:
            return self.p.tolist(), columns, [0.0, 0.0]
        before, length, direction = self.last
        return before, columns, [-(length * direction[i]) for i in range(2)]

    def point(self):
        return self.p.tolist()

    gradient_point = point


# name, explore's options, and the peer.
METHODS = [
    ("lion", ["--method", "lion"], Lion),
    ("lion decay", ["--method", "lion", "--weight-decay", "0.5", "--beta1", "0.5"], Lion),
    ("lion noise step", ["--method", "lion", "--noise", "0.5", "--seed", "5", "--schedule", "step:10,0.5"], Lion),
    ("adopt", ["--method", "adopt"], Adopt),
    ("adopt decay", ["--method", "adopt", "--weight-decay", "0.1"], Adopt),
    ("adopt decoupled beta1 0.3", ["--method", "adopt", "--weight-decay", "0.1", "--decouple", "--beta1", "0.3"],
     Adopt),
    ("adamw-schedulefree", ["--method", "adamw-schedulefree"], lambda s, o: ScheduleFree(s, o, True)),
    ("adamw-schedulefree warm-up decay", ["--method", "adamw-schedulefree", "--warmup-steps", "7", "--weight-decay",
                                          "0.1", "--r", "0.5"], lambda s, o: ScheduleFree(s, o, True)),
    ("adamw-schedulefree decay at z", ["--method", "adamw-schedulefree", "--weight-decay", "0.5", "--decay-at-z",
                                       "--weight-lr-power", "0"], lambda s, o: ScheduleFree(s, o, True)),
    ("sgd-schedulefree", ["--method", "sgd-schedulefree", "--alpha", "0.01"], lambda s, o: ScheduleFree(s, o, False)),
    ("sgd-schedulefree warm-up decay noise", ["--method", "sgd-schedulefree", "--alpha", "0.05", "--warmup-steps", "20",
                                              "--weight-decay", "0.1", "--momentum", "0.5", "--noise", "1"],
     lambda s, o: ScheduleFree(s, o, False)),
    ("sgd-schedulefree cosine", ["--method", "sgd-schedulefree", "--alpha", "0.02", "--schedule", "cosine:50"],
     lambda s, o: ScheduleFree(s, o, False)),
    ("lbfgs", ["--method", "lbfgs"], "lbfgs"),
    ("lbfgs strong-wolfe", ["--method", "lbfgs", "--strong-wolfe"], "lbfgs"),
    ("lbfgs small", ["--method", "lbfgs", "--max-iter", "3", "--history-size", "2", "--alpha", "0.1"], "lbfgs"),
    ("lbfgs strong-wolfe noise", ["--method", "lbfgs", "--strong-wolfe", "--max-iter", "2", "--noise", "0.5",
                                  "--seed", "3"], "lbfgs"),
    ("lbfgs noise step", ["--method", "lbfgs", "--max-iter", "1", "--alpha", "0.01", "--noise", "2", "--schedule",
                          "step:20,0.5"], "lbfgs"),
    ("lbfgs strong-wolfe small", ["--method", "lbfgs", "--strong-wolfe", "--max-iter", "4", "--max-eval", "7",
                                  "--history-size", "3", "--tolerance-change", "1e-5"], "lbfgs"),
]


def peer_run(problem, method, start):
    """The peer's lines and trace rows (without the step columns), and each
    iteration's pair (the point the step starts from, the step)."""
    _, options, make = method
    options = list(options)
    if problem.alpha is not None and "--alpha" not in options:
        options += ["--alpha", repr(problem.alpha)]
    peer = LBFGS(start, options, problem) if make == "lbfgs" else make(start, options)
    rated = torch.optim.SGD([torch.zeros(1, dtype=DOUBLE)], lr=peer.lr)
    form = option(options, "--schedule", "")
    schedule = scheduler(rated, form) if form else None
    sigma, seed = option(options, "--noise", 0.0), option(options, "--seed", 0)
    lines, rows, moves = [], [], []
    iteration = 0
    while True:
        g = problem.g(*peer.gradient_point())
        if sigma > 0.0:
            g = [g[i] + (sigma * noise.normal(seed, iteration + 1, i)) for i in range(2)]
        rate = rated.param_groups[0]["lr"]
        started, state, *step = peer.step(tensor(g), rate)
        if schedule:
            state = state + [rate]
            rated.step()
            schedule.step()
        iteration += 1
        x = peer.point()
        value = problem.f(*x)
        lines.append("%s. ITER=%4d VALUE=%s\n" % (peer.line, iteration, shown(value, "%20.10g")))
        rows.append((iteration, value, x, g, state))
        moves.append((started, peer.moved() if hasattr(peer, "moved") else x, step[0] if step else None))
        ga = problem.g(*x)
        rms = math.sqrt((0.0 + ga[0] * ga[0] + ga[1] * ga[1]) / 2.0)
        if rms < 0.001 or math.isnan(rms) or math.isnan(value) or iteration == LIMIT:
            return "".join(lines), rows, moves


def explore(command, problem, method, start, trace):
    options = list(method[1]) + ["--problem", problem.name, "--limit", str(LIMIT),
                                 "--start", "%s,%s" % (start[0].hex(), start[1].hex()), "--trace", trace]
    if problem.alpha is not None and "--alpha" not in method[1]:
        options += ["--alpha", repr(problem.alpha)]
    done = subprocess.run(command + options, capture_output=True, text=True, check=True)
    with open(trace, encoding="ascii") as f:
        return done.stdout, f.read().splitlines()[1:]


def check(command, shard=1, shards=1):
    failures = 0
    runs = 0
    iterations = 0
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.txt")
        every = [(problem, method, k, start) for problem in (Rastrigin, Elliptic, Rosenbrock) for method in METHODS
                 for k, start in enumerate(starts(problem))]
        for problem, method, k, start in every[shard - 1::shards]:
            lines, rows, moves = peer_run(problem, method, start)
            their_lines, their_rows = explore(command, problem, method, start, trace)
            runs += 1
            iterations += len(rows)
            where = "%s on %s from start %d" % (method[0], problem.name, k)
            if their_lines != lines:
                sys.stderr.write("%s: the progress lines differ\n" % where)
                failures += 1
                continue
            for (iteration, value, x, g, state), (started, moved, step), theirs in zip(rows, moves, their_rows):
                columns = theirs.split(" ")
                mine = row([iteration, value, x[0], x[1], g[0], g[1]]) + (" " + row(state) if state else "")
                taken = [float(c) for c in columns[6:8]]
                # Compared as printed, so that a NaN is one too (with its sign).
                follows = row([started[i] - taken[i] for i in range(2)]) == row(moved) and (
                    step is None or row(taken) == row(step))
                if " ".join(columns[:6] + columns[8:]) != mine or not follows:
                    sys.stderr.write("%s, iteration %d:\n  explore %s\n  peer    %s\n" % (where, iteration, theirs, mine))
                    failures += 1
                    break
    print("%d runs (%d iterations) compared iteration by iteration, %d differ" % (runs, iterations, failures))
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
    return 1 if check(argv[1:], shard, shards) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
