"""adamopt.optimizer: a method stepped from a training loop of one's own, as
torch.optim steps its parameters, with the library's own iteration (the same
bits as run() when fed run()'s gradients).

    opt = adamopt.optimizer("adam", x, lr=0.01, weight_decay=0.1)
    for batch in batches:
        opt.step(gradient_of(x, batch))   # x is updated in place

Each parameter group is a method of its own (every method here works
coordinate by coordinate, so that groups change nothing of the bits), built
by the compiled _Stepper from run()'s keywords."""
import numpy as np

from . import _adamopt


def _parameter(x, where):
    """The array a group updates in place: x itself if it is a float64
    array, else a new float64 array of the numbers x holds."""
    if isinstance(x, np.ndarray):
        if x.dtype != np.float64:
            raise TypeError(where + "x is a %s array; the optimizer writes each new point into x and takes "
                            "float64 arrays (x.astype(numpy.float64) is one)" % x.dtype)
        if not x.flags.writeable:
            raise ValueError(where + "x is read-only; the optimizer writes each new point into x")
        return x
    try:
        read = np.asarray(x)
    except (TypeError, ValueError):
        read = None
    if read is None or read.dtype.kind not in "fiu":
        raise TypeError(where + "x takes a float64 array or a sequence of numbers, not %r" % (x,))
    return np.array(read, dtype=np.float64)


def _gradient(g, shape, where):
    """g as a flat float64 array, if it holds numbers of the point's shape."""
    try:
        read = np.asarray(g)
    except (TypeError, ValueError):
        read = None
    if read is None or read.dtype.kind not in "fiu":
        raise TypeError(where + "the gradient takes numbers, not %r" % (g,))
    if read.shape != shape:
        raise ValueError(where + "the gradient has shape %s, the point %s" % (read.shape, shape))
    return np.ascontiguousarray(read, dtype=np.float64).reshape(-1)


class Optimizer:
    """A method of the catalogue stepped with gradients of one's own; see
    adamopt.optimizer."""

    def __init__(self, method, params, **defaults):
        if isinstance(params, dict):
            raise TypeError("optimizer(): params takes an array, or a list of groups (dicts), not one dict")
        listed = isinstance(params, (list, tuple)) and len(params) > 0 and \
            all(isinstance(p, dict) for p in params)
        if isinstance(params, (list, tuple)) and len(params) > 0 and not listed and \
                any(isinstance(p, dict) for p in params):
            raise TypeError("optimizer(): params takes an array, or a list of groups (dicts), not a mixture")
        groups = [dict(p) for p in params] if listed else [{"params": params}]
        self._labelled = len(groups) > 1
        self._method = method
        self._arrays = []
        self._options = []
        self._groups = []
        for k, group in enumerate(groups):
            where = self._where(k)
            if "params" not in group:
                raise ValueError("optimizer(): %sthe group has no 'params'" % where)
            x = _parameter(group.pop("params"), where)
            if any(np.shares_memory(x, y) for y in self._arrays):
                raise ValueError(where + "x shares its numbers with another group's")
            options = {**defaults, **group}
            self._groups.append(self._stepper(options, x, where))
            self._arrays.append(x)
            self._options.append(options)

    def _where(self, k):
        return "group %d: " % k if self._labelled else ""

    def _stepper(self, options, start, where):
        """A group's method, made from its keywords at start."""
        try:
            return _adamopt._Stepper(self._method, np.ascontiguousarray(start, dtype=np.float64).reshape(-1),
                                     **options)
        except (TypeError, ValueError) as e:
            if where and not str(e).startswith(where):
                raise type(e)(where + str(e)) from None
            raise

    def step(self, *gradients, value=None):
        """One iteration of every group from its gradient (one argument per
        group, in their order, each of its point's shape); returns point.
        value: the objective at the point the step starts from (where the
        gradients are), which a plateau schedule steps on, as run() steps it
        on the value each iteration ended at; it needs one from the second
        step on, and the others ignore it."""
        if len(gradients) != len(self._groups):
            raise TypeError("step() takes %d gradient%s, one per group, not %d"
                            % (len(self._groups), "" if len(self._groups) == 1 else "s", len(gradients)))
        read = [_gradient(g, x.shape, self._where(k)) for k, (g, x) in enumerate(zip(gradients, self._arrays))]
        value = None if value is None else float(value)
        if value is None and any(stepper.needs_value for stepper in self._groups):
            raise TypeError("step() takes value=, the objective at the point the step starts from, with a "
                            "schedule on the objective (plateau)")
        for x, g, stepper in zip(self._arrays, read, self._groups):
            x[...] = stepper.step(np.ascontiguousarray(x).reshape(-1), g, value).reshape(x.shape)
        return self.point

    @property
    def point(self):
        """The point: the array each group updates in place (x as given, or
        the float64 array made from a sequence); a tuple of them for several
        groups."""
        return self._arrays[0] if len(self._arrays) == 1 else tuple(self._arrays)

    @property
    def iteration(self):
        """How many steps since the start (with a loaded state, since the
        saved run's start)."""
        return self._groups[0].iteration

    @property
    def step_size(self):
        """The step size the latest step used, a schedule's at that step
        (NaN before the first); a tuple, one per group, for several."""
        sizes = tuple(g.step_size for g in self._groups)
        return sizes[0] if len(sizes) == 1 else sizes

    @property
    def method(self):
        """The method's name, as run() takes it."""
        return self._method

    @property
    def param_groups(self):
        """Each group's keywords (the optimizer's, then the group's own), as
        copies: a group's options are fixed when it is made."""
        return [dict(o) for o in self._options]

    def state_dict(self):
        """Everything a resumed run needs, as plain data (numpy arrays,
        numbers, strings, dicts and lists), which pickle and copy.deepcopy
        take: {"method": its name, "param_groups": each group's keywords,
        "state": each group's iteration, point, step_size and the method's
        own vectors and numbers by name}."""
        return {"method": self._method, "param_groups": self.param_groups,
                "state": [g.state() for g in self._groups]}

    def load_state_dict(self, state_dict):
        """Resumes a saved run: each group's method is made again with the
        saved keywords and takes the saved state, and each group's array
        gets the saved point in place; the steps that follow are the
        uninterrupted run's, bit for bit. The method and the number of
        groups must be this optimizer's, and each saved point of its group's
        size; nothing changes if anything is refused."""
        if not isinstance(state_dict, dict) or set(state_dict) != {"method", "param_groups", "state"}:
            raise TypeError("load_state_dict() takes what state_dict() returns: a dict of method, "
                            "param_groups and state")
        if state_dict["method"] != self._method:
            raise ValueError("load_state_dict(): the state is %r's, this optimizer is %r's"
                             % (state_dict["method"], self._method))
        groups, states = state_dict["param_groups"], state_dict["state"]
        if not isinstance(groups, list) or not isinstance(states, list) or len(groups) != len(states) or \
                not all(isinstance(d, dict) for d in groups + states):
            raise TypeError("load_state_dict(): param_groups and state are lists of dicts, one each per group")
        if len(states) != len(self._groups):
            raise ValueError("load_state_dict(): the state has %d groups, this optimizer %d"
                             % (len(states), len(self._groups)))
        made = []
        for k, (options, state, x) in enumerate(zip(groups, states, self._arrays)):
            where = self._where(k)
            stepper = self._stepper(options, np.zeros(x.size), where)
            try:
                stepper.load(state)
            except (TypeError, ValueError) as e:
                raise type(e)("load_state_dict(): " + where + str(e)) from None
            made.append(stepper)
        if len({s.iteration for s in made}) > 1:
            raise ValueError("load_state_dict(): the groups' iteration counts differ")
        self._groups = made
        self._options = [dict(o) for o in groups]
        for x, stepper in zip(self._arrays, made):
            x[...] = stepper.point.reshape(x.shape)

    def __repr__(self):
        count = len(self._groups)
        return "<adamopt.Optimizer: %s, %d group%s, %d steps>" % (
            self._method, count, "" if count == 1 else "s", self.iteration)


Optimizer.__module__ = "adamopt"


def optimizer(method, params, **defaults):
    """A method stepped from a loop of one's own, as torch.optim steps its
    parameters: optimizer("adam", x, lr=0.01, weight_decay=0.1).

    method: a name as run() takes it. params: x, a float64 numpy array of any
    shape, which every step updates in place (a sequence of numbers is copied
    into a new float64 array, opt.point); or torch's parameter groups, a list
    of dicts [{"params": x1, "lr": 0.1}, {"params": x2}], each group's keywords
    over the optimizer's. The keywords: the method's parameters as run()
    takes them (alpha=, beta1=, weight_decay=, amsgrad=True), lr= for the
    step size alpha, and maths=, schedule=, noise=, seed= as run() takes them.

    opt.step(g) (opt.step(g1, g2) for two groups) is one iteration from the
    gradient at the point: noise, L2 decay, the method's step, its own
    scaling of the point, the move and the schedule's step size, as run()
    computes each iteration. The point a step starts from is x as it is then:
    a change made to x between steps (a projection, say) is taken."""
    return Optimizer(method, params, **defaults)
