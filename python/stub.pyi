# The stub of the package adamopt (adamopt/__init__.pyi as installed): this
# text, its torch.optim names and then a class per row of the catalogue,
# written by the build (python/stub.cpp).
"""adamopt's gradient methods and landscapes, run exactly as explore runs
them: each run's progress lines byte for byte, its trace bit for bit."""
import os
from typing import Any, Callable, Dict, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str
"""The project's version (CMakeLists.txt's)."""

# A real number: a Python int or float, or a numpy (or torch) scalar or 0-d array; not a bool.
Real = Union[float, int, np.integer[Any], np.floating[Any], npt.NDArray[Any]]
# Real numbers: a sequence of them, or a 1-D array (numpy's, torch's).
Reals = Union[Sequence[float], npt.ArrayLike]
# Called with (iteration, value, point), as C++'s observer; False ends the run.
Observer = Callable[[int, float, npt.NDArray[np.float64]], Optional[bool]]

class Run:
    """One run: its progress lines, its trace and where it stopped; a value (compared with ==, pickled,
    read-only). len(run) is the number of the trace's rows; iterating gives each row as (iteration, value,
    point), the observer's order."""

    @property
    def lines(self) -> str:
        """The progress lines, byte for byte explore's standard output ("" unless record="lines")."""
    @property
    def trace(self) -> Mapping[str, npt.NDArray[Any]]:
        """explore --trace's columns (iteration, value, x0, x1, gradient0, ...), each a read-only array
        (iteration int64, the others float64): every iteration, or with every=N each N-th and the last.
        The start, before the first step, is Run.start."""
    @property
    def iterations(self) -> int:
        """How many iterations the run took."""
    @property
    def stop_reason(self) -> str:
        """Why it stopped: "converged", "not a number" or "iteration limit"."""
    @property
    def value(self) -> float:
        """f at the point where it stopped."""
    @property
    def point(self) -> npt.NDArray[np.float64]:
        """The point where it stopped (read-only)."""
    @property
    def start(self) -> npt.NDArray[np.float64]:
        """The point it started from, before the first step (read-only)."""
    method: str
    """The method's name ("adam")."""
    problem: Union[str, "Problem", None]
    """The landscape's name, the Problem object run() was given, or None for a typed function or a pair of
    callables."""
    function: Optional[str]
    """The typed function; None for a landscape."""
    maths: str
    """The maths library: "system" or "portable"."""
    box: Tuple[float, ...]
    """The box, lo and hi of each coordinate in turn: (xmin, xmax, ymin, ymax), as run()'s box=."""
    @property
    def record(self) -> str:
        """What was recorded: "lines", "trace" or "none"."""
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[Tuple[int, float, npt.NDArray[np.float64]]]: ...
    def __eq__(self, other: object) -> bool: ...
    def plot(self, *, figure: Any = None) -> Any:
        """The run in one matplotlib figure: its path over the landscape's contours, and f and the largest
        |step_i| against the iteration; the title says how it ended, a note what was left out (points that
        are not finite, a path beyond the map). Draws into figure (cleared) if given, else into a new
        pyplot figure, and returns it. Raises ImportError without matplotlib."""
    def _repr_html_(self) -> str:
        """The run's summary as an HTML table (method, problem, iterations, stop reason, final value and
        point), every text escaped: what Jupyter shows for a Run."""

def animate(runs: Union[Run, Sequence[Run]], *, labels: Optional[Sequence[str]] = None, frames: int = 100,
            interval: int = 50, path: Union[str, "os.PathLike[str]", None] = None, fps: float = 20,
            figure: Any = None) -> Any:
    """The runs' paths on one map, drawn step by step: frames frames (at most one an iteration) evenly
    spaced in the iteration, each showing every run's path up to it. Returns matplotlib's FuncAnimation
    (to_jshtml() shows it in a notebook); with path, also saves it: a .gif with Pillow, an .mp4 with ffmpeg,
    fps frames a second. Raises ImportError without matplotlib (or without Pillow for a .gif), RuntimeError
    for an .mp4 without ffmpeg, ValueError for another kind of file, no run, labels that are not one a run,
    or frames, fps or interval out of their ranges."""

ProblemArgument = Union[str, "Problem", Tuple[Callable[[npt.NDArray[np.float64]], float],
                                               Callable[[npt.NDArray[np.float64]], npt.ArrayLike]]]

def run(method: str = "adam", problem: Optional[ProblemArgument] = None, *, function: Optional[str] = None,
        let: Optional[Mapping[str, float]] = None, box: Optional[Reals] = None, start: Optional[Reals] = None, maths: str = "system",
        tolerance: float = 0.001, limit: int = 100000, schedule: Optional[str] = None, noise: float = 0.0,
        seed: int = 0, record: str = "lines", every: int = 1, progress: Union[bool, None, Observer] = False,
        **parameters: Any) -> Run:
    """Runs a method on a landscape (problem: by default "rastrigin"), or on a typed function on its box
    (function and problem exclude each other), as explore does. let={"d": 0.1, "l": 1} gives the
    function's named constants their values (explore's --let; docs/functions.md): each name used in
    the function and none of x, y, pi, e or a function's name (ValueError), a dict of str keys and
    real numbers (TypeError otherwise); a name the function uses without a value raises FormulaError.

    record: "lines" (the progress lines and the trace), "trace" (the trace, no lines) or "none" (neither:
    nothing kept per iteration, only where the run stopped). every=N keeps in the trace each N-th
    iteration and the last. progress=True shows a bar (tqdm's where it is installed, else a line on
    sys.stderr); a callable(iteration, value, point) is called at most ten times a second and once at the
    end. Ctrl-C stops the run within a second (KeyboardInterrupt).

    schedule is explore's --schedule ("step:N,GAMMA", "exponential:GAMMA", "cosine:TMAX[,MIN]",
    "linear:START,END,N", "multistep:M1,M2,GAMMA", "restarts:T0[,TMULT[,MIN]]", "cyclic:MAX,UP",
    "onecycle:N", "plateau", "sequential:[linear:0.1,1,20],20,[cosine:280]", ...; every form in
    docs/methods.md): the step size changed after each iteration as PyTorch's schedulers change
    lr (a plateau on the value the iteration ended at); the trace then has an "alpha" column.

    noise adds noise times a standard normal number to each coordinate of the gradient a step
    uses, from adamopt's own generator with that seed (explore's --noise and --seed).

    The method's parameters are keyword arguments named as explore's options, with _ for -
    (alpha=, beta1=, nesterov=True), or as torch.optim names them where that name means one thing:
    @TORCH_NAMES@.
    One parameter named twice (lr= beside alpha=) raises TypeError; alpha= is always adamopt's step
    size (where torch.optim's alpha is another parameter, the TypeError says which keyword it is here);
    alpha= (or lr=) also takes a dict of the problem's coordinate groups (a NetworkProblem's layers) to
    step sizes, each group's its own as torch.optim's parameter groups give it, over the plain alpha.
    An unknown keyword, a parameter the method does not use or a value of the wrong type raises
    TypeError; a value explore refuses or would ignore, or a beta of 1 or more (as torch.optim
    refuses it), raises ValueError; a function that cannot be read raises FormulaError.

    problem is a landscape's name, or a problem of any dimension n: a Problem object (a
    subclass of your own, RosenbrockNProblem(10), ...) or a pair (f, grad) of callables on
    float64 arrays of n coordinates, f returning a number and grad an array of n, with
    box= 2n numbers (x0min, x0max, x1min, x1max, ...) or an (n, 2) array. start then takes n
    numbers, and the trace has n columns a vector (x0 ... x{n-1}, gradient0 ..., and each
    state vector's).
    """

def atlas(method: str = "adam", problem: Optional[ProblemArgument] = None, *, x: Sequence[Any],
          y: Sequence[Any], size: Sequence[int] = (256, 256), limit: int = 1000, function: Optional[str] = None,
          let: Optional[Mapping[str, float]] = None, box: Optional[Reals] = None, start: Optional[Reals] = None, maths: str = "system",
          tolerance: float = 0.001, schedule: Optional[str] = None, noise: float = 0.0, seed: int = 0,
          threads: int = 0, client: Any = None, tile: int = 4096, progress: Optional[bool] = None,
          lanes: Union[str, int] = "auto", **parameters: Any) -> npt.NDArray[Any]:
    """The atlas tool's map of runs over two numbers of a run (docs/atlas.md), one run a pixel.

    x and y are (NAME, FROM, TO) or (NAME, FROM, TO, "log"): NAME a numeric parameter of the
    method (alpha, beta1, weight_decay, ...), "tolerance", "noise", "x" or "y", a coordinate
    of the start, a constant of the function that let= gives (its name as given, _ and all), or
    "alpha.GROUP" or "offset.GROUP", a coordinate group's step size or a shift of its initial weights
    (a NetworkProblem's layer0, layer1, ...). The other arguments are run()'s. Returns a structured array of shape (H, W),
    row 0 at the bottom edge: px, py (the pixel's values), outcome (0 converged, 1 limit,
    2 diverged), iterations, x0, x1 (the last point), value, trainable (0 divergent,
    1 trainable, 2 undefined) and measure; its bytes are those of atlas --npy's data.

    threads: the threads of a map made here (0: all cores); Ctrl-C stops them and raises
    KeyboardInterrupt within a second. progress: show the pixels done (tqdm where installed;
    None: when standard error is a terminal). client: a dask.distributed Client; the map is
    then cut into blocks of about `tile` pixels, one task each on the client's workers, and
    put together: the same bytes as made here (with maths="portable", whichever machines the
    workers are on). lanes: with maths="portable", the vector lanes that run pixels side by
    side: "auto" (the widest the machine runs), "off", 2, 4 or 8 (ValueError for a width the
    machine cannot run; a UserWarning where these runs cannot use lanes and go alone); the
    same bytes at every width. A map that atlas refuses raises ValueError with its words; an
    unknown keyword raises TypeError.

    problem is a landscape's name or, as for run(), a problem of any dimension (computed here,
    not on a client, unless it is a NetworkProblem of the generator's data with atlas()'s maths,
    which goes to the client as its options; on one thread if written in Python); x0 and x1 are then the first two
    coordinates of the last point, and "x" and "y" axes move the start's first two.
    """

class Optimizer:
    """A method of the catalogue stepped with gradients of one's own, as torch.optim steps its
    parameters; made by optimizer()."""

    def __init__(self, method: str, params: Union[npt.ArrayLike, Sequence[Dict[str, Any]]],
                 **defaults: Any) -> None: ...
    def step(self, *gradients: npt.ArrayLike,
             value: Optional[float] = None) -> Union[npt.NDArray[np.float64], Tuple[npt.NDArray[np.float64], ...]]:
        """One iteration of every group from its gradient (one argument per group, each of its
        point's shape), as run() computes an iteration; updates each group's array in place and
        returns point. value: the objective at the point the step starts from, which a plateau
        schedule steps on (needed from the second step on; TypeError without it)."""
    @property
    def point(self) -> Union[npt.NDArray[np.float64], Tuple[npt.NDArray[np.float64], ...]]:
        """The array each group updates in place (x as given, or the float64 array made from a
        sequence); a tuple of them for several groups."""
    @property
    def iteration(self) -> int:
        """How many steps since the start (with a loaded state, since the saved run's start)."""
    @property
    def step_size(self) -> Union[float, Tuple[float, ...]]:
        """The step size the latest step used (a schedule's at that step; NaN before the
        first); a tuple, one per group, for several."""
    @property
    def method(self) -> str:
        """The method's name, as run() takes it."""
    @property
    def param_groups(self) -> List[Dict[str, Any]]:
        """Each group's keywords (the optimizer's, then the group's own), as copies."""
    def state_dict(self) -> Dict[str, Any]:
        """Everything a resumed run needs as plain data (numpy arrays, numbers, strings, dicts,
        lists): {"method", "param_groups", "state": each group's iteration, point, step_size
        and the method's own vectors and numbers by name}."""
    def load_state_dict(self, state_dict: Dict[str, Any]) -> None:
        """Resumes a saved run bit for bit: each group's method made again with the saved
        keywords and state, its array given the saved point in place. Raises ValueError or
        TypeError, naming what is wrong, and changes nothing, for a state it cannot take."""

def optimizer(method: str, params: Union[npt.ArrayLike, Sequence[Dict[str, Any]]],
              **defaults: Any) -> Optimizer:
    """A method stepped from a loop of one's own: optimizer("adam", x, lr=0.01).

    params: x, a float64 numpy array of any shape, which every step updates in place (a
    sequence of numbers is copied into a new float64 array, opt.point); or torch's parameter
    groups, [{"params": x1, "lr": 0.1}, {"params": x2}], each group's keywords over the
    optimizer's. The keywords: the method's parameters as run() takes them (torch.optim's
    names too: lr=, betas=, eps=, ...), and run()'s maths=, schedule=, noise= and seed=. A step starts from x as it
    is then: a change made to x between steps is taken.
    """

def open_atlas(path: Any) -> Any:
    """A map atlas --npy wrote (FILE, with FILE.json beside it) as an xarray Dataset: outcome,
    iterations, x0, x1, value, trainable and measure over the two axes, named as the axes are,
    with the pixels' values as coordinates, and what made the map in its attributes."""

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

class FormulaError(ValueError):
    """A formula that cannot be read."""

    position: int
    """The 0-based offset of the first character that cannot continue the formula (its length if it ends too soon)."""

class Problem:
    """An objective over a box. Subclass it: call Problem.__init__(self, dimension), set the box, and
    define funmin(x) and gradient(x), x a list of floats."""

    def __init__(self, dimension: int) -> None: ...
    def getDimension(self) -> int: ...
    def setLeftMargin(self, bounds: Reals) -> None: ...
    def setRightMargin(self, bounds: Reals) -> None: ...
    def getLeftMargin(self) -> npt.NDArray[np.float64]: ...
    def getRightMargin(self) -> npt.NDArray[np.float64]: ...
    def getSample(self) -> npt.NDArray[np.float64]:
        """A uniformly random point of the box, drawn with the C library's rand()."""
    def grms(self, x: Sequence[float]) -> float:
        """The root mean square of the gradient at x."""
    def funmin(self, x: Sequence[float]) -> float:
        """The objective at x."""
    def gradient(self, x: Sequence[float]) -> Any:
        """The gradient at x, one component per coordinate."""

class RastriginProblem(Problem):
    """f(x, y) = x² + y² − cos 18x − cos 18y on [−1, 1]², the program's landscape."""

    def __init__(self, maths: str = "system") -> None: ...

class EllipticProblem(Problem):
    """f(x, y) = 0.1 x² + 2 y², a narrow valley."""

    def __init__(self) -> None: ...

class RosenbrockProblem(Problem):
    """f(x, y) = (1 − x)² + 100 (y − x²)²."""

    def __init__(self) -> None: ...

class HimmelblauProblem(Problem):
    """f(x, y) = (x² + y − 11)² + (x + y² − 7)², four minima."""

    def __init__(self) -> None: ...

class BealeProblem(Problem):
    """Beale's function."""

    def __init__(self) -> None: ...

class ExpressionProblem(Problem):
    """f(x, y) typed as a formula, its gradient derived exactly; raises FormulaError."""

    def __init__(self, formula: str, left: Optional[Sequence[float]] = None,
                 right: Optional[Sequence[float]] = None) -> None: ...
    def getFormula(self) -> str: ...
    def getGradientFormula(self, i: int) -> str:
        """The derived df/dx (i = 0) or df/dy (i = 1), as a formula."""

class RosenbrockNProblem(Problem):
    """Rosenbrock's function chained over n coordinates: f(x) = sum over i < n-1 of
    (1 − x[i])² + 100 (x[i+1] − x[i]²)², on [−2, 2]^n; 0 at (1, ..., 1). Raises ValueError for n < 2."""

    def __init__(self, dimension: int) -> None: ...

class RastriginNProblem(Problem):
    """Rastrigin's function in n coordinates: f(x) = 10n + sum of (x[i]² − 10 cos 2πx[i]), on
    [−5.12, 5.12]^n; 0 at the origin. Raises ValueError for n < 1."""

    def __init__(self, dimension: int, maths: str = "system") -> None: ...

class QuadraticProblem(Problem):
    """f(x) = ½ sum of λ[i] x[i]², λ[i] = condition^(i/(n−1)) from 1 to the condition number, on
    [−1, 1]^n; 0 at the origin. Raises ValueError for n < 2 or a condition below 1 or not finite."""

    def __init__(self, dimension: int, condition: float) -> None: ...
    def getEigenvalues(self) -> npt.NDArray[np.float64]:
        """λ, from 1 to the condition number."""
    def getCondition(self) -> float: ...

class NetworkProblem(Problem):
    """The mean squared error of a fully connected network without biases on a data set, over its
    weights (layer0, layer1, ...: its coordinate groups, each matrix row after row): inputs to depth
    hidden layers of width units, tanh(√2 z), relu(√2 z) or z (activation), each layer dividing by the
    root of its fan-in, and one output. The data set and the initial weights are standard normal
    numbers from adamopt's own generator with that seed, unless x (points × inputs) and targets are
    given; tanh is the portable one with maths="portable". By default the network of Sohl-Dickstein
    (2024): 16 inputs, 16 tanh units, 272 points, 272 weights. Raises ValueError for a shape below 1
    (depth below 0), an unknown activation, or data of the wrong size."""

    def __init__(self, *, inputs: int = 16, width: int = 16, depth: int = 1, points: int = 272,
                 activation: str = "tanh", seed: int = 0, maths: str = "system",
                 x: Optional[npt.ArrayLike] = None, targets: Optional[npt.ArrayLike] = None) -> None: ...
    def getInputs(self) -> npt.NDArray[np.float64]:
        """The points' inputs, points × inputs."""
    def getTargets(self) -> npt.NDArray[np.float64]: ...
    def getInitialWeights(self) -> npt.NDArray[np.float64]:
        """The generator's standard normal weights: run()'s and atlas()'s start unless start= is given."""
    def getGroups(self) -> List[Tuple[str, int, int]]:
        """Each layer's (name, first coordinate, count)."""

class Method:
    """The loop every method shares. Each setter takes a real number (TypeError otherwise) and raises
    ValueError, keeping the old value, for one that run() refuses or that the C++ setter would ignore (not
    positive), and for a beta of 1 or more; a flag's setter takes True or False."""

    def setTolerance(self, r: float) -> None: ...
    def getTolerance(self) -> float: ...
    def setIterationLimit(self, n: int) -> None: ...
    def getIterationLimit(self) -> int: ...
    def setNoise(self, sigma: float) -> None:
        """Adds sigma times adamopt's normal numbers to each gradient a step uses; 0 (the default): none."""
    def setSeed(self, seed: int) -> None:
        """The normal numbers' seed, 0 to 2**64 - 1 (0 by default)."""
    def getNoise(self) -> float: ...
    def getSeed(self) -> int: ...
    def setObserver(self, observer: Optional[Observer]) -> None:
        """None makes Solve silent; a callable(iteration, value, point), C++'s order (the package's earlier
        order was (iteration, point, value)), is called after each step (False ends the run). By default
        the method prints its progress line on sys.stdout."""
    def Solve(self, start: Optional[Reals] = None) -> None:
        """Runs from start, or from a point drawn in the problem's box with the C library's rand() (such a run
        keeps the GIL: give a start to run in parallel); an exception raised in Python ends the run and reaches
        the caller; Ctrl-C stops it within a second (KeyboardInterrupt)."""
    def getBest(self) -> npt.NDArray[np.float64]: ...
    def getBestValue(self) -> float: ...
    def getIterations(self) -> int: ...
    def getStopReason(self) -> str:
        """"not run", "converged", "not a number", "iteration limit" or "observer"."""
    def getGradient(self) -> npt.NDArray[np.float64]: ...
    def getStep(self) -> npt.NDArray[np.float64]: ...
