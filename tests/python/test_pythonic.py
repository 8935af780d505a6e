"""The module as a user of numpy and torch.optim expects it: TypeErrors that
name the argument, setters that refuse what run() refuses, torch.optim's
names, Run as a value (pickled, compared, read-only, iterated), the
signatures, the version and the reprs.

Expected values: the refusals' words are explore's (its usage and its
refusals); torch.optim's ranges are torch 1.13's (0 <= beta < 1, Adadelta's
0 <= rho <= 1); the
version is read here from CMakeLists.txt's project() line; run()'s defaults
from explore's usage text.
"""
import concurrent.futures
import functools
import inspect
import math
import multiprocessing
import os
import pickle
import re
import subprocess

import numpy as np
import pytest

import adamopt

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXPLORE = os.environ.get("EXPLORE", os.path.join(ROOT, "build", "tools", "explore"))


class Sphere(adamopt.Problem):
    def __init__(self, gradient=None, value=None):
        super().__init__(2)
        self.setLeftMargin(np.array([-1.0, -1.0]))
        self.setRightMargin((1, 1))
        self.g, self.f = gradient, value

    def funmin(self, x):
        return self.f if self.f is not None else x[0] * x[0] + x[1] * x[1]

    def gradient(self, x):
        return self.g if self.g is not None else [x[0] + x[0], x[1] + x[1]]


# Each misuse of a type, the words that name the argument and what it takes.
TYPES = [
    (lambda: adamopt.run(alpha="0.01"), "run(): alpha takes a real number, not str '0.01'"),
    (lambda: adamopt.run(alpha=None), "run(): alpha takes a real number, not None"),
    (lambda: adamopt.run(alpha=True), "run(): alpha takes a real number, not bool True"),
    (lambda: adamopt.run(alpha=np.array([0.1, 0.2])), "alpha takes a real number, not a 1-D numpy.ndarray of shape (2,)"),
    (lambda: adamopt.run(start=np.zeros((2, 1))), "run(): start takes 2 real numbers (a sequence or a 1-D array), "
                                                  "not a 2-D numpy.ndarray of shape (2, 1)"),
    (lambda: adamopt.run(start="0.5,0.5"), "run(): start takes 2 real numbers"),
    (lambda: adamopt.run(start=[0.5, None]), "run(): start takes 2 real numbers"),
    (lambda: adamopt.run(box=[-1, 1, "a", 1], function="x"), "run(): box takes 4 real numbers"),
    (lambda: adamopt.run(function=3), "run(): function takes a str, not int"),
    (lambda: adamopt.run(nesterov="yes", method="momentum"), "nesterov is a flag: True or False"),
    (lambda: adamopt.run(betas=0.9), "run(): betas takes 2 real numbers"),
    (lambda: adamopt.AdamMethod(adamopt.RastriginProblem()).Solve(np.zeros((1, 2))),
     "Solve(): start takes real numbers (a sequence or a 1-D array), not a 2-D numpy.ndarray"),
    (lambda: adamopt.AdamMethod(adamopt.RastriginProblem()).setAlpha("0.1"), "alpha takes a real number, not str"),
    (lambda: adamopt.AdamMethod(adamopt.RastriginProblem()).setAmsgrad(1), "amsgrad is a flag: True or False"),
    (lambda: adamopt.AdamMethod(adamopt.RastriginProblem()).setObserver(3), "setObserver() takes None or a callable"),
    (lambda: adamopt.GradientDescentMethod(Sphere(gradient=None, value="1")).Solve([0.5, 0.5]),
     "Sphere.funmin(x) returns a real number, not str '1'"),
    (lambda: adamopt.GradientDescentMethod(Sphere(gradient=[[1.0, 2.0]])).Solve([0.5, 0.5]),
     "Sphere.gradient(x) returns 2 real numbers (a sequence or a 1-D array), not list"),
    (lambda: adamopt.GradientDescentMethod(Sphere(gradient=np.ones((2, 2)))).Solve([0.5, 0.5]),
     "Sphere.gradient(x) returns 2 real numbers (a sequence or a 1-D array), not a 2-D numpy.ndarray"),
    (lambda: Sphere().setLeftMargin(None), "setLeftMargin(): bounds takes real numbers"),
]


@pytest.mark.parametrize("misuse, words", TYPES, ids=[w for _, w in TYPES])
def test_a_wrong_type_is_a_type_error_naming_the_argument(misuse, words):
    with pytest.raises(TypeError) as raised:
        misuse()
    assert words in str(raised.value)


def test_a_gradient_returning_none_names_the_function():
    sphere = Sphere()
    sphere.gradient = lambda x: None
    with pytest.raises(TypeError, match=r"gradient\(x\) returns 2 real numbers .*, not None"):
        adamopt.GradientDescentMethod(sphere).Solve([0.5, 0.5])


def test_arrays_and_scalars_of_numpy_and_torch_are_numbers():
    # The same run from a list, a float32 array (its numbers exactly) and
    # numpy scalars.
    base = adamopt.run(start=[0.5, -0.25], alpha=0.001, limit=200)
    assert adamopt.run(start=np.array([0.5, -0.25], dtype=np.float32), alpha=np.float64(0.001), limit=200) == base
    assert adamopt.run(start=(0.5, -0.25), alpha=np.array(0.001), limit=np.int64(200).item()) == base
    os.environ.setdefault("ATEN_CPU_CAPABILITY", "default")
    torch = pytest.importorskip("torch")
    assert adamopt.run(start=torch.tensor([0.5, -0.25], dtype=torch.float64), alpha=torch.tensor(0.001, dtype=torch.float64),
                       limit=200) == base
    with pytest.raises(TypeError, match="start takes 2 real numbers"):
        adamopt.run(start=torch.tensor([0.5, -0.25], requires_grad=True))


# Each setter's misuse, and run()'s misuse of the same value: the same
# ValueError, the method keeping its value.
SETTERS = [
    (adamopt.AdamMethod, "setAlpha", -1.0, dict(alpha=-1.0), "--alpha -1.0 is not positive"),
    (adamopt.AdamMethod, "setAlpha", math.nan, dict(alpha=math.nan), "--alpha takes a finite number"),
    (adamopt.AdamMethod, "setBeta1", math.nan, dict(beta1=math.nan), "--beta1 takes a finite number"),
    (adamopt.AdamMethod, "setBeta1", 1.5, dict(beta1=1.5), "--beta1 1.5 is refused: it takes a number below 1"),
    (adamopt.AdamMethod, "setBeta2", 1.0, dict(beta2=1.0), "--beta2 1.0 is refused: it takes a number below 1"),
    (adamopt.AdamMethod, "setBeta1", 0.0, dict(beta1=0.0), "--beta1 0.0 is not positive"),
    (adamopt.AdamWMethod, "setBeta2", 1.0, dict(method="adamw", beta2=1.0), "--beta2 1.0 is refused"),
    (adamopt.TorchAdamMethod, "setBeta1", 1.0, dict(method="torch-adam", beta1=1.0), "--beta1 1.0 is refused"),
    (adamopt.TorchAdamMethod, "setWeightDecay", -1.0, dict(method="torch-adam", weight_decay=-1.0),
     "--weight-decay -1.0 is refused"),
    (adamopt.NAdamMethod, "setBeta1", 2.0, dict(method="nadam", beta1=2.0), "--beta1 2.0 is refused"),
    (adamopt.RAdamMethod, "setBeta2", 1.0, dict(method="radam", beta2=1.0), "--beta2 1.0 is refused"),
    (adamopt.AdamaxMethod, "setBeta1", 1.0, dict(method="adamax", beta1=1.0), "--beta1 1.0 is refused"),
    (adamopt.AdadeltaMethod, "setDecay", 1.5, dict(method="adadelta", decay=1.5),
     "--decay 1.5 is refused: it takes a number of at most 1"),
    (adamopt.AdamMethod, "setEpsilon", 0.0, dict(epsilon=0.0), "--epsilon 0.0 is not positive"),
    (adamopt.AdamMethod, "setWeightDecay", -1.0, dict(weight_decay=-1.0), "--weight-decay -1.0 is refused"),
    (adamopt.RMSPropMethod, "setDecay", -0.5, dict(method="rmsprop", decay=-0.5), "--decay -0.5 is not positive"),
    (adamopt.RpropMethod, "setStepMin", 60.0, dict(method="rprop", step_min=60.0),
     "--step-min 60 is refused: it takes at most --step-max (50)"),
    (adamopt.RpropMethod, "setEtaPlus", 1.0, dict(method="rprop", eta_plus=1.0), "--eta-plus 1.0 is refused"),
    (adamopt.MomentumMethod, "setMomentum", 0.0, dict(method="momentum", momentum=0.0),
     "--momentum 0.0 is not positive"),
    (adamopt.AdamMethod, "setTolerance", 0.0, dict(tolerance=0.0), "--tolerance 0.0 is not positive"),
    (adamopt.AdamMethod, "setIterationLimit", 0, dict(limit=0), "limit takes a whole number from 1"),
]


@pytest.mark.parametrize("make, setter, bad, arguments, words", SETTERS, ids=["%s(%r)" % (s[1], s[2]) for s in SETTERS])
def test_a_setter_refuses_what_run_refuses_and_keeps_its_value(make, setter, bad, arguments, words):
    method = make(adamopt.EllipticProblem())
    getter = getattr(method, "get" + setter[3:])
    kept = getter()
    with pytest.raises(ValueError) as raised:
        getattr(method, setter)(bad)
    assert words in str(raised.value)
    assert getter() == kept
    with pytest.raises(ValueError) as ran:
        adamopt.run(**arguments)
    assert words in str(ran.value)


def test_a_flag_that_a_value_excludes_is_refused_by_the_setter():
    # explore refuses a dampening beside Nesterov's momentum.
    words = subprocess.run([EXPLORE, "--method", "momentum", "--nesterov", "--dampening", "0.5"],
                           capture_output=True, text=True).stderr
    assert "--dampening 0.5 is refused: it takes 0 with --nesterov" in words
    momentum = adamopt.MomentumMethod(adamopt.EllipticProblem())
    momentum.setDampening(0.5)
    with pytest.raises(ValueError, match="--dampening 0.5 is refused: it takes 0 with --nesterov"):
        momentum.setNesterov(True)
    assert momentum.getNesterov() is False


def test_explore_still_runs_a_beta_of_one_or_more():
    # Only the Python module refuses it, as torch.optim does.
    done = subprocess.run([EXPLORE, "--beta1", "1.5", "--limit", "3"], capture_output=True, text=True)
    assert done.returncode == 0 and done.stdout.count("\n") == 3


def test_problem_and_function_exclude_each_other_and_a_bad_function_is_a_formula_error():
    with pytest.raises(ValueError, match="--function and --problem exclude each other"):
        adamopt.run("gd", "rosenbrock", function="x^2+y^2")
    with pytest.raises(adamopt.FormulaError) as raised:
        adamopt.run(function="x^2 + (y")
    # "x^2 + (y" ends too soon: reading stops at its length, 8.
    assert raised.value.position == 8 and "function: " in str(raised.value)
    typed = adamopt.run(function="x^2+y^2", limit=3)
    assert typed.problem is None and typed.function == "x^2+y^2"
    assert adamopt.run(limit=3).problem == "rastrigin"


# torch.optim's names, and adamopt's run they give.
TORCH = [
    (dict(lr=0.01), dict(alpha=0.01)),
    (dict(lr=0.01, betas=(0.8, 0.95), eps=1e-3), dict(alpha=0.01, beta1=0.8, beta2=0.95, epsilon=1e-3)),
    (dict(method="adamw", lr=0.01, betas=[0.8, 0.95], weight_decay=0.1),
     dict(method="adamw", alpha=0.01, beta1=0.8, beta2=0.95, weight_decay=0.1)),
    (dict(method="adadelta", lr=0.5, rho=0.8), dict(method="adadelta", alpha=0.5, decay=0.8)),
    (dict(method="rprop", etas=(0.4, 1.3), step_sizes=(1e-5, 20)),
     dict(method="rprop", eta_minus=0.4, eta_plus=1.3, step_min=1e-5, step_max=20)),
    (dict(method="rmsprop", lr=0.001, rho=0.9), dict(method="rmsprop", alpha=0.001, decay=0.9)),
]


@pytest.mark.parametrize("torch_names, ours", TORCH, ids=[str(t) for t, _ in TORCH])
def test_torch_names_are_adamopts_parameters(torch_names, ours):
    assert adamopt.run(limit=200, **torch_names) == adamopt.run(limit=200, **ours)


@pytest.mark.parametrize("arguments, words", [
    (dict(lr=0.01, alpha=0.01), "run(): lr and alpha name one parameter, --alpha: give one of them"),
    (dict(method="rmsprop", lr=0.01, alpha=0.99), "torch.optim.RMSprop's alpha, the square average's decay, is decay="),
    (dict(method="asgd", lr=0.01, alpha=0.75), "torch.optim.ASGD's alpha, the power of eta's decay, is power="),
    (dict(betas=(0.9, 0.99), beta2=0.9), "name one parameter, --beta2"),
    (dict(eps=1e-8, epsilon=1e-8), "name one parameter, --epsilon"),
    (dict(method="gd", betas=(0.9, 0.99)), "--beta1 is not a parameter of gd"),
    (dict(foreach=False), "unexpected keyword argument 'foreach'"),
])
def test_a_parameter_named_twice_or_unknown_is_a_type_error(arguments, words):
    with pytest.raises(TypeError) as raised:
        adamopt.run(**arguments)
    assert words in str(raised.value)


def test_a_run_is_a_value_that_pickles_and_compares():
    run = adamopt.run(limit=300)
    again = pickle.loads(pickle.dumps(run))
    assert again == run and not (again != run) and run != adamopt.run(limit=301)
    assert again.trace["x0"].flags.writeable is False
    assert run != "a run"
    with pytest.raises(TypeError):
        hash(run)


def test_a_process_pool_runs_runs():
    # Spawned workers: fresh interpreters that find run by its name.
    work = functools.partial(adamopt.run, limit=300)
    with concurrent.futures.ProcessPoolExecutor(max_workers=2, mp_context=multiprocessing.get_context("spawn")) as pool:
        assert list(pool.map(work, ["adam", "gd", "rmsprop"])) == [work(m) for m in ["adam", "gd", "rmsprop"]]


def test_a_run_is_read_only_and_iterates_as_its_observer_saw_it():
    run = adamopt.run(limit=100)
    for array in (run.trace["value"], run.point, run.start):
        with pytest.raises(ValueError):
            array[0] = 1.0
    with pytest.raises(TypeError):
        run.trace["value"] = None
    with pytest.raises(AttributeError):
        run.iterations = 3
    seen = []
    adam = adamopt.AdamMethod(adamopt.RastriginProblem())
    adam.setIterationLimit(100)
    adam.setObserver(lambda i, v, x: seen.append((i, v, tuple(x))))
    adam.Solve(run.start)
    rows = [(i, v, tuple(x)) for i, v, x in run]
    assert len(run) == 100 and rows == seen
    assert type(rows[0][0]) is int and type(rows[0][1]) is float
    # The run started from Run.start: its first step, gradient descent's
    # rule on the problem's gradient there, is the trace's first row.
    first = adamopt.run("gd", start=run.start, alpha=0.01, limit=1)
    g = adamopt.RastriginProblem().gradient(list(run.start))
    assert first.trace["x0"][0] == run.start[0] - 0.01 * g[0] and first.trace["x1"][0] == run.start[1] - 0.01 * g[1]


def test_run_has_a_signature_from_the_extension_and_its_defaults_are_explores():
    signature = inspect.signature(adamopt.run)
    usage = subprocess.run([EXPLORE, "--help"], capture_output=True, text=True).stdout
    tolerance = float(re.search(r"--tolerance T: RMS gradient to stop below \(([0-9.e-]+)\)", usage).group(1))
    limit = int(re.search(r"--limit N: most iterations \(([0-9]+)\)", usage).group(1))
    assert list(signature.parameters)[:2] == ["method", "problem"]
    assert signature.parameters["method"].default == adamopt.methods()[0]["name"] == "adam"
    assert (signature.parameters["tolerance"].default, signature.parameters["limit"].default) == (tolerance, limit)
    assert signature.parameters["problem"].default is None
    assert signature.parameters["record"].default == "lines" and signature.parameters["every"].default == 1
    assert signature.parameters["limit"].kind is inspect.Parameter.KEYWORD_ONLY
    assert list(signature.parameters.values())[-1].kind is inspect.Parameter.VAR_KEYWORD
    assert signature.bind("gd", "elliptic", alpha=0.1).arguments["parameters"] == {"alpha": 0.1}
    assert "x" in inspect.signature(adamopt.atlas).parameters


def test_the_version_is_the_projects():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        version = re.search(r"project\(adamopt VERSION ([0-9.]+)", f.read()).group(1)
    assert adamopt.__version__ == version


def test_methods_name_each_parameter_as_its_keyword():
    for row in adamopt.methods():
        for p in row["parameters"]:
            assert p["name"] == p["option"][2:].replace("-", "_")
            value = True if p["flag"] else (p["default"] if p["default"] > 0 else 1.0)
            adamopt.run(row["name"], limit=2, **{p["name"]: value})


def test_reprs_say_what_an_object_is_and_its_parameters():
    adam = adamopt.AdamMethod(adamopt.RastriginProblem())
    adam.setAlpha(0.01)
    assert repr(adam) == ("<adamopt.AdamMethod: alpha=0.01, beta1=0.9, beta2=0.99, epsilon=0.01, amsgrad=False, "
                          "weight_decay=0.0, tolerance=0.001, limit=None>")
    assert repr(adamopt.RastriginProblem()) == "<adamopt.RastriginProblem: dimension 2 on [-1.0, 1.0] x [-1.0, 1.0]>"
    assert repr(adamopt.ExpressionProblem("x^2+y")) == \
        "<adamopt.ExpressionProblem 'x^2+y': dimension 2 on [-1.0, 1.0] x [-1.0, 1.0]>"
    assert repr(Sphere()).startswith("<Sphere: dimension 2 on")
    run = adamopt.run("gd", "elliptic", alpha=0.1, limit=50)
    assert repr(run) == "<adamopt.Run gd on elliptic: %d iterations, %s at value %r>" % (
        run.iterations, run.stop_reason, run.value)
