"""adamopt's gradient methods and landscapes, run exactly as explore runs
them: each run's progress lines byte for byte, its trace bit for bit."""
from typing import Any, Dict, List, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

class Run:
    """One run: its progress lines, its trace and where it stopped."""

    lines: str
    """The progress lines, byte for byte explore's standard output."""
    trace: Dict[str, npt.NDArray[np.float64]]
    """explore --trace's columns (iteration, value, x0, x1, gradient0, ...), one float64 array each."""
    iterations: int
    """How many iterations the run took."""
    stop_reason: str
    """Why it stopped: "converged", "not a number" or "iteration limit"."""
    value: float
    """f at the point where it stopped."""
    @property
    def point(self) -> npt.NDArray[np.float64]:
        """The point where it stopped."""

def run(method: str = "adam", problem: str = "rastrigin", *, function: Optional[str] = None,
        box: Optional[Sequence[float]] = None, start: Optional[Sequence[float]] = None, maths: str = "system",
        tolerance: float = 0.001, limit: int = 100000, **parameters: Any) -> Run:
    """Runs a method on a landscape, or on a typed function on its box, as explore does.

    The method's parameters are keyword arguments named as explore's options, with _ for -
    (alpha=, beta1=, nesterov=True). An unknown keyword, or a parameter the method does not
    use, raises TypeError; a value explore refuses or would ignore raises ValueError.
    """

def methods() -> List[Dict[str, Any]]:
    """The methods: name, label, colour, parameters with their defaults, state columns, update lines."""

def landscapes() -> List[Dict[str, Any]]:
    """The landscapes: name, label, title, box, minimum and minima, colour scale."""

class portable:
    """The portable maths, from +, -, *, / and sqrt alone: the same bits on every machine.

    Each takes floats or float64 arrays (elementwise) and gives the C++ functions' bits.
    """

    @staticmethod
    def sin(x: Union[float, npt.ArrayLike]) -> Any: ...
    @staticmethod
    def cos(x: Union[float, npt.ArrayLike]) -> Any: ...
    @staticmethod
    def tan(x: Union[float, npt.ArrayLike]) -> Any: ...
    @staticmethod
    def exp(x: Union[float, npt.ArrayLike]) -> Any: ...
    @staticmethod
    def log(x: Union[float, npt.ArrayLike]) -> Any:
        """The natural logarithm."""
    @staticmethod
    def pow(x: Union[float, npt.ArrayLike], y: Union[float, npt.ArrayLike]) -> Any:
        """x to the power y."""
    @staticmethod
    def tanh(x: Union[float, npt.ArrayLike]) -> Any: ...
    @staticmethod
    def atan(x: Union[float, npt.ArrayLike]) -> Any: ...
