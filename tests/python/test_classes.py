"""The classes in Python, with their C++ names.

Expected values: the landscapes' runs are explore's traces for the same
method, parameters and start (EXPLORE, default build/tools/explore); the
Python problem's run is a plain transcription here of gradient descent and
the stopping rule (x = x - alpha * g, RMS of the gradient below 0.001),
each operation rounded on its own as Python floats are; the formula errors'
positions are worked by hand (a formula that ends too soon stops at its
length).
"""
import math
import os
import subprocess
import tempfile
import threading

import numpy as np
import pytest

import adamopt

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXPLORE = os.environ.get("EXPLORE", os.path.join(ROOT, "build", "tools", "explore"))


def explored(options):
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.txt")
        subprocess.run([EXPLORE, *options, "--trace", trace, "--quiet"], check=True, capture_output=True)
        with open(trace, encoding="ascii") as f:
            rows = f.read().splitlines()[1:]
    return [tuple(float(v) for v in row.split(" ")[1:4]) for row in rows]


def recorded(method, start):
    seen = []
    method.setObserver(lambda iteration, value, point: seen.append((value, point[0], point[1])))
    method.Solve(start)
    return seen


# Each landscape's class and explore's name for it; Adam with alpha 0.01,
# 300 iterations at most, from a start inside each box.
LANDSCAPES = [
    (lambda: adamopt.RastriginProblem(), "rastrigin", (0.5, -0.25)),
    (lambda: adamopt.RastriginProblem(maths="portable"), "rastrigin --maths portable", (0.5, -0.25)),
    (adamopt.EllipticProblem, "elliptic", (2.0, 1.0)),
    (adamopt.RosenbrockProblem, "rosenbrock", (-1.2, 1.0)),
    (adamopt.HimmelblauProblem, "himmelblau", (1.0, 1.0)),
    (adamopt.BealeProblem, "beale", (1.0, 1.0)),
]


@pytest.mark.parametrize("make, name, start", LANDSCAPES, ids=[n for _, n, _ in LANDSCAPES])
def test_each_landscape_runs_as_explore_runs_it(make, name, start):
    problem = make()
    adam = adamopt.AdamMethod(problem, maths="portable" if "portable" in name else "system")
    adam.setAlpha(0.01)
    adam.setIterationLimit(300)
    options = ["--problem", *name.split(" "), "--alpha", "0.01", "--limit", "300",
               "--start", "%s,%s" % (float(start[0]).hex(), float(start[1]).hex())]
    assert recorded(adam, list(start)) == explored(options)
    assert adam.getIterations() == len(explored(options))


def test_a_typed_function_is_explores_and_says_its_gradient():
    problem = adamopt.ExpressionProblem("x^2 - y^2 + y^4/4", [-2.0, -2.0], [2.0, 2.0])
    assert problem.getFormula() == "x^2 - y^2 + y^4/4"
    assert problem.getGradientFormula(0) == "2*x"
    gd = adamopt.GradientDescentMethod(problem)
    gd.setAlpha(0.1)
    options = ["--method", "gd", "--function", "x^2 - y^2 + y^4/4", "--box", "-2,2,-2,2", "--alpha", "0.1",
               "--start", "0x1.8p+0,0x1.999999999999ap-4"]
    assert recorded(gd, [1.5, 0.1]) == explored(options)


class Sphere(adamopt.Problem):
    """x² + y² on [-1, 1]², its gradient written out."""

    def __init__(self):
        super().__init__(2)
        self.setLeftMargin([-1.0, -1.0])
        self.setRightMargin([1.0, 1.0])
        self.calls = 0

    def funmin(self, x):
        self.calls += 1
        return x[0] * x[0] + x[1] * x[1]

    def gradient(self, x):
        return [x[0] + x[0], x[1] + x[1]]


def transcribed_descent(x, alpha):
    """Gradient descent on the sphere, as the method is written."""
    values = []
    while True:
        g = [x[0] + x[0], x[1] + x[1]]
        x = [x[0] - alpha * g[0], x[1] - alpha * g[1]]
        values.append((x[0] * x[0] + x[1] * x[1], x[0], x[1]))
        g = [x[0] + x[0], x[1] + x[1]]
        if math.sqrt((g[0] * g[0] + g[1] * g[1]) / 2) < 0.001:
            return values


def test_a_problem_written_in_python_runs_as_its_transcription():
    sphere = Sphere()
    gd = adamopt.GradientDescentMethod(sphere)
    gd.setAlpha(0.1)
    assert recorded(gd, [0.5, 0.25]) == transcribed_descent([0.5, 0.25], 0.1)
    assert gd.getStopReason() == "converged" and sphere.calls == gd.getIterations()
    assert sphere.grms([0.5, 0.25]) == math.sqrt((1.0 + 0.25) / 2) and sphere.getDimension() == 2


class Raising(Sphere):
    def __init__(self, where):
        super().__init__()
        self.where = where

    def funmin(self, x):
        if self.where == "funmin":
            raise KeyError("funmin")
        return super().funmin(x)

    def gradient(self, x):
        if self.where == "gradient":
            raise LookupError("gradient")
        return super().gradient(x)


@pytest.mark.parametrize("where, kind", [("funmin", KeyError), ("gradient", LookupError), ("observer", ZeroDivisionError)])
def test_an_exception_in_python_reaches_the_caller_as_itself_and_the_method_stays_usable(where, kind):
    problem = Raising(where)
    gd = adamopt.GradientDescentMethod(problem)
    gd.setAlpha(0.1)
    gd.setObserver((lambda i, v, x: 1 / 0) if where == "observer" else None)
    with pytest.raises(kind):
        gd.Solve([0.5, 0.25])
    assert gd.getStopReason() == "not run"
    problem.where = None
    gd.setObserver(None)
    gd.Solve([0.5, 0.25])
    assert gd.getStopReason() == "converged" and gd.getBestValue() == transcribed_descent([0.5, 0.25], 0.1)[-1][0]


def test_an_observer_that_returns_false_ends_the_run():
    gd = adamopt.GradientDescentMethod(Sphere())
    gd.setObserver(lambda iteration, value, point: iteration < 3)
    gd.Solve([0.5, 0.25])
    assert (gd.getIterations(), gd.getStopReason()) == (3, "observer")


@pytest.mark.parametrize("formula, position", [("x^2 +", 5), ("sin(", 4), ("(x", 2)])
def test_a_formula_error_is_a_value_error_with_its_position(formula, position):
    with pytest.raises(adamopt.FormulaError) as raised:
        adamopt.ExpressionProblem(formula)
    assert isinstance(raised.value, ValueError) and raised.value.position == position


@pytest.mark.parametrize("misuse", [
    lambda: adamopt.AdamMethod(adamopt.RastriginProblem(), maths="fast"),
    lambda: adamopt.RastriginProblem(maths="fast"),
    lambda: adamopt.Problem(-1),
    lambda: adamopt.GradientDescentMethod(Sphere()).Solve([0.5]),
    lambda: adamopt.GradientDescentMethod(Sphere()).Solve([0.5, float("nan")]),
    lambda: adamopt.ExpressionProblem("x", [-1.0, -1.0]),
    lambda: adamopt.ExpressionProblem("x", [1.0, 1.0], [-1.0, -1.0]),
])
def test_misuse_raises_value_error(misuse):
    with pytest.raises(ValueError):
        misuse()


def test_two_threads_run_two_runs_each_with_its_own_bytes():
    # Released from the GIL, two runs overlap; each must end where it ends
    # alone. (bench/python_threads.py measures the overlap.)
    def final(alpha):
        adam = adamopt.AdamMethod(adamopt.RastriginProblem())
        adam.setObserver(None)
        adam.setAlpha(alpha)
        adam.setIterationLimit(100000)
        adam.Solve([0.5, -0.25])
        return adam.getBest().tobytes(), adam.getIterations()

    alone = {alpha: final(alpha) for alpha in (0.0001, 0.0002)}
    together = {}
    threads = [threading.Thread(target=lambda a=a: together.__setitem__(a, final(a))) for a in alone]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert together == alone


def test_adamw_with_amsgrad_and_noise_is_explores_run_and_refuses_bad_values():
    method = adamopt.AdamWMethod(adamopt.EllipticProblem())
    method.setAlpha(0.05)
    method.setWeightDecay(0.1)
    method.setAmsgrad(True)
    method.setNoise(0.5)
    method.setSeed(2 ** 64 - 1)
    method.setIterationLimit(300)
    assert (method.getWeightDecay(), method.getAmsgrad(), method.getNoise(), method.getSeed()) == (0.1, True, 0.5,
                                                                                                  2 ** 64 - 1)
    start = (1.5, -2.0)
    assert recorded(method, start) == explored(
        ["--method", "adamw", "--problem", "elliptic", "--alpha", "0.05", "--weight-decay", "0.1", "--amsgrad",
         "--noise", "0.5", "--seed", "18446744073709551615", "--limit", "300",
         "--start", "%s,%s" % (start[0].hex(), start[1].hex())])
    for bad in (method.setWeightDecay, method.setNoise):
        with pytest.raises(ValueError):
            bad(-1.0)
    assert (method.getWeightDecay(), method.getNoise()) == (0.1, 0.5)


def test_torch_adam_is_explores_run_with_its_l2_decay():
    method = adamopt.TorchAdamMethod(adamopt.EllipticProblem())
    assert method.getWeightDecay() == 0.0
    method.setAlpha(0.05)
    method.setWeightDecay(0.1)
    method.setAmsgrad(True)
    method.setIterationLimit(300)
    start = (1.5, -2.0)
    assert recorded(method, start) == explored(
        ["--method", "torch-adam", "--problem", "elliptic", "--alpha", "0.05", "--weight-decay", "0.1", "--amsgrad",
         "--limit", "300", "--start", "%s,%s" % (start[0].hex(), start[1].hex())])


# Each later method's class, and each of the first five with its options,
# set as explore's options set it, runs explore's run; each refuses what
# explore refuses with ValueError, keeping its value.
LATER = [
    (lambda p: adamopt.NAdamMethod(p), {"setMomentumDecay": 0.01, "setWeightDecay": 0.1},
     ["--method", "nadam", "--momentum-decay", "0.01", "--weight-decay", "0.1"], ("setMomentumDecay", -1.0)),
    (lambda p: adamopt.AdadeltaMethod(p), {"setDecay": 0.5, "setWeightDecay": 0.1},
     ["--method", "adadelta", "--decay", "0.5", "--weight-decay", "0.1"], ("setWeightDecay", float("nan"))),
    (lambda p: adamopt.RpropMethod(p), {"setEtaMinus": 0.3, "setEtaPlus": 1.5, "setStepMax": 0.1},
     ["--method", "rprop", "--eta-minus", "0.3", "--eta-plus", "1.5", "--step-max", "0.1"], ("setEtaPlus", 1.0)),
    (lambda p: adamopt.ASGDMethod(p), {"setAveragingStart": 5.0, "setLambda": 0.01, "setPower": 0.5},
     ["--method", "asgd", "--t0", "5", "--lambd", "0.01", "--power", "0.5"], ("setAveragingStart", -1.0)),
    (lambda p: adamopt.MomentumMethod(p), {"setDampening": 0.5, "setWeightDecay": 0.1},
     ["--method", "momentum", "--dampening", "0.5", "--weight-decay", "0.1"], ("setDampening", -1.0)),
    (lambda p: adamopt.RMSPropMethod(p), {"setCentered": True, "setMomentum": 0.5},
     ["--method", "rmsprop", "--centered", "--momentum", "0.5"], ("setMomentum", float("nan"))),
    (lambda p: adamopt.AdaGradMethod(p), {"setLearningRateDecay": 0.01, "setInitialAccumulator": 0.5},
     ["--method", "adagrad", "--lr-decay", "0.01", "--initial-accumulator", "0.5"], ("setLearningRateDecay", -1.0)),
    (lambda p: adamopt.AdamMethod(p), {"setAmsgrad": True, "setWeightDecay": 0.1},
     ["--method", "adam", "--amsgrad", "--weight-decay", "0.1"], ("setWeightDecay", -1.0)),
]


@pytest.mark.parametrize("make, settings, options, refused", LATER, ids=[o[1] for _, _, o, _ in LATER])
def test_each_later_method_is_explores_run_and_refuses_bad_values(make, settings, options, refused):
    method = make(adamopt.EllipticProblem())
    for setter, value in settings.items():
        getattr(method, setter)(value)
    method.setAlpha(0.05)
    method.setIterationLimit(300)
    start = (1.5, -2.0)
    assert recorded(method, start) == explored(
        options + ["--problem", "elliptic", "--alpha", "0.05", "--limit", "300",
                   "--start", "%s,%s" % (start[0].hex(), start[1].hex())])
    setter, bad = refused
    getter = getattr(method, "get" + setter[3:])
    kept = getter()
    with pytest.raises(ValueError):
        getattr(method, setter)(bad)
    assert getter() == kept
