"""adamopt's gradient methods and landscapes, run exactly as explore runs
them: each run's progress lines byte for byte, its trace bit for bit.

The classes and functions are the C++ library's, compiled into the extension
adamopt._adamopt; this package is what Python imports, and each class says
it is adamopt's (its __module__), so that a pickled object names the public
module. run() and atlas() are the extension's, behind a Python function of
the same name: one that pickles by name (for a process pool's workers) and
whose signature inspect reads, built from the extension's own defaults."""
import ast as _ast
import inspect as _inspect

import numpy as _numpy  # noqa: F401 (numpy first: the extension's arrays are numpy's)

from . import _adamopt
from ._adamopt import *  # noqa: F401,F403 (the extension's public names are the package's)
from ._optimizer import Optimizer, optimizer  # noqa: F401 (the stepping object, over _adamopt._Stepper)
from . import _notebook

# The notebook views, in Python over matplotlib (_notebook.py).
Run.plot = _notebook.plot  # noqa: F405 (Run is the extension's)
Run._repr_html_ = _notebook.html  # noqa: F405
animate = _notebook.animate

__doc__ = _adamopt.__doc__
__version__ = _adamopt.__version__

for _name in dir(_adamopt):
    _value = getattr(_adamopt, _name)
    if isinstance(_value, type) and not _name.startswith("_"):
        _value.__module__ = __name__
del _name, _value


def _signature(function):
    """The signature pybind11 writes on the first line of function's
    docstring, its defaults the values the extension holds, read back."""
    line = function.__doc__.splitlines()[0]
    text = line[line.index("("):line.rindex(")") + 1]
    node = _ast.parse("def f" + text + ": pass").body[0].args
    kind = _inspect.Parameter
    parameters = []
    plain = node.posonlyargs + node.args
    for i, arg in enumerate(plain):
        default = node.defaults[i - (len(plain) - len(node.defaults))] if i >= len(plain) - len(node.defaults) else None
        parameters.append(kind(arg.arg, kind.POSITIONAL_OR_KEYWORD,
                               default=kind.empty if default is None else _ast.literal_eval(default)))
    for arg, default in zip(node.kwonlyargs, node.kw_defaults):
        parameters.append(kind(arg.arg, kind.KEYWORD_ONLY,
                               default=kind.empty if default is None else _ast.literal_eval(default)))
    if node.kwarg is not None:
        parameters.append(kind("parameters", kind.VAR_KEYWORD))
    return _inspect.Signature(parameters)


def _public(function):
    def call(*args, **kwargs):
        return function(*args, **kwargs)

    call.__name__ = call.__qualname__ = function.__name__
    call.__module__ = __name__
    call.__doc__ = function.__doc__.split("\n", 2)[-1].strip() if function.__doc__.startswith(function.__name__) \
        else function.__doc__
    call.__signature__ = _signature(function)
    return call


run = _public(_adamopt.run)
atlas = _public(_adamopt.atlas)
