"""adamopt's gradient methods and landscapes, run exactly as explore runs
them: each run's progress lines byte for byte, its trace bit for bit.

The classes and functions are the C++ library's, compiled into the extension
adamopt._adamopt; this package is what Python imports, and each class says
it is adamopt's (its __module__), so that a pickled object names the public
module."""
from . import _adamopt
from ._adamopt import *  # noqa: F401,F403 (the extension's public names are the package's)
from ._optimizer import Optimizer, optimizer  # noqa: F401 (the stepping object, over _adamopt._Stepper)
from . import _notebook

# The notebook views, in Python over matplotlib (_notebook.py).
Run.plot = _notebook.plot  # noqa: F405 (Run is the extension's)
Run._repr_html_ = _notebook.html  # noqa: F405
animate = _notebook.animate

__doc__ = _adamopt.__doc__

for _name in dir(_adamopt):
    _value = getattr(_adamopt, _name)
    if isinstance(_value, type) and not _name.startswith("_"):
        _value.__module__ = __name__
del _name, _value
