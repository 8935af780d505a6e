"""Problems of any dimension in run() and atlas(): a Problem subclass, a pair
of callables (f, grad) and the n-dimensional landscapes.

The expected values are independent of the module: each trace row is checked
against a plain transcription of the problem's formula (written here from
its header, in Python floats, each operation rounded on its own as the C++
groups it) and of gradient descent's rule, x' = x - (alpha * g) (the
negation of (-alpha) * g is alpha * g, bit for bit); the noise against the
transcribed generator (python/noise.py); an atlas pixel against run() with
the pixel's values, which the atlas test (tests/atlas_replay.py) has already
tied to explore.

    EXPLORE=build/tools/explore .venv/bin/python -m pytest tests/python
"""
import math
import os
import sys

import numpy as np
import pytest

import adamopt

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The transcribed generator, beside the module's sources; the folder leaves the
# path again, so that nothing else (a Dask worker) finds the package's sources there.
sys.path.insert(0, os.path.join(ROOT, "python"))
try:
    import noise as twin  # noqa: E402
finally:
    sys.path.pop(0)

N = 10
CENTRE = [0.25 * (i - 4) for i in range(N)]  # exact binary numbers
WEIGHTS = [1.0 + i for i in range(N)]


# f(x) = sum of w[i] * (x[i] - c[i])^2, a bowl centred off the origin.
def bowl_f(x):
    total = 0.0
    for w, a, c in zip(WEIGHTS, x, CENTRE):
        d = float(a) - c
        total = total + (w * (d * d))
    return total


def bowl_grad(x):
    return [(2.0 * w) * (float(a) - c) for w, a, c in zip(WEIGHTS, x, CENTRE)]


class Bowl(adamopt.Problem):
    def __init__(self):
        super().__init__(N)
        self.setLeftMargin([-1.0] * N)
        self.setRightMargin([1.0] * N)

    def funmin(self, x):
        return bowl_f(x)

    def gradient(self, x):
        return bowl_grad(x)


def np_f(x):
    return bowl_f(list(x))


def np_grad(x):
    assert isinstance(x, np.ndarray) and x.dtype == np.float64 and x.shape == (N,)
    return np.array(bowl_grad(list(x)))


BOX = [-1.0, 1.0] * N
START = [0.5 - 0.0625 * i for i in range(N)]


def columns(trace, name, n):
    return np.stack([trace["%s%d" % (name, i)] for i in range(n)], axis=1)


def check_descent(run, start, f, grad, alpha, n, sigma=0.0, seed=0):
    """Each row of a gradient-descent trace against the transcribed rule."""
    xs, gs, steps = (columns(run.trace, c, n) for c in ("x", "gradient", "step"))
    x = [float(a) for a in start]
    for k in range(run.iterations):
        g = [float(v) for v in grad(x)]
        if sigma:
            g = [gi + (sigma * twin.normal(seed, k + 1, i)) for i, gi in enumerate(g)]
        step = [alpha * gi for gi in g]
        x = [a - s for a, s in zip(x, step)]
        assert gs[k].tolist() == g and steps[k].tolist() == step and xs[k].tolist() == x, k
        assert run.trace["value"][k] == f(x)
    assert run.point.tolist() == x and run.value == f(x)


PROBLEMS = {
    "subclass": lambda: Bowl(),
    "callables": lambda: (np_f, np_grad),
}


@pytest.mark.parametrize("kind", PROBLEMS)
def test_a_ten_dimensional_python_problem_runs_with_its_trace(kind):
    box = BOX if kind == "callables" else None
    run = adamopt.run("gd", PROBLEMS[kind](), box=box, start=START, alpha=0.01, limit=400)
    assert list(run.trace)[:2 + 3 * N] == (["iteration", "value"] + ["x%d" % i for i in range(N)] +
                                         ["gradient%d" % i for i in range(N)] + ["step%d" % i for i in range(N)])
    assert run.trace["iteration"].tolist() == list(range(1, run.iterations + 1))
    assert run.lines.count("\n") == run.iterations
    check_descent(run, START, bowl_f, bowl_grad, 0.01, N)


def test_the_subclass_and_the_callables_are_the_same_run_and_so_is_the_default_start():
    for options in [dict(start=START), dict()]:
        a = adamopt.run("adam", Bowl(), alpha=0.05, limit=300, **options)
        b = adamopt.run("adam", (np_f, np_grad), box=BOX, alpha=0.05, limit=300, **options)
        assert a.lines == b.lines and list(a.trace) == list(b.trace)
        assert all(a.trace[c].tobytes() == b.trace[c].tobytes() for c in a.trace)
    # Without a start, the first draw after srand(100) in the box, as for a landscape.
    problem = Bowl()
    import ctypes
    libc = ctypes.CDLL(None)
    libc.srand(100)
    drawn = problem.getSample()
    check_descent(adamopt.run("gd", problem, alpha=0.01, limit=5), drawn, bowl_f, bowl_grad, 0.01, N)


def test_a_run_names_what_it_solved():
    # A view draws contours from Run.problem: the Problem object itself, and
    # for callables nothing, never the catalogue's landscape that run() uses
    # for the method's settings.
    problem = Bowl()
    assert adamopt.run("gd", problem, start=START, limit=2).problem is problem
    by_callables = adamopt.run("gd", (np_f, np_grad), box=BOX, start=START, limit=2)
    assert by_callables.problem is None and by_callables.function is None
    assert by_callables.box == tuple(BOX)
    assert adamopt.run("gd", "rosenbrock", limit=2).problem == "rosenbrock"


def test_every_state_column_has_a_column_per_coordinate():
    for method in adamopt.methods():
        run = adamopt.run(method["name"], Bowl(), start=START, limit=3, schedule=None)
        state = [s["name"] for s in method["state"] if s["traced"]]
        expected = ["iteration", "value"] + ["%s%d" % (name, i) for name in ["x", "gradient", "step"] + state
                                             for i in range(N)]
        assert list(run.trace) == expected, method["name"]
        # Three iterations, or fewer to convergence (L-BFGS's first reaches
        # the bowl's minimum).
        assert run.iterations == 3 or run.stop_reason == "converged", method["name"]
        assert all(len(v) == run.iterations for v in run.trace.values())


def test_schedules_and_noise_reach_a_python_problem():
    run = adamopt.run("gd", (np_f, np_grad), box=BOX, start=START, alpha=0.01, limit=50, schedule="step:10,0.5")
    assert run.trace["alpha"].tolist() == [0.01 * 0.5 ** (k // 10) for k in range(50)]
    noisy = adamopt.run("gd", Bowl(), start=START, alpha=0.01, limit=60, noise=0.5, seed=7)
    check_descent(noisy, START, bowl_f, bowl_grad, 0.01, N, sigma=0.5, seed=7)


# The n-dimensional landscapes, transcribed from their headers.
def rosenbrock_n(x):
    f = None
    for i in range(len(x) - 1):
        p, q = 1.0 - x[i], x[i + 1] - (x[i] * x[i])
        term = (p * p) + (100.0 * (q * q))
        f = term if f is None else f + term
    return f


def rosenbrock_n_grad(x):
    n = len(x)
    g = []
    for i in range(n):
        parts = []
        if i + 1 < n:
            parts.append(((-2.0) * (1.0 - x[i])) - ((400.0 * x[i]) * (x[i + 1] - (x[i] * x[i]))))
        if i > 0:
            parts.append(200.0 * (x[i] - (x[i - 1] * x[i - 1])))
        g.append(parts[0] + parts[1] if len(parts) == 2 else parts[0])
    return g


TWO_PI = 6.283185307179586
TWENTY_PI = 62.83185307179586


def rastrigin_n(x):
    f = 10.0 * len(x)
    for a in x:
        f = f + ((a * a) - (10.0 * math.cos(TWO_PI * a)))
    return f


def rastrigin_n_grad(x):
    return [(a + a) + (TWENTY_PI * math.sin(TWO_PI * a)) for a in x]


def quadratic(lam):
    def f(x):
        total = 0.0
        for l, a in zip(lam, x):
            total = total + (l * (a * a))
        return total * 0.5
    return f, lambda x: [l * a for l, a in zip(lam, x)]


def test_the_quadratics_eigenvalues_are_geometric_from_one_to_the_condition_number():
    q = adamopt.QuadraticProblem(7, 1e6)
    lam = q.getEigenvalues()
    assert lam[0] == 1.0 and lam[-1] == 1e6 and q.getCondition() == 1e6 and q.getDimension() == 7
    assert np.allclose(lam, 1e6 ** (np.arange(7) / 6.0), rtol=1e-15, atol=0)


LANDSCAPES = [
    (lambda: adamopt.RosenbrockNProblem(N), rosenbrock_n, rosenbrock_n_grad, 0.0005, [0.5] * N),
    (lambda: adamopt.RastriginNProblem(N), rastrigin_n, rastrigin_n_grad, 0.001, [0.1 * (i - 5) for i in range(N)]),
]


@pytest.mark.parametrize("k", range(len(LANDSCAPES) + 1))
def test_the_n_dimensional_landscapes_run_with_their_trace(k):
    if k < len(LANDSCAPES):
        make, f, grad, alpha, start = LANDSCAPES[k]
        problem = make()
    else:
        problem = adamopt.QuadraticProblem(N, 1e3)
        (f, grad), alpha, start = quadratic([float(v) for v in problem.getEigenvalues()]), 0.0015, [0.75] * N
    run = adamopt.run("gd", problem, start=start, alpha=alpha, limit=500)
    check_descent(run, start, f, grad, alpha, N)
    assert problem.getLeftMargin().shape == (N,)


def test_the_n_dimensional_landscapes_refuse_what_they_cannot_be():
    for make in [lambda: adamopt.RosenbrockNProblem(1), lambda: adamopt.RastriginNProblem(0),
                 lambda: adamopt.QuadraticProblem(1, 10.0), lambda: adamopt.QuadraticProblem(4, 0.5),
                 lambda: adamopt.QuadraticProblem(4, math.inf), lambda: adamopt.RastriginNProblem(3, maths="fast")]:
        with pytest.raises(ValueError):
            make()
    # The two-dimensional Rastrigin of the program is untouched: 18 cycles, -2 at the origin.
    assert adamopt.RastriginProblem().funmin([0.0, 0.0]) == -2.0
    assert adamopt.RastriginNProblem(2).funmin([0.0, 0.0]) == 0.0


def replay(problem, pixel, x, y, **options):
    run = adamopt.run("adam", problem, **{x: float(pixel["px"]), y: float(pixel["py"])}, **options)
    return (run.iterations, run.point[0], run.point[1], run.value)


@pytest.mark.parametrize("which", ["landscape", "quadratic", "subclass", "callables"])
def test_the_atlas_maps_a_problem_of_any_dimension(which):
    problem = {"landscape": lambda: adamopt.RosenbrockNProblem(N), "quadratic": lambda: adamopt.QuadraticProblem(N, 1e4),
               "subclass": Bowl, "callables": lambda: (np_f, np_grad)}[which]
    box = BOX if which == "callables" else None
    m = adamopt.atlas("adam", problem(), box=box, start=START, x=("alpha", 1e-3, 0.3, "log"), y=("beta1", 0.5, 0.99),
                      size=(6, 4), limit=200)
    assert m.shape == (4, 6)
    for j, i in [(0, 0), (3, 5), (1, 4), (2, 1)]:
        pixel = m[j, i]
        got = replay(problem(), pixel, "alpha", "beta1", box=box, start=START, limit=200)
        assert got == (pixel["iterations"], pixel["x0"], pixel["x1"], pixel["value"]), (j, i)
        assert pixel["outcome"] in (0, 1, 2)
    if which in ("landscape", "quadratic"):
        again = adamopt.atlas("adam", problem(), start=START, x=("alpha", 1e-3, 0.3, "log"), y=("beta1", 0.5, 0.99),
                              size=(6, 4), limit=200, threads=1)
        assert again.tobytes() == m.tobytes()


def test_a_basin_map_of_a_ten_dimensional_problem_moves_the_first_two_coordinates():
    m = adamopt.atlas("gd", adamopt.RastriginNProblem(N), start=[0.3] * N, x=("x", -1.0, 1.0), y=("y", -1.0, 1.0),
                      size=(4, 3), limit=100, alpha=0.001)
    for j, i in [(0, 0), (2, 3)]:
        pixel = m[j, i]
        start = [float(pixel["px"]), float(pixel["py"])] + [0.3] * (N - 2)
        run = adamopt.run("gd", adamopt.RastriginNProblem(N), start=start, limit=100, alpha=0.001)
        assert (run.iterations, run.point[0], run.point[1], run.value) == (
            pixel["iterations"], pixel["x0"], pixel["x1"], pixel["value"])


def wrong_shape(x):
    return np.zeros(len(x) + 1)


@pytest.mark.parametrize("call, error, words", [
    (lambda: adamopt.run("gd", (np_f, wrong_shape), box=BOX), ValueError, r"grad\(x\) returned an array of shape \(11,\), not \(10,\)"),
    (lambda: adamopt.run("gd", (np_f, lambda x: np.zeros((N, 1))), box=BOX), ValueError, r"shape \(10, 1\)"),
    (lambda: adamopt.run("gd", (np_f, lambda x: None), box=BOX), TypeError, r"grad\(x\) returned None"),
    (lambda: adamopt.run("gd", (lambda x: None, np_grad), box=BOX), TypeError, r"f\(x\) returned NoneType, not a number"),
    (lambda: adamopt.run("gd", (lambda x: x, np_grad), box=BOX), TypeError, r"f\(x\) returned an array of shape \(10,\)"),
    (lambda: adamopt.run("gd", (lambda x: "1", np_grad), box=BOX), TypeError, r"f\(x\) returned str"),
    (lambda: adamopt.run("gd", (np_f, lambda x: ["a"] * N), box=BOX), TypeError, r"grad\(x\)'s value takes numbers"),
    (lambda: adamopt.run("gd", (np_f, np_grad), box=BOX, start=[math.nan] + START[1:]), ValueError, r"coordinate 0 is nan"),
    (lambda: adamopt.run("gd", Bowl(), start=START[:-1] + [math.inf]), ValueError, r"coordinate 9 is inf"),
    (lambda: adamopt.run("gd", Bowl(), start=START[:3]), ValueError, r"start takes 10 numbers"),
    (lambda: adamopt.run("gd", (np_f, np_grad), box=BOX[:-1]), ValueError, r"box takes 2n numbers"),
    (lambda: adamopt.run("gd", (np_f, np_grad), box=[1.0, -1.0] * N), ValueError, r"box: coordinate 0"),
    (lambda: adamopt.run("gd", (np_f, np_grad)), ValueError, r"needs its box"),
    (lambda: adamopt.run("gd", (np_f, 3)), TypeError, r"grad is a int"),
    (lambda: adamopt.run("gd", Bowl(), box=BOX), ValueError, r"a Problem has its own box"),
    (lambda: adamopt.run("gd", Bowl(), function="x^2"), ValueError, r"function and problem exclude each other"),
    (lambda: adamopt.run("gd", 3), TypeError, r"problem takes a landscape's name, a Problem or a pair"),
    (lambda: adamopt.atlas(problem=Bowl(), x=("alpha", 0.1, 1), y=("y", 0, 1), size=(2, 2), client=object()),
     ValueError, r"client takes a landscape named by its name"),
    (lambda: adamopt.atlas(problem=adamopt.RastriginNProblem(1), x=("alpha", 0.1, 1), y=("y", 0, 1), size=(2, 2)),
     ValueError, r"the problem has one"),
])
def test_misuse_names_what_is_wrong(call, error, words):
    with pytest.raises(error, match=words):
        call()


def test_a_problem_whose_box_is_not_its_dimension_is_refused():
    class Short(Bowl):
        def __init__(self):
            super().__init__()
            self.setLeftMargin([-1.0] * 3)
    with pytest.raises(ValueError, match="holds 3 and 10 numbers, not its dimension 10"):
        adamopt.run("gd", Short())


class Failure(Exception):
    pass


def test_an_exception_in_a_callable_reaches_the_caller_as_itself():
    calls = []

    def failing(x):
        calls.append(1)
        if len(calls) == 5:
            raise Failure("at the fifth gradient")
        return np_grad(x)
    with pytest.raises(Failure, match="fifth"):
        adamopt.run("gd", (np_f, failing), box=BOX, start=START)
    calls.clear()
    with pytest.raises(Failure):
        adamopt.atlas("gd", (np_f, failing), box=BOX, start=START, x=("alpha", 0.1, 1), y=("tolerance", 0.1, 1),
                      size=(2, 2))


def test_a_callable_that_changes_its_argument_changes_nothing_of_the_run():
    def grad(x):
        g = np_grad(x)
        x[:] = 100.0
        return g
    a = adamopt.run("gd", (np_f, np_grad), box=BOX, start=START, alpha=0.01, limit=20)
    b = adamopt.run("gd", (np_f, grad), box=BOX, start=START, alpha=0.01, limit=20)
    assert a.lines == b.lines and a.point.tobytes() == b.point.tobytes()
