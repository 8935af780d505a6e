"""Every method of the catalogue through its Python class, its run() name and
its stub: the rows come from explore --list catalogue (EXPLORE, default
build/tools/explore), so that a method added to the catalogue is exercised
here with no change to this file.

Expected values: each class's run is explore's trace for the same method,
parameters and start (the last row's point and state columns, read back
from their 17 digits); each default is the row's, as explore's JSON writes
it; the stub is the installed package's, as the build wrote it.
"""
import ast
import json
import os
import subprocess
import tempfile

import numpy as np
import pytest

import adamopt

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXPLORE = os.environ.get("EXPLORE", os.path.join(ROOT, "build", "tools", "explore"))
CATALOGUE = json.loads(subprocess.run([EXPLORE, "--list", "catalogue"], check=True, capture_output=True,
                                      text=True).stdout)
ROWS = CATALOGUE["methods"]
IDS = [row["name"] for row in ROWS]
START = [-3.0, 2.0]


def last_row(name, options):
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.txt")
        subprocess.run([EXPLORE, "--method", name, "--problem", "elliptic", "--start", "-3,2", *options,
                        "--trace", trace, "--quiet"], check=True, capture_output=True)
        with open(trace, encoding="ascii") as f:
            header, *rows = f.read().splitlines()
    return dict(zip(header.split(" "), (float(v) for v in rows[-1].split(" "))))


@pytest.mark.parametrize("row", ROWS, ids=IDS)
def test_each_rows_class_runs_as_explore_does(row):
    cls = getattr(adamopt, row["python"])
    assert issubclass(cls, adamopt.Method) and cls.__module__ == "adamopt"
    method = cls(adamopt.EllipticProblem())
    # Each parameter starts at the row's default, and the repr names it as run() takes it.
    for p in row["parameters"]:
        held = getattr(method, "get" + p["accessor"])()
        assert held == (bool(p["default"]) if p["flag"] else p["default"]), p["name"]
        assert f"{p['name'].replace('-', '_')}=" in repr(method)
    # 40 iterations at α = 0.01, set through the class, against explore's trace.
    method.setAlpha(0.01)
    method.setIterationLimit(40)
    method.setObserver(None)
    method.Solve(START)
    native = last_row(row["name"], ["--alpha", "0.01", "--limit", "40"])
    assert method.getIterations() == native["iteration"]
    assert method.getBest().tolist() == [native["x0"], native["x1"]]
    for column in row["state"]:
        if column["traced"] and column["accessor"]:
            held = getattr(method, "get" + column["accessor"])()
            assert held.tolist() == [native[column["name"] + "0"], native[column["name"] + "1"]], column["name"]
    # run() under the row's name gives the same run.
    run = adamopt.run(row["name"], "elliptic", start=START, alpha=0.01, limit=40, record="none")
    assert run.point.tolist() == method.getBest().tolist() and run.iterations == method.getIterations()


@pytest.mark.parametrize("row", ROWS, ids=IDS)
def test_each_setter_stores_a_value_or_refuses_it_keeping_the_old(row):
    method = getattr(adamopt, row["python"])(adamopt.EllipticProblem())
    for p in row["parameters"]:
        set_, get = getattr(method, "set" + p["accessor"]), getattr(method, "get" + p["accessor"])
        if p["flag"]:
            set_(True)
            assert get() is True
            with pytest.raises(TypeError, match="is a flag: True or False"):
                set_(1)
            set_(False)
            assert get() is False
            continue
        with pytest.raises(TypeError, match="a real number"):
            set_("0.5")
        # Half the default (or 0.25 for a default of 0): stored, or refused as run() refuses it.
        value = p["default"] / 2 if p["default"] > 0 else 0.25
        try:
            set_(value)
        except ValueError:
            assert get() == p["default"], p["name"]
            with pytest.raises(ValueError):
                adamopt.run(row["name"], limit=1, **{p["name"].replace("-", "_"): value})
        else:
            assert get() == value, p["name"]
        # A value that is not positive, ignored by the C++ setter, is refused; the value stays.
        before = get()
        with pytest.raises(ValueError):
            set_(-1.0)
        assert get() == before


@pytest.mark.parametrize("row", ROWS, ids=IDS)
def test_the_constructor_takes_the_parameters_as_run_does(row):
    cls = getattr(adamopt, row["python"])
    problem = adamopt.EllipticProblem()
    flags = {p["name"].replace("-", "_"): True for p in row["parameters"] if p["flag"]}
    made = cls(problem, alpha=0.01, **flags)
    assert made.getAlpha() == 0.01 and all(getattr(made, "get" + p["accessor"])() for p in row["parameters"] if p["flag"])
    # torch's lr= is the step size in every row.
    assert cls(problem, lr=0.01).getAlpha() == 0.01
    with pytest.raises(TypeError, match="name one parameter"):
        cls(problem, lr=0.01, alpha=0.01)
    with pytest.raises(ValueError, match="is not positive"):
        cls(problem, alpha=-1.0)
    with pytest.raises(TypeError, match="unexpected keyword argument 'no_such_parameter'"):
        cls(problem, no_such_parameter=1.0)
    # Another method's parameter is refused as run() refuses it.
    own = {p["name"] for p in row["parameters"]}
    other = next((p for r in ROWS for p in r["parameters"] if p["name"] not in own and not p["flag"]), None)
    if other is not None:
        with pytest.raises(TypeError, match="is not a parameter of"):
            cls(problem, **{other["name"].replace("-", "_"): other["default"]})


@pytest.mark.parametrize("row", ROWS, ids=IDS)
def test_torch_names_give_the_options_they_name(row):
    # Each keyword of the row's PyTorch counterpart that is not one of adamopt's own
    # names (lr=, betas=, eps=, ...) gives run() the parameters it names.
    own = {p["name"].replace("-", "_") for r in ROWS for p in r["parameters"]}
    defaults = {p["name"]: p["default"] for p in row["parameters"]}
    for argument in row["torch"]["arguments"]:
        if argument["keyword"] in own:
            continue
        values = [defaults[name] / 2 if defaults[name] > 0 else 0.25 for name in argument["parameters"]]
        given = values[0] if len(values) == 1 else tuple(values)
        named = {name.replace("-", "_"): v for name, v in zip(argument["parameters"], values)}
        try:
            theirs = adamopt.run(row["name"], "elliptic", limit=20, record="none", **{argument["keyword"]: given})
        except ValueError:
            with pytest.raises(ValueError):
                adamopt.run(row["name"], "elliptic", limit=20, record="none", **named)
            continue
        ours = adamopt.run(row["name"], "elliptic", limit=20, record="none", **named)
        assert theirs.point.tolist() == ours.point.tolist(), argument["keyword"]


def stub_classes():
    with open(os.path.join(os.path.dirname(adamopt.__file__), "__init__.pyi"), encoding="utf-8") as f:
        tree = ast.parse(f.read())
    return {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}


def arguments(function):
    """A function's argument names, from the signature pybind11 writes first in its docstring,
    and whether it takes keyword arguments beside them (**kwargs)."""
    line = function.__doc__.splitlines()[0]
    inside = line[line.index("(") + 1:line.rindex(")")]
    names = [part.split(":")[0].strip() for part in inside.split(",") if part.strip()]
    return [n for n in names if not n.startswith("*")], "**kwargs" in names


@pytest.mark.parametrize("row", ROWS, ids=IDS)
def test_the_stub_has_each_rows_class_as_the_module_binds_it(row):
    # The stub the build wrote: the class, its base, and each method with the
    # module's own argument names.
    node = stub_classes()[row["python"]]
    cls = getattr(adamopt, row["python"])
    assert [base.id for base in node.bases] == [cls.__bases__[0].__name__]
    for function in (n for n in node.body if isinstance(n, ast.FunctionDef)):
        stub = [a.arg for a in function.args.args], function.args.kwarg is not None
        assert stub == arguments(getattr(cls, function.name)), function.name
    assert {n.name for n in node.body if isinstance(n, ast.FunctionDef)} == \
        {name for name in vars(cls) if not name.startswith("_") or name == "__init__"}
