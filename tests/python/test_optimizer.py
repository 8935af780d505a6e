"""adamopt.optimizer, the stepping object, against run(), PyTorch and itself.

Fed the gradients a run's landscape gives at each point, the optimizer's
points are run()'s trace bit for bit (run() is checked against explore, the
expected file and PyTorch elsewhere); fed random gradients, AdamW's groups
with a schedule are torch.optim.AdamW's with its scheduler (PyTorch's own
computation, where Debian's python3-torch is installed); a state saved after
some steps and loaded into a new optimizer goes on as the uninterrupted one
does; the hand-worked cases say how each expected number was obtained.

    .venv/bin/python -m pytest tests/python/test_optimizer.py
"""
import copy
import os
import pickle

import numpy as np
import pytest

import adamopt

# PyTorch's portable kernels, which its comparisons elsewhere use too; read
# when torch is first imported.
os.environ["ATEN_CPU_CAPABILITY"] = "default"

START = (0.3, -0.7)


def bits(a):
    return np.asarray(a, dtype=np.float64).tobytes()


def same_state(a, b):
    """Two state_dict()s hold the same names, types and bits."""
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return list(a) == list(b) and all(same_state(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same_state(x, y) for x, y in zip(a, b))
    if isinstance(a, (np.ndarray, float)):
        return bits(a) == bits(b)
    return a == b


def landscape(name):
    return {"rastrigin": adamopt.RastriginProblem, "elliptic": adamopt.EllipticProblem}[name]()


# The catalogue's rows: where each method takes its gradient (the state
# column gradientAt, Schedule-Free's y; "" for the point) and whether it
# evaluates the objective itself (L-BFGS), which gradients alone cannot step.
ROWS = {m["name"]: m for m in adamopt.methods()}

# Each method with its defaults and with every option that changes its
# iteration: the L2 or decoupled decay, flags, a schedule and noise.
SETTINGS = [(m["name"], {}) for m in adamopt.methods() if not m["evaluates"]] + [
    ("adam", dict(amsgrad=True, weight_decay=0.05, schedule="cosine:7,0.0001", noise=0.1, seed=3)),
    ("adamw", dict(lr=0.01, amsgrad=True, weight_decay=0.1, schedule="step:3,0.5")),
    ("momentum", dict(alpha=0.01, nesterov=True, weight_decay=0.01, noise=0.25)),
    ("rmsprop", dict(centered=True, momentum=0.5, schedule="exponential:0.9")),
    ("nadam", dict(weight_decay=0.01, schedule="linear:0.5,1,5", maths="portable")),
    ("asgd", dict(t0=2, lambd=0.01, power=0.5, weight_decay=0.1)),
    ("rprop", dict(eta_minus=0.3, eta_plus=1.5, step_max=0.1)),
]


def run_keywords(options):
    """run()'s keywords for the same options (run() takes alpha for lr)."""
    out = dict(options)
    if "lr" in out:
        out["alpha"] = out.pop("lr")
    return out


@pytest.mark.parametrize("method, options", SETTINGS, ids=["%s %s" % s for s in SETTINGS])
def test_stepping_with_a_landscapes_gradients_is_runs_trace(method, options):
    problem = landscape("rastrigin")
    run = adamopt.run(method, "rastrigin", start=START, limit=40, **run_keywords(options))
    x = np.array(START)
    opt = adamopt.optimizer(method, x, **options)
    # The array holds where the method takes its next gradient: the point,
    # or the trace's column of it.
    at = ROWS[method]["gradientAt"] or "x"
    for k in range(run.iterations):
        opt.step(np.array(problem.gradient(list(x))))
        assert bits(x) == bits([run.trace[at + "0"][k], run.trace[at + "1"][k]]), k + 1
    assert opt.iteration == run.iterations


@pytest.mark.parametrize("method", [m["name"] for m in adamopt.methods() if m["evaluates"]])
def test_a_method_that_evaluates_the_objective_itself_is_refused(method):
    with pytest.raises(ValueError, match=method + " evaluates the objective itself"):
        adamopt.optimizer(method, np.array(START))


def test_a_schedule_free_point_moved_between_steps_is_refused():
    x = np.array(START)
    opt = adamopt.optimizer("sgd-schedulefree", x, alpha=0.01)
    opt.step(np.array([1.0, 1.0]))
    x[0] = 0.5
    with pytest.raises(ValueError, match="takes its gradient at a point of its own"):
        opt.step(np.array([1.0, 1.0]))


@pytest.mark.parametrize("method, options", SETTINGS, ids=["%s %s" % s for s in SETTINGS])
def test_a_saved_state_resumes_to_the_uninterrupted_runs_bits(method, options):
    problem = landscape("elliptic")

    def steps(opt, n):
        for _ in range(n):
            opt.step(np.array(problem.gradient(list(opt.point))))

    whole = adamopt.optimizer(method, np.array(START), **options)
    steps(whole, 7)
    saved = pickle.loads(pickle.dumps(whole.state_dict()))
    kept = copy.deepcopy(saved)
    steps(whole, 13)

    # A new optimizer made with other options and another point takes the
    # saved ones, and the point into its own array.
    x = np.zeros(2)
    resumed = adamopt.optimizer(method, x)
    resumed.load_state_dict(saved)
    assert same_state(saved, kept)  # loading leaves the dict as it was
    assert resumed.iteration == 7 and resumed.param_groups == saved["param_groups"]
    # The array holds where the method takes its gradient: the point, or the
    # state's entry of it (Schedule-Free's y).
    assert bits(x) == bits(saved["state"][0][ROWS[method]["gradientAt"] or "point"])
    steps(resumed, 13)
    assert resumed.iteration == 20
    assert bits(x) == bits(whole.point)
    assert same_state(resumed.state_dict(), whole.state_dict())


def test_state_dict_is_plain_data():
    opt = adamopt.optimizer("nadam", [1.0, 2.0], alpha=0.5)
    opt.step([0.5, -0.25])
    state = opt.state_dict()

    def plain(v):
        if isinstance(v, dict):
            return all(isinstance(k, str) and plain(x) for k, x in v.items())
        if isinstance(v, list):
            return all(plain(x) for x in v)
        if isinstance(v, np.ndarray):
            return v.dtype == np.float64 and v.ndim == 1
        return type(v) in (int, float, str, bool)

    assert plain(state)
    assert state["method"] == "nadam" and state["param_groups"] == [{"alpha": 0.5}]
    assert type(state["state"][0]["iteration"]) is int and state["state"][0]["iteration"] == 1
    # The method's own state, beside the point, the count and the step size.
    assert {"m", "v", "product", "product_next", "first_factor"} <= set(state["state"][0])


def test_x_is_updated_in_place_and_a_sequence_is_copied():
    # Gradient descent, alpha 0.25, gradient 2 everywhere: x + ((-0.25) * 2),
    # exact, so each step takes 0.5 off every coordinate.
    x = np.array([[1.0, 2.0, 3.0], [4.0, 5.0, 6.0]])
    opt = adamopt.optimizer("gd", x, alpha=0.25)
    assert opt.step(np.full((2, 3), 2.0)) is x and opt.point is x
    assert x.tolist() == [[0.5, 1.5, 2.5], [3.5, 4.5, 5.5]]
    # A view of another array's numbers is updated where they are.
    base = np.array([1.0, 9.0, 2.0, 9.0])
    adamopt.optimizer("gd", base[::2], alpha=0.25).step([2.0, 2.0])
    assert base.tolist() == [0.5, 9.0, 1.5, 9.0]
    given = [1.0, 2.0]
    opt = adamopt.optimizer("gd", given, alpha=0.25)
    opt.step([2.0, 2.0])
    assert given == [1.0, 2.0] and opt.point.tolist() == [0.5, 1.5] and opt.point.dtype == np.float64


def test_a_point_moved_between_steps_is_where_the_next_starts():
    # Gradient descent, alpha 0.25, gradient 2: 1 - 0.5 = 0.5; moved to 3 by
    # hand, the next step goes to 3 - 0.5 = 2.5.
    x = np.array([1.0])
    opt = adamopt.optimizer("gd", x, alpha=0.25)
    opt.step([2.0])
    x[0] = 3.0
    opt.step([2.0])
    assert x.tolist() == [2.5] and opt.iteration == 2
    # Adam's moments go on as they were: the same run from the moved point,
    # its state loaded, takes the same step.
    y = np.array([1.0, 1.0])
    adam = adamopt.optimizer("adam", y, alpha=0.1)
    adam.step([0.5, -2.0])
    saved = adam.state_dict()
    saved["state"][0]["point"] = np.array([4.0, -4.0])
    y[:] = [4.0, -4.0]
    adam.step([1.0, 1.0])
    again = adamopt.optimizer("adam", np.zeros(2))
    again.load_state_dict(saved)
    assert bits(again.step([1.0, 1.0])) == bits(y)


def test_a_schedules_step_sizes_and_the_method_alpha():
    # StepLR, every 2 steps times 0.5, from 0.1: 0.1, 0.1, 0.05, 0.05, 0.025
    # (each a product by 0.5, exact).
    opt = adamopt.optimizer("gd", [0.0], alpha=0.1, schedule="step:2,0.5")
    assert np.isnan(opt.step_size)
    sizes = []
    for _ in range(5):
        opt.step([1.0])
        sizes.append(opt.step_size)
    assert sizes == [0.1, 0.1, 0.05, 0.05, 0.025]
    assert opt.state_dict()["state"][0]["step_size"] == 0.025


def test_groups_take_their_own_keywords_over_the_optimizers():
    x1, x2 = np.array([0.3, -0.7]), np.array([1.5, 0.5, -0.25])
    opt = adamopt.optimizer("adamw", [{"params": x1, "lr": 0.1}, {"params": x2, "weight_decay": 0.0}],
                            lr=0.01, weight_decay=0.5)
    assert opt.param_groups == [{"lr": 0.1, "weight_decay": 0.5}, {"lr": 0.01, "weight_decay": 0.0}]
    # Each group is the method alone on its own point with its keywords.
    one = adamopt.optimizer("adamw", x1.copy(), lr=0.1, weight_decay=0.5)
    two = adamopt.optimizer("adamw", x2.copy(), lr=0.01, weight_decay=0.0)
    rng = np.random.default_rng(5)
    for _ in range(10):
        g1, g2 = rng.standard_normal(2), rng.standard_normal(3)
        points = opt.step(g1, g2)
        one.step(g1)
        two.step(g2)
    assert points[0] is x1 and points[1] is x2 and opt.point == (x1, x2)
    assert bits(x1) == bits(one.point) and bits(x2) == bits(two.point)
    assert opt.iteration == 10 and opt.step_size == (0.1, 0.01)
    saved = opt.state_dict()
    again = adamopt.optimizer("adamw", [{"params": np.zeros(2)}, {"params": np.zeros(3)}])
    again.load_state_dict(saved)
    assert same_state(again.state_dict(), saved)


def test_groups_with_a_schedule_are_torchs_adamw_with_its_scheduler():
    torch = pytest.importorskip("torch")
    rng = np.random.default_rng(7)
    x1, x2 = rng.standard_normal(3), rng.standard_normal((2, 2))
    p1, p2 = torch.tensor(x1), torch.tensor(x2)
    peer = torch.optim.AdamW([{"params": [p1], "lr": 0.1}, {"params": [p2], "weight_decay": 0.0}], lr=0.01,
                             weight_decay=0.1, amsgrad=True, foreach=False)
    schedule = torch.optim.lr_scheduler.CosineAnnealingLR(peer, T_max=10)
    opt = adamopt.optimizer("adamw", [{"params": x1, "lr": 0.1}, {"params": x2, "weight_decay": 0.0}], lr=0.01,
                            weight_decay=0.1, amsgrad=True, schedule="cosine:10")
    for k in range(40):
        g1, g2 = rng.standard_normal(3), rng.standard_normal((2, 2))
        p1.grad, p2.grad = torch.tensor(g1), torch.tensor(g2)
        peer.step()
        schedule.step()
        opt.step(g1, g2)
        assert bits(x1) == bits(p1.numpy()) and bits(x2) == bits(p2.numpy()), k + 1


def test_groups_with_a_plateau_are_torchs_sgd_with_reduce_lr_on_plateau():
    # Each group's lr from its own base, one plateau over the objective: a
    # step takes the value at the point it starts from, where torch's
    # scheduler steps on it after the optimiser step that reached it.
    # Group 1 at lr 1 swings x1 to -x1, so the value stalls until the
    # plateau halves both groups' lr (then x1 is 0 at once and x2 falls).
    torch = pytest.importorskip("torch")
    x1, x2 = np.array([0.5, -0.25]), np.array([[1.5, 0.5], [-0.25, 2.0]])
    p1, p2 = torch.tensor(x1), torch.tensor(x2)
    peer = torch.optim.SGD([{"params": [p1], "lr": 1.0}, {"params": [p2]}], lr=0.1, foreach=False)
    schedule = torch.optim.lr_scheduler.ReduceLROnPlateau(peer, factor=0.5, patience=2, min_lr=0.01)
    opt = adamopt.optimizer("gd", [{"params": x1, "lr": 1.0}, {"params": x2}], lr=0.1,
                            schedule="plateau:0.5,2,0.0001,rel,0,0.01")
    rates = set()
    for k in range(40):
        value = float(np.sum(x1 * x1) + np.sum(x2 * x2))
        if k > 0:
            schedule.step(value)
        p1.grad, p2.grad = torch.tensor(2.0 * x1), torch.tensor(2.0 * x2)
        peer.step()
        opt.step(2.0 * x1, 2.0 * x2, value=value)
        rates.add(opt.step_size)
        assert opt.step_size == tuple(g["lr"] for g in peer.param_groups), k + 1
        assert bits(x1) == bits(p1.numpy()) and bits(x2) == bits(p2.numpy()), k + 1
    assert rates == {(1.0, 0.1), (0.5, 0.05)}
    with pytest.raises(TypeError, match="step\\(\\) takes value="):
        opt.step(x1, x2)
    assert opt.iteration == 40
    # A group of its own plateau beside one without: a step without the
    # value is refused before either group moves.
    y1, y2 = np.array([1.0]), np.array([2.0])
    mixed = adamopt.optimizer("gd", [{"params": y1}, {"params": y2, "schedule": "plateau"}], lr=0.1)
    mixed.step([1.0], [1.0], value=5.0)
    with pytest.raises(TypeError, match="takes value="):
        mixed.step([1.0], [1.0])
    assert list(y1) == [0.9] and list(y2) == [1.9] and mixed.iteration == 1


def test_a_schedules_own_state_is_saved_and_resumed():
    # Warm restarts keep (T_cur, T_i) between steps: the state's "schedule".
    opt = adamopt.optimizer("momentum", np.array([1.0, -2.0]), lr=0.05, schedule="restarts:3,2")
    for _ in range(7):
        opt.step(opt.point * 0.5)
    saved = opt.state_dict()
    # After 7 steps, 6 restarts' steps: (0, 3) -> (1, 3), (2, 3), (0, 6), (1, 6), (2, 6), (3, 6).
    assert list(saved["state"][0]["schedule"]) == [3.0, 6.0]
    again = adamopt.optimizer("momentum", np.zeros(2))
    again.load_state_dict(saved)
    for _ in range(10):
        opt.step(opt.point * 0.5)
        again.step(again.point * 0.5)
        assert bits(opt.point) == bits(again.point) and opt.step_size == again.step_size


X = np.array([0.5, 0.25])

# Each misuse in making an optimizer, the exception and words of its message.
MADE_WRONG = [
    (("adam", np.zeros(2, dtype=np.float32)), {}, TypeError, "x is a float32 array"),
    (("adam", np.zeros(2, dtype=np.int64)), {}, TypeError, "takes float64 arrays"),
    (("adam", "ab"), {}, TypeError, "x takes a float64 array or a sequence of numbers"),
    (("adam", None), {}, TypeError, "x takes a float64 array or a sequence of numbers"),
    (("adam", [1.0, float("nan")]), {}, ValueError, "the point: the start holds a NaN"),
    (("adam", [1.0, float("-inf")]), {}, ValueError, "the point: the start holds a NaN or an infinity"),
    (("nadam", np.zeros(0)), {}, ValueError, "the point: the problem has no coordinates (dimension 0)"),
    (("adam", {"params": X}), {}, TypeError, "not one dict"),
    (("adam", [{"params": X}, X]), {}, TypeError, "not a mixture"),
    (("adahessian", X), {}, ValueError, "unknown method 'adahessian'"),
    (("adam", X), dict(gamma=1.0), TypeError, "optimizer() got an unexpected keyword argument 'gamma'"),
    (("adam", X), dict(tolerance=0.1), TypeError, "unexpected keyword argument 'tolerance'"),
    (("gd", X), dict(beta1=0.5), TypeError, "--beta1 is not a parameter of gd"),
    (("adam", X), dict(lr=0.1, alpha=0.1), TypeError, "lr and alpha name one parameter, --alpha: give one of them"),
    (("adam", X), dict(lr=0.0), ValueError, "--alpha 0.0 is not positive"),
    (("adamw", X), dict(weight_decay=-1.0), ValueError, "--weight-decay -1.0 is refused: it takes 0 or more"),
    (("adam", X), dict(schedule="cosine:0"), ValueError, "--schedule cosine:0 is not one of"),
    (("adam", X), dict(maths="fast"), ValueError, "--maths takes system or portable"),
    (("adam", [{"params": X}, {"lr": 0.1}]), {}, ValueError, "group 1: the group has no 'params'"),
    (("adam", [{"params": X}, {"params": X}]), {}, ValueError, "group 1: x shares its numbers"),
    (("adam", [{"params": X}, {"params": [1.0], "beta9": 1.0}]), {}, TypeError,
     "group 1: optimizer() got an unexpected keyword argument 'beta9'"),
]


@pytest.mark.parametrize("args, keywords, error, words", MADE_WRONG, ids=[w for *_, w in MADE_WRONG])
def test_making_an_optimizer_wrongly_raises_naming_what_is_wrong(args, keywords, error, words):
    with pytest.raises(error) as raised:
        adamopt.optimizer(*args, **keywords)
    assert words in str(raised.value)


def test_a_read_only_x_is_refused():
    x = np.zeros(2)
    x.flags.writeable = False
    with pytest.raises(ValueError, match="x is read-only"):
        adamopt.optimizer("adam", x)


STEPPED_WRONG = [
    ((np.zeros(3),), ValueError, "the gradient has shape (3,), the point (2,)"),
    ((np.zeros((2, 1)),), ValueError, "the gradient has shape (2, 1), the point (2,)"),
    ((None,), TypeError, "the gradient takes numbers, not None"),
    ((["a", "b"],), TypeError, "the gradient takes numbers"),
    ((np.zeros(2), np.zeros(2)), TypeError, "step() takes 1 gradient, one per group, not 2"),
    ((), TypeError, "step() takes 1 gradient, one per group, not 0"),
]


@pytest.mark.parametrize("gradients, error, words", STEPPED_WRONG, ids=[w for *_, w in STEPPED_WRONG])
def test_a_wrong_gradient_raises_and_changes_nothing(gradients, error, words):
    x = X.copy()
    opt = adamopt.optimizer("adam", x)
    opt.step([1.0, 1.0])
    before = opt.state_dict()
    with pytest.raises(error) as raised:
        opt.step(*gradients)
    assert words in str(raised.value)
    assert same_state(opt.state_dict(), before) and bits(x) == bits(before["state"][0]["point"])


def saved_adamw():
    opt = adamopt.optimizer("adamw", X.copy())
    opt.step([1.0, -1.0])
    return opt.state_dict()


def broken(change):
    state = saved_adamw()
    change(state)
    return state


LOADED_WRONG = [
    (lambda s: s.update(method="adam"), ValueError, "the state is 'adam''s, this optimizer is 'adamw''s"),
    (lambda s: s.pop("state"), TypeError, "takes what state_dict() returns"),
    (lambda s: s["state"].append(s["state"][0]), TypeError, "one each per group"),
    (lambda s: s["state"][0].pop("m"), ValueError, "the state's m is missing"),
    (lambda s: s["state"][0].update(moment=0.0), ValueError, "the state's moment is not in this method's state"),
    (lambda s: s["state"][0].update(m=np.zeros(3)), ValueError, "the state's m takes 2 numbers, not 3 numbers"),
    (lambda s: s["state"][0].update(point=np.zeros(3)), ValueError, "point takes 2 numbers, not 3 numbers"),
    (lambda s: s["state"][0].update(step_size=np.zeros(2)), ValueError, "step_size takes a number, not 2 numbers"),
    (lambda s: s["state"][0].update(iteration=-1), ValueError, "iteration takes a whole number"),
    (lambda s: s["state"][0].update(m=None), TypeError, "the state's m takes a number or a 1-D array of numbers"),
    (lambda s: s["state"][0].update(m=np.zeros((2, 2))), TypeError, "m takes a number or a 1-D array"),
    (lambda s: s["param_groups"][0].update(beta9=1.0), TypeError, "unexpected keyword argument 'beta9'"),
]


@pytest.mark.parametrize("change, error, words", LOADED_WRONG, ids=[w for *_, w in LOADED_WRONG])
def test_a_wrong_state_raises_and_changes_nothing(change, error, words):
    x = np.array([2.0, 3.0])
    opt = adamopt.optimizer("adamw", x)
    opt.step([0.5, 0.5])
    before = opt.state_dict()
    with pytest.raises(error) as raised:
        opt.load_state_dict(broken(change))
    assert words in str(raised.value)
    assert same_state(opt.state_dict(), before) and x.tolist() == before["state"][0]["point"].tolist()


def test_a_state_of_another_number_of_groups_is_refused():
    opt = adamopt.optimizer("adamw", [{"params": np.zeros(2)}, {"params": np.zeros(2)}])
    with pytest.raises(ValueError, match="the state has 1 groups, this optimizer 2"):
        opt.load_state_dict(saved_adamw())
