"""The Python module adamopt against explore, whose bytes it promises.

The program's run is compared with tests/data/adamopt_expected.txt (the
expected file, obtained independently: see tests/CMakeLists.txt); every
other run with what explore (EXPLORE, default build/tools/explore) prints
and traces for the same options: the module builds explore's options from
its arguments, so each case checks that mapping, the capture of the lines
and the assembly of the trace, value by value.

    EXPLORE=build/tools/explore .venv/bin/python -m pytest tests/python
"""
import os
import subprocess
import tempfile
import threading

import numpy as np
import pytest

import adamopt

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXPLORE = os.environ.get("EXPLORE", os.path.join(ROOT, "build", "tools", "explore"))


def explore(options):
    """explore's standard output and its trace's columns, as float64 arrays."""
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.txt")
        done = subprocess.run([EXPLORE, *options, "--trace", trace], capture_output=True, text=True, check=True)
        with open(trace, encoding="ascii") as f:
            header, *rows = f.read().splitlines()
    columns = header.split(" ")
    values = np.array([[float(v) for v in row.split(" ")] for row in rows]).reshape(len(rows), len(columns))
    return done.stdout, {name: values[:, k] for k, name in enumerate(columns)}


def same_bits(a, b):
    return a.dtype == np.float64 and a.shape == b.shape and a.tobytes() == b.astype(np.float64).tobytes()


def test_the_program_run_is_the_expected_file():
    with open(os.path.join(ROOT, "tests", "data", "adamopt_expected.txt"), encoding="ascii") as f:
        expected = f.read()
    run = adamopt.run()
    assert run.lines == expected
    assert (run.iterations, run.stop_reason) == (1239, "converged")
    assert run.trace["value"][-1] == run.value and same_bits(run.point, np.array([run.trace["x0"][-1], run.trace["x1"][-1]]))


def hex_pair(a, b):
    return "%s,%s" % (float(a).hex(), float(b).hex())


# Each: the module's arguments, and the same run as explore's options.
CASES = [
    (dict(method=m["name"], limit=300), ["--method", m["name"], "--limit", "300"]) for m in adamopt.methods()
] + [
    (dict(method="momentum", problem="elliptic", alpha=0.01, nesterov=True, limit=300),
     ["--method", "momentum", "--problem", "elliptic", "--alpha", "0.01", "--nesterov", "--limit", "300"]),
    (dict(method="adam", alpha=0.5, maths="portable", limit=300),
     ["--alpha", "0.5", "--maths", "portable", "--limit", "300"]),
    (dict(method="rmsprop", problem="rosenbrock", start=(-1.2, 1.0), alpha=0.001, decay=0.9, tolerance=0.01, limit=500),
     ["--method", "rmsprop", "--problem", "rosenbrock", "--start", hex_pair(-1.2, 1.0), "--alpha", "0.001",
      "--decay", "0.9", "--tolerance", "0.01", "--limit", "500"]),
    (dict(method="adamw", problem="elliptic", alpha=0.05, weight_decay=0.1, amsgrad=True, limit=300),
     ["--method", "adamw", "--problem", "elliptic", "--alpha", "0.05", "--weight-decay", "0.1", "--amsgrad",
      "--limit", "300"]),
    (dict(method="adamw", schedule="cosine:100,0.0001", noise=0.25, limit=300),
     ["--method", "adamw", "--schedule", "cosine:100,0.0001", "--noise", "0.25", "--limit", "300"]),
    (dict(method="gd", problem="elliptic", alpha=0.5, schedule="plateau:0.5,5", limit=300),
     ["--method", "gd", "--problem", "elliptic", "--alpha", "0.5", "--schedule", "plateau:0.5,5", "--limit", "300"]),
    (dict(method="momentum", schedule="sequential:[linear:0.1,1,20],20,[restarts:50,2]", limit=300),
     ["--method", "momentum", "--schedule", "sequential:[linear:0.1,1,20],20,[restarts:50,2]", "--limit", "300"]),
    (dict(method="rprop", problem="elliptic", eta_minus=0.3, eta_plus=1.5, step_min=0.001, step_max=0.1, limit=300),
     ["--method", "rprop", "--problem", "elliptic", "--eta-minus", "0.3", "--eta-plus", "1.5", "--step-min", "0.001",
      "--step-max", "0.1", "--limit", "300"]),
    (dict(method="asgd", t0=5, lambd=0.01, power=0.5, weight_decay=0.1, limit=300),
     ["--method", "asgd", "--t0", "5", "--lambd", "0.01", "--power", "0.5", "--weight-decay", "0.1", "--limit", "300"]),
    (dict(method="adam", noise=0.5, seed=2 ** 64 - 1, limit=300),
     ["--noise", "0.5", "--seed", "18446744073709551615", "--limit", "300"]),
    (dict(method="gd", function="x^2 - y^2 + y^4/4", box=(-2, 2, -2, 2), start=(1.5, 0.1), alpha=0.1, limit=100),
     ["--method", "gd", "--function", "x^2 - y^2 + y^4/4", "--box", "-2,2,-2,2", "--start", hex_pair(1.5, 0.1),
      "--alpha", "0.1", "--limit", "100"]),
    (dict(method="momentum", function="x^2 + y^2 + d*(2 - cos(2*pi*x/l) - cos(2*pi*y/l))", let={"d": 0.1, "l": 0.5},
          alpha=0.2, limit=200),
     ["--method", "momentum", "--function", "x^2 + y^2 + d*(2 - cos(2*pi*x/l) - cos(2*pi*y/l))", "--let", "d=0.1,l=0.5",
      "--alpha", "0.2", "--limit", "200"]),
]


@pytest.mark.parametrize("arguments, options", CASES, ids=[" ".join(o) for _, o in CASES])
def test_a_run_is_explores_bytes_and_its_trace_explores_columns(arguments, options):
    lines, trace = explore(options)
    run = adamopt.run(**arguments)
    assert run.lines == lines
    assert list(run.trace) == list(trace)
    # explore's rows, the iterations as int64.
    assert run.trace["iteration"].dtype == np.int64 and list(run.trace["iteration"]) == list(range(1, len(run) + 1))
    for name, column in trace.items():
        assert same_bits(run.trace[name].astype(np.float64), column), name
    assert run.iterations == len(trace["iteration"]) == len(run)


# Each misuse, the exception it raises and words of its message (explore's).
MISUSES = [
    (dict(gamma=1.0), TypeError, "unexpected keyword argument 'gamma'"),
    (dict(method="gd", beta1=0.5), TypeError, "--beta1 is not a parameter of gd"),
    (dict(nesterov=1), TypeError, "flag"),
    (dict(alpha=0.0), ValueError, "--alpha 0.0 is not positive"),
    (dict(alpha=float("nan")), ValueError, "--alpha takes a finite number"),
    (dict(tolerance=-1.0), ValueError, "--tolerance -1.0 is not positive"),
    (dict(limit=0), ValueError, "limit takes a whole number from 1"),
    (dict(method="adamw", weight_decay=-1.0), ValueError, "--weight-decay -1.0 is refused: it takes 0 or more"),
    (dict(method="rprop", eta_minus=1.0), ValueError, "--eta-minus 1.0 is refused: it takes more than 0 and less than 1"),
    (dict(method="rprop", step_min=60.0), ValueError, "--step-min 60 is refused: it takes at most --step-max (50)"),
    (dict(method="gd", amsgrad=True), TypeError, "--amsgrad is not a parameter of gd"),
    (dict(schedule="cosine:0"), ValueError, "--schedule cosine:0 is not one of constant, step:N,GAMMA"),
    (dict(noise=-0.5), ValueError, "noise takes a finite number, 0 or more, not -0.5"),
    (dict(noise=float("inf")), ValueError, "noise takes a finite number, 0 or more, not inf"),
    (dict(seed=-1), ValueError, "--seed takes a whole number from 0 to 18446744073709551615, not '-1'"),
    (dict(seed=2 ** 64), ValueError, "--seed takes a whole number from 0"),
    (dict(method="adahessian"), ValueError, "unknown method 'adahessian'"),
    (dict(problem="sphere"), ValueError, "unknown problem 'sphere'"),
    (dict(maths="fast"), ValueError, "--maths takes system or portable"),
    (dict(start=(0.5,)), ValueError, "start takes 2 numbers"),
    (dict(function="x^2 +"), ValueError, "the formula ends too soon"),
    (dict(box=(-1, 1, -1, 1)), ValueError, "--box goes with --function"),
]


@pytest.mark.parametrize("arguments, kind, words", MISUSES, ids=[str(a) for a, _, _ in MISUSES])
def test_misuse_raises_with_explores_words(arguments, kind, words):
    with pytest.raises(kind, match=None) as raised:
        adamopt.run(**arguments)
    assert words in str(raised.value)


# Values explore's reading of its words refuses, given to run() as numbers:
# run()'s message is explore's own for the words written here by hand (a
# number not finite as C's %a writes it).
UNREADABLE = [
    (dict(tolerance=float("inf")), ["--tolerance", "inf"]),
    (dict(function="x*y", box=(1, 0, -1, 1)), ["--function", "x*y", "--box", "1,0,-1,1"]),
    (dict(start=(float("nan"), 0)), ["--start", "nan,0"]),
    (dict(function="d*x", let={"d": float("-inf")}), ["--function", "d*x", "--let", "d=-inf"]),
    (dict(alpha={"a,b": 0.5}), ["--alpha", "a,b=0x1p-1"]),
    (dict(seed=2 ** 64), ["--seed", "18446744073709551616"]),
]


@pytest.mark.parametrize("arguments, words", UNREADABLE, ids=[str(a) for a, _ in UNREADABLE])
def test_a_value_explore_cannot_read_is_refused_in_its_words(arguments, words):
    said = subprocess.run([EXPLORE] + words, capture_output=True, text=True)
    assert said.returncode == 2
    with pytest.raises(ValueError) as raised:
        adamopt.run(**arguments)
    assert "explore: " + str(raised.value) + "\n" in said.stderr


def test_the_catalogue_is_explores_list():
    listed = subprocess.run([EXPLORE, "--list", "methods"], capture_output=True, text=True, check=True).stdout
    assert [m["name"] for m in adamopt.methods()] == [line.split(" ")[0] for line in listed.splitlines()]
    adam = adamopt.methods()[0]
    # The program's defaults; AMSGrad and the weight decay off.
    assert {p["name"]: p["default"] for p in adam["parameters"]} == {"alpha": 0.0001, "beta1": 0.9, "beta2": 0.99,
                                                                     "epsilon": 0.01, "amsgrad": 0, "weight_decay": 0}
    assert [l["name"] for l in adamopt.landscapes()][0] == "rastrigin"


def test_two_threads_each_get_their_own_bytes():
    # Long enough that the two overlap; run without the GIL, each is its own.
    expected = {alpha: adamopt.run(method="gd", alpha=alpha, limit=20000).lines for alpha in (0.0001, 0.0002)}
    got = {}
    threads = [threading.Thread(target=lambda a=a: got.__setitem__(a, adamopt.run(method="gd", alpha=a, limit=20000).lines))
               for a in expected]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert got == expected


def test_the_portable_maths_are_the_twins_bits_on_floats_and_arrays(monkeypatch):
    # The Python twin (python/portable_maths.py), a transcription in Python
    # floats, is the independent side; the arguments span the programs'
    # ranges and the doubles' extremes.
    # On the path for this test only: python/ holds the package's sources,
    # which later tests' child interpreters must not import for adamopt.
    monkeypatch.syspath_prepend(os.path.join(ROOT, "python"))
    import portable_maths as twin
    rng = np.random.default_rng(100)
    xs = np.concatenate([rng.uniform(-40.0, 40.0, 400), rng.uniform(-1.0, 1.0, 100) * 10.0 ** rng.integers(-300, 300, 100),
                         [0.0, -0.0, 1e-310, 710.0, -745.0, np.inf, -np.inf, np.nan]])
    for name in ["sin", "cos", "tan", "exp", "tanh", "atan"]:
        ours, theirs = getattr(adamopt.portable, name), getattr(twin, name)
        assert same_bits(ours(xs), np.array([theirs(float(x)) for x in xs])), name
        assert ours(1.25) == theirs(1.25)
    positive = np.abs(xs)
    assert same_bits(adamopt.portable.log(positive), np.array([twin.log(float(x)) for x in positive]))
    ys = rng.uniform(-3.0, 3.0, positive.size)
    assert same_bits(adamopt.portable.pow(positive, ys), np.array([twin.pow(float(x), float(y)) for x, y in zip(positive, ys)]))


def test_the_stub_names_what_the_module_holds():
    # The package's stub is what editors read: every public name of the module and
    # of each class is in it, and nothing else. The build writes it (python/stub.cpp)
    # beside the installed package.
    import ast
    with open(os.path.join(os.path.dirname(adamopt.__file__), "__init__.pyi"), encoding="utf-8") as f:
        stub = ast.parse(f.read())
    top = {node.name: node for node in stub.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    assert set(top) == {name for name in dir(adamopt) if not name.startswith("_")}

    def members(name):
        node = top[name]
        own = {n.name for n in node.body if isinstance(n, ast.FunctionDef) and not n.name.startswith("_")}
        own |= {n.target.id for n in node.body if isinstance(n, ast.AnnAssign)}
        for base in node.bases:
            if isinstance(base, ast.Name) and base.id in top:
                own |= members(base.id)
        return own

    for name, node in top.items():
        if isinstance(node, ast.ClassDef) and name != "FormulaError":
            assert members(name) == {a for a in dir(getattr(adamopt, name)) if not a.startswith("_")}, name
