"""The notebook views: Run.plot(), Run._repr_html_() and animate(runs).

Each view is total: whatever a run holds, it draws the finite part on finite
axes and says what it left out. The hostile traces are written out here (a
run's trace is data; a view reads nothing else of it), beside real runs that
diverge; each figure is checked by its content under matplotlib's Agg
backend (its lines' data inside finite limits, its notes' words), not by its
pixels. matplotlib, Pillow and ffmpeg are optional for users, so their tests
skip without them; CI installs all three.
"""
import html.parser
import math
import os
import subprocess
import sys
import types

import numpy as np
import pytest

import adamopt

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


@pytest.fixture
def figure():
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    from matplotlib.figure import Figure
    return Figure(figsize=(11, 4.8))


def fake(trace, problem=None, function=None, box=(-1.0, 1.0, -1.0, 1.0), **more):
    """A run as a view sees it: its trace (columns of equal length) and its words."""
    trace = {k: np.asarray(v, dtype=np.float64) for k, v in trace.items()}
    n = len(trace.get("value", []))
    trace.setdefault("iteration", np.arange(1.0, n + 1.0))
    fields = dict(method="gd", problem=problem, function=function, maths="system", box=box, trace=trace,
                  iterations=n, stop_reason="iteration limit", value=trace["value"][-1] if n else math.nan,
                  point=np.array([trace[f"x{k}"][-1] for k in range(2) if f"x{k}" in trace]) if n else np.zeros(0))
    fields.update(more)
    return types.SimpleNamespace(**fields)


def columns(x, y, value, step=None):
    step = np.full(len(x), 0.01) if step is None else step
    return dict(value=value, x0=x, x1=y, gradient0=np.zeros(len(x)), gradient1=np.zeros(len(x)), step0=step,
                step1=step)


def words(fig):
    """Every text of the figure (its title, notes, axes's titles, labels and ticks), as one string."""
    from matplotlib.text import Text
    return "\n".join(t.get_text() for t in fig.findobj(Text))


def assert_drawn_within_limits(fig):
    # Every axis finite and not empty, every vertex drawn in data coordinates finite and inside it
    # (what is left out of a line is a gap: NaN, never an infinity).
    for ax in fig.axes:
        (x0, x1), (y0, y1) = ax.get_xlim(), ax.get_ylim()
        assert all(math.isfinite(v) for v in (x0, x1, y0, y1)) and x0 < x1 and y0 < y1, ax
        for line in ax.get_lines():
            if line.get_transform() != ax.transData:  # a marker line across the axes (axvline)
                continue
            x, y = (np.asarray(d, dtype=np.float64) for d in line.get_data())
            shown = np.isfinite(x) & np.isfinite(y)
            assert (np.isnan(x[~shown]) | np.isnan(y[~shown])).all()
            assert ((x[shown] >= x0) & (x[shown] <= x1) & (y[shown] >= y0) & (y[shown] <= y1)).all(), ax
    fig.canvas.draw()  # the figure renders: the ticks and labels of every axis come out


def contours(fig):
    """The map's colour bar's axes (the last axes), if the map has contours."""
    bars = [ax for ax in fig.axes if ax.get_ylabel() == "f" and ax is not fig.axes[0] and not ax.get_lines()]
    return bars[0] if bars else None


def map_path(fig):
    """The map's path line (the first axes's line with a label)."""
    lines = [line for line in fig.axes[0].get_lines() if line.get_label() not in ("minima", "") and
             not line.get_label().startswith("_")]
    return [np.asarray(d, dtype=np.float64) for d in lines[0].get_data()]


GROWING = np.array([1.0, 1e10, 1e100, 1e308, math.inf])
# Each: a name, a run, and words the figure must say.
HOSTILE = [
    ("heading to +inf", fake(columns(GROWING / 1e100, GROWING / 1e100, GROWING, GROWING), problem="rastrigin"),
     ["1 of 5 points not finite, the first at iteration 5", "f not finite (inf) at 1 of 5 iterations, the first 5",
      "the path leaves the map at iteration 4, as far as (1e+208, 1e+208)"]),
    ("NaN values", fake(columns([0.5, 0.25, math.nan, math.nan], [0.5, 0.25, math.nan, math.nan],
                                [0.5, 0.125, math.nan, math.nan]), problem="rastrigin"),
     ["2 of 4 points not finite, the first at iteration 3", "f not finite (nan) at 2 of 4 iterations"]),
    ("values near the largest double",
     fake(columns([0.1, 0.2, 0.3], [0.1, 0.2, 0.3], [1e308, 1.5e308, 1.7976931348623157e308])),
     ["gd on a problem it does not name: 3 iterations, iteration limit, f = 1.798e+308",
      "no contours: the run does not say its problem"]),
    ("a path that escapes to 1e300", fake(columns([0.5, 2.0, 1e10, 1e300], [0.5, 0.0, 0.0, 0.0], [1.0, 2.0, 3.0, 4.0]),
                                          problem="rastrigin"),
     ["the path leaves the map at iteration 2, as far as (1e+300, 0): cut at the map's edge"]),
    ("one iteration", fake(columns([0.5], [0.25], [1.0]), problem="elliptic"),
     ["one point: no path between points", "gd on elliptic: 1 iteration, iteration limit, f = 1"]),
    ("an empty trace", fake(columns([], [], [])), ["the trace is empty: no path", "0 iterations"]),
    ("a box 1e300 wide", fake(columns([-1e299, 0.0, 5e299], [1e299, 0.0, -1e299], [1.0, 0.0, -1.0]),
                              box=(-1e300, 1e300, -1e300, 1e300)), ["no contours"]),
    ("-inf and both signs beyond 1e300",
     fake(columns([0.1, 0.2, 0.3, 0.4], [0.1, 0.2, 0.3, 0.4], [-1e308, 1e308, -math.inf, 5.0])),
     ["f not finite (-inf) at 1 of 4 iterations, the first 3"]),
    ("subnormal values and steps of 0", fake(columns([0.1, 0.2, 0.3], [0.1, 0.2, 0.3], [5e-324, 1e-320, 0.0],
                                                     step=np.array([0.0, 5e-324, 1e-310]))),
     ["largest |step| 0 at 1 iteration: not on the logarithmic axis"]),
]


# Runs of other dimensions than the map's two: the first two coordinates of three, without contours
# (those of the 2-D landscape of that name would not be f's); one coordinate as x0 and f.
OTHER_DIMENSIONS = [
    ("three coordinates", fake(dict(value=[3.0, 2.0], x0=[0.5, 0.4], x1=[0.5, 0.4], x2=[0.5, 0.4]),
                               problem="rosenbrock", box=(-2, 2, -1, 3, -1, 1)),
     ["the path's first two of 3 coordinates", "no contours: the path has 3 coordinates", "x0", "x1"]),
    ("one coordinate", fake(dict(value=[0.25, 0.0625], x0=[0.5, 0.25]), box=(-1, 1)),
     ["x0", "f"]),
]


@pytest.mark.parametrize("name, run, said", HOSTILE + OTHER_DIMENSIONS,
                         ids=[case[0] for case in HOSTILE + OTHER_DIMENSIONS])
def test_every_view_is_total(figure, name, run, said):
    fig = adamopt.Run.plot(run, figure=figure)
    assert fig is figure
    assert_drawn_within_limits(fig)
    for text in said:
        assert text in words(fig), (name, words(fig))


def test_a_path_of_one_coordinate_is_drawn_against_f(figure):
    fig = adamopt.Run.plot(OTHER_DIMENSIONS[1][1], figure=figure)
    x, y = map_path(fig)
    assert list(x) == [0.5, 0.25] and list(y) == [0.25, 0.0625]


def test_a_path_that_leaves_the_box_is_cut_at_its_edge(figure):
    # From (0.5, 0.5) to (2, 0) the path crosses the map's right edge x = 1.1 (the box [-1, 1] widened
    # by 5%) at t = (1.1 - 0.5) / 1.5 = 0.4, where y = 0.5 - 0.4 * 0.5 = 0.3 (worked by hand); the
    # segments beyond lie outside and are not drawn.
    run = HOSTILE[3][1]
    fig = adamopt.Run.plot(run, figure=figure)
    assert fig.axes[0].get_xlim() == pytest.approx((-1.1, 1.1))
    x, y = map_path(fig)
    assert x == pytest.approx([0.5, 1.1]) and y == pytest.approx([0.5, 0.3])


@pytest.mark.parametrize("options, said", [
    # x doubles each step of gd with α = 0.5 on -(x² + y²), overflows to inf at iteration 1024, and
    # inf - inf makes NaN after: the value is -inf from iteration 513, where x² overflows.
    (dict(method="gd", function="-(x^2+y^2)", alpha=0.5, start=(0.5, 0.5), limit=3000),
     ["iteration limit, f = -inf", "f not finite (-inf)", "the first 513"]),
    # gd with α = 2 on x² + y² multiplies x by -3 each step, until it is not a number.
    (dict(method="gd", function="x^2+y^2", alpha=2, start=(0.5, 0.5), limit=3000),
     ["not a number, f = nan", "f not finite (inf, nan)"]),
], ids=["to -inf", "to NaN"])
def test_a_diverging_run_is_drawn_and_said(figure, options, said):
    fig = adamopt.run(**options).plot(figure=figure)
    assert_drawn_within_limits(fig)
    for text in said:
        assert text in words(fig)


def quantile_range(f, fig):
    """(least, greatest) of f over the map's 101 x 101 grid, by numpy: the contours' lowest and highest levels."""
    (x0, x1), (y0, y1) = fig.axes[0].get_xlim(), fig.axes[0].get_ylim()
    x, y = np.meshgrid(np.linspace(x0, x1, 101), np.linspace(y0, y1, 101))
    z = f(x, y)
    return z.min(), z.max()


@pytest.mark.parametrize("options, f", [
    (dict(), lambda x, y: x * x + y * y - np.cos(18 * x) - np.cos(18 * y)),
    (dict(method="gd", function="x^2 - y^2 + y^4/4", box=(-2, 2, -2, 2), start=(1.5, 0.1), alpha=0.1),
     lambda x, y: x * x - y * y + y ** 4 / 4),
], ids=["rastrigin", "a typed function"])
def test_the_contours_are_the_runs_f(figure, options, f):
    # The contours' levels run from f's least to its greatest value on the map's grid, f written
    # out here in numpy (the landscape's formula from docs/functions.md, the typed one as typed).
    fig = adamopt.run(**options).plot(figure=figure)
    bar = contours(fig)
    assert bar.get_ylim() == pytest.approx(quantile_range(f, fig), rel=1e-12)


class Bowl(adamopt.Problem):
    """x² + y² on [-1, 1]², which refuses to be asked for |x| > 0.5."""

    def __init__(self):
        super().__init__(2)
        self.setLeftMargin([-1.0, -1.0])
        self.setRightMargin([1.0, 1.0])

    def funmin(self, x):
        if abs(x[0]) > 0.5:
            raise ValueError("not here")
        return x[0] * x[0] + x[1] * x[1]

    def gradient(self, x):
        return [x[0] + x[0], x[1] + x[1]]


def test_a_problem_object_is_asked_for_its_contours(figure):
    # The map's x from -1.1 to 1.1 in 101 points, x_i = -1.1 + 0.022 i (by hand): |x_i| > 0.5 for
    # i up to 27 and from 73, 56 columns of 101 points, 5656 that raise; the greatest f drawn is at
    # x_72 = 0.484, y = ±1.1.
    fig = adamopt.Run.plot(fake(columns([0.1, 0.05], [0.1, 0.05], [0.02, 0.005]), problem=Bowl()), figure=figure)
    assert "f raised at 5656 of the map's 10201 points" in words(fig)
    assert contours(fig).get_ylim()[1] == pytest.approx(0.484 ** 2 + 1.1 ** 2)


def test_the_plot_shows_the_run(figure):
    run = adamopt.run()
    fig = run.plot(figure=figure)
    assert "adam on rastrigin: 1239 iterations, converged, f = -1.758" in words(fig).splitlines()
    x, y = map_path(fig)
    assert (x[-1], y[-1]) == (run.point[0], run.point[1])
    value = fig.axes[1].get_lines()[0].get_data()
    assert np.array_equal(value[0], run.trace["iteration"]) and np.array_equal(value[1], run.trace["value"])
    step = fig.axes[2].get_lines()[0].get_data()[1]
    assert np.array_equal(step, np.maximum(np.abs(run.trace["step0"]), np.abs(run.trace["step1"])))
    assert fig.axes[2].get_yscale() == "log"


def test_the_package_imports_matplotlib_only_to_draw():
    done = subprocess.run([sys.executable, "-c", "import sys, adamopt; adamopt.run(limit=5)._repr_html_(); "
                           "print(sorted(m for m in sys.modules if m.split('.')[0] in ('matplotlib', 'PIL')))"],
                          capture_output=True, text=True, check=True)
    assert done.stdout == "[]\n"


def test_the_plot_without_matplotlib_says_which_package(monkeypatch):
    for name in [m for m in sys.modules if m == "matplotlib" or m.startswith("matplotlib.")]:
        monkeypatch.delitem(sys.modules, name)
    monkeypatch.setitem(sys.modules, "matplotlib", None)
    with pytest.raises(ImportError, match="python3-matplotlib"):
        adamopt.run(limit=5).plot()
    with pytest.raises(ImportError, match="python3-matplotlib"):
        adamopt.animate(adamopt.run(limit=5))


class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.tags, self.cells = [], []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        if tag in ("th", "td"):
            self.cells.append("")

    def handle_data(self, data):
        if self.tags and self.tags[-1] in ("th", "td"):
            self.cells[-1] += data


def cells(text):
    parser = Cells()
    parser.feed(text)
    return parser


def test_the_summary_is_a_table_of_the_run():
    run = adamopt.run("gd", function="x^2 - y^2 + y^4/4", box=(-2, 2, -2, 2), start=(1.5, 0.1), alpha=0.1)
    table = cells(run._repr_html_())
    assert table.cells == ["method", "gd", "problem", "f(x, y) = x^2 - y^2 + y^4/4", "iterations", "35",
                           "stop reason", "converged", "final value", repr(run.value), "final point",
                           f"({run.point[0]!r}, {run.point[1]!r})"]


def test_the_summary_escapes_every_text():
    # A problem named as markup, and a formula holding < and &, show as themselves: the only tags
    # are the table's own.
    run = fake(columns([math.nan], [math.inf], [math.nan]), problem="<script>alert(1)</script>",
               method="<b>gd</b>", stop_reason="a & b")
    table = cells(run and adamopt.Run._repr_html_(run))
    assert set(table.tags) == {"table", "caption", "tr", "th", "td"}
    assert table.cells[1::2] == ["<b>gd</b>", "<script>alert(1)</script>", "1", "a & b", "nan", "(nan, inf)"]
    typed = fake(columns([0.0], [0.0], [0.0]), function="x<y&z")
    assert cells(adamopt.Run._repr_html_(typed)).cells[3] == "f(x, y) = x<y&z"


def test_a_run_says_what_ran_and_on_which_box():
    # The boxes: the catalogue's for a landscape (landscapes()), the one given for a typed function.
    run = adamopt.run("momentum", "rosenbrock", maths="portable", limit=3)
    row = next(r for r in adamopt.landscapes() if r["name"] == "rosenbrock")
    assert (run.method, run.problem, run.function, run.maths) == ("momentum", "rosenbrock", None, "portable")
    assert run.box == (row["left"][0], row["right"][0], row["left"][1], row["right"][1])
    typed = adamopt.run("gd", function="x^2+y^2", box=(-2, 3, -4, 5), limit=3)
    assert (typed.problem, typed.function, typed.box) == (None, "x^2+y^2", (-2.0, 3.0, -4.0, 5.0))


def three_runs():
    return [adamopt.run(method, "elliptic", alpha=0.01, limit=2000) for method in ("gd", "momentum", "adam")]


def test_an_animation_draws_every_run_to_its_end(figure, tmp_path):
    Image = pytest.importorskip("PIL.Image")
    runs = three_runs()
    adamopt.animate(runs, frames=12, path=tmp_path / "runs.gif", fps=10, figure=figure)
    with Image.open(tmp_path / "runs.gif") as gif:
        assert gif.n_frames == 12
    fig = figure
    assert_drawn_within_limits(fig)
    last = max(r.iterations for r in runs)
    assert f"iteration {last} of {last}" in words(fig).splitlines()
    paths = [line for line in fig.axes[0].get_lines() if line.get_label().split(":")[0] in ("gd", "momentum", "adam")]
    for run, line in zip(runs, paths):
        x, y = line.get_data()
        assert (x[-1], y[-1]) == (run.point[0], run.point[1])
        assert line.get_label() == f"{run.method}: {run.iterations} iterations, {run.stop_reason}"


def test_an_animation_of_hostile_runs_says_what_it_left_out(figure):
    runs = [adamopt.run("gd", function="-(x^2+y^2)", alpha=0.5, start=(0.5, 0.5), limit=1100),
            fake(columns([], [], []), function="-(x^2+y^2)"), adamopt.run(limit=50)]
    movie = adamopt.animate(runs, labels=["away", "empty", "adam"], frames=5, figure=figure)
    # In a notebook it shows as HTML with its frames inline (matplotlib's to_jshtml), one a frame.
    assert movie.to_jshtml().count("data:image/png;base64,") == 5
    fig = figure
    assert_drawn_within_limits(fig)
    said = words(fig)
    # x = 0.5 * 2**k at iteration k: 2 at iteration 2 is the first beyond the map's 1.1.
    assert "away: the path leaves the map at iteration 2" in said and "empty: the trace is empty: no path" in said
    assert "no contours: the runs' problems differ" in said


@pytest.mark.parametrize("arguments, error", [
    (dict(runs=[]), "one run or more"),
    (dict(labels=["one"]), "a label a run: 1 labels for 3 runs"),
    (dict(frames=0), "frames is a whole number from 1, not 0"),
    (dict(fps=math.nan), "fps is a number above 0, not nan"),
    (dict(interval=-5), "interval is a number above 0, not -5"),
    (dict(path="runs.png"), "a .gif .with Pillow. or an .mp4 .with ffmpeg., not 'runs.png'"),
    (dict(runs=[OTHER_DIMENSIONS[1][1], adamopt.run(limit=5)]), "one map draws runs of one dimension"),
])
def test_an_animation_refuses_what_it_cannot_do(arguments, error):
    pytest.importorskip("matplotlib")
    arguments.setdefault("runs", three_runs())
    with pytest.raises(ValueError, match=error):
        adamopt.animate(arguments.pop("runs"), **arguments)


def test_an_animation_saves_an_mp4_with_ffmpeg(tmp_path):
    pytest.importorskip("matplotlib")
    from matplotlib import animation
    if not animation.writers.is_available("ffmpeg"):
        pytest.skip("no ffmpeg")
    adamopt.animate(three_runs(), frames=6, path=tmp_path / "runs.mp4")
    with open(tmp_path / "runs.mp4", "rb") as mp4:
        assert mp4.read(12)[4:8] == b"ftyp"  # an MP4 file's first box (ISO/IEC 14496-12)


@pytest.mark.parametrize("script, output", [("plot-run.py", "run.png"), ("animate-runs.py", "runs.gif")])
def test_the_docs_pictures_come_from_their_scripts(tmp_path, script, output):
    pytest.importorskip("matplotlib")
    pytest.importorskip("PIL")
    done = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", script), str(tmp_path / output)],
                          capture_output=True, text=True, check=True)
    assert done.stdout == f"{script}: wrote {tmp_path / output}\n"
    assert os.path.getsize(tmp_path / output) > 10000
