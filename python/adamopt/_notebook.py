"""A run in a notebook: Run.plot() (the path over the landscape's contours,
f and the step against the iteration), Run._repr_html_() (the run's summary
as an HTML table, which Jupyter shows for a Run) and animate(runs) (several
runs' paths drawn step by step on one map, saved as a GIF with Pillow or an
MP4 with ffmpeg), with matplotlib.

The landscape's f comes from the same classes a run uses: a landscape's
class is named after it (rastrigin: RastriginProblem), a typed function is an
ExpressionProblem on the run's box, a Problem object is asked itself; a run
with none of these, or of more than two dimensions, is drawn as its path
alone, and the figure says so. Every view is total (_views.py): what it
cannot draw, it leaves out and names in a note on the figure."""
import html as _html
import math
import os

import numpy as np

from . import _views

NOTES_SIZE = 8
PATH_COLOUR = "#e8402c"  # the colour of the program's run in docs/python.md's picture


def _matplotlib(what):
    """matplotlib, or an ImportError that says which package gives it."""
    try:
        import matplotlib
        import matplotlib.animation  # noqa: F401 (animate's writers)
        import matplotlib.figure  # noqa: F401
    except ImportError as error:
        raise ImportError(f"{what} needs matplotlib: install Debian's python3-matplotlib "
                          "(or pip install matplotlib)", name="matplotlib") from error
    return matplotlib


def _problem_words(run):
    """The run's problem in words: the landscape's name, the typed function, or the Problem's class."""
    function = getattr(run, "function", None)
    if function:
        return f"f(x, y) = {function}"
    problem = getattr(run, "problem", None)
    if isinstance(problem, str):
        return problem
    return type(problem).__name__ if problem is not None else "a problem it does not name"


def _landscape_row(run):
    problem = getattr(run, "problem", None)
    if isinstance(problem, str):
        from . import _adamopt
        for row in _adamopt.landscapes():
            if row["name"] == problem:
                return row
    return None


def _objective(run):
    """(f, None): f(point) from the classes the run used; or (None, why not)."""
    from . import _adamopt
    problem = getattr(run, "problem", None)
    function = getattr(run, "function", None)
    made = None
    try:
        if isinstance(problem, _adamopt.Problem):
            made = problem
        elif function:
            box = _views.box_of(run, 2)
            made = (_adamopt.ExpressionProblem(function) if box is None else
                    _adamopt.ExpressionProblem(function, [b[0] for b in box], [b[1] for b in box]))
        elif isinstance(problem, str):
            kind = getattr(_adamopt, problem.capitalize() + "Problem", None)
            if not (isinstance(kind, type) and issubclass(kind, _adamopt.Problem)):
                return None, f"no class for the landscape {problem}"
            try:
                made = kind(getattr(run, "maths", "system"))
            except TypeError:
                made = kind()
    except (TypeError, ValueError) as error:
        return None, f"its problem cannot be made again ({error})"
    if made is None:
        return None, "the run does not say its problem"
    if made.getDimension() != 2:
        return None, f"its problem has {made.getDimension()} dimensions"
    return made.funmin, None


def _key(run):
    """What makes two runs' landscapes the same."""
    problem = getattr(run, "problem", None)
    problem = problem if isinstance(problem, (str, type(None))) else id(problem)
    return problem, getattr(run, "function", None), getattr(run, "maths", None), tuple(getattr(run, "box", ()) or ())


def _paths(runs, notes, labels):
    """Each run's (iterations, x, y) for the map, the map's dimension (1: x0
    and f, 2: x0 and x1) and the most coordinates a run has; notes what a path
    leaves out (prefixed with the run's label when there are several)."""
    out, dimensions, widest = [], set(), 0
    for run, label in zip(runs, labels):
        say = (lambda text, label=label: notes.append(f"{label}: {text}")) if len(runs) > 1 else notes.append
        iterations, points = _views.path(run)
        if len(points) == 0:
            say("the trace is empty: no path")
            out.append((iterations, np.zeros(0), np.zeros(0)))
            continue
        dimension = points.shape[1]
        dimensions.add(min(dimension, 2))
        widest = max(widest, dimension)
        if dimension > 2:
            say(f"the path's first two of {dimension} coordinates")
        x = points[:, 0]
        if dimension >= 2:
            y = points[:, 1]
        else:  # x0 and f: the points f is known at (not the start, which the trace's values leave out)
            y = _views.column(run.trace, "value")[:len(x)]
            x, iterations = x[len(x) - len(y):], iterations[len(x) - len(y):]
        bad = ~(np.isfinite(x) & np.isfinite(y))
        if bad.any():
            say(f"{int(bad.sum())} of {_views.counted(len(x), 'point')} not finite, the first at iteration "
                f"{_views.first(bad, iterations)}: left out of the path")
        if len(x) == 1:
            say("one point: no path between points")
        out.append((iterations, x, y))
    if len(dimensions) > 1:
        raise ValueError("one map draws runs of one dimension, or all of two or more: these mix one and more")
    return out, (dimensions.pop() if dimensions else 2), widest


def _map(ax, runs, notes, labels, colours, draw_paths):
    """Draws the landscape's contours (for one coordinate: the path as x0
    and f) and, with draw_paths, each run's path with its start and end;
    returns the limits and each run's path cut to them (_views.cut)."""
    paths, dimension, widest = _paths(runs, notes, labels)
    boxes = [_views.box_of(run, dimension) for run in runs]
    xlimits = _views.view([b[0] for b in boxes if b], [_views.span(p[1][np.isfinite(p[2])]) for p in paths])
    same = len({_key(run) for run in runs}) == 1
    if dimension == 1:
        f, why = None, None
    elif widest > 2:
        f, why = None, f"the path has {widest} coordinates"
    elif not same:
        f, why = None, "the runs' problems differ"
    else:
        f, why = _objective(runs[0])
    if dimension == 1:
        ylimits = _views.view([], [_views.span(p[2][np.isfinite(p[1])]) for p in paths])
    else:
        ylimits = _views.view([b[1] for b in boxes if b], [_views.span(p[2][np.isfinite(p[1])]) for p in paths])
    limits = (*xlimits, *ylimits)
    if f is not None:
        xs, ys, z, failures = _views.grid(f, limits)
        if failures:
            notes.append(f"f raised at {failures} of the map's {z.size} points: gaps in the contours")
        contours = _views.levels(z)
        if contours is None:
            notes.append("f has fewer than two finite values on the map: no contours")
        else:
            field, found, through = contours
            from matplotlib.colors import BoundaryNorm
            # A colour a band: the levels are quantiles, so the bands share the colours evenly.
            filled = ax.contourf(xs, ys, field, levels=found, cmap="viridis", norm=BoundaryNorm(found, 256))
            ax.contour(xs, ys, field, levels=found, colors="white", linewidths=0.4, alpha=0.6)
            bar = ax.figure.colorbar(filled, ax=ax, fraction=0.05, pad=0.02)
            bar.set_label("f")
            if through:
                from matplotlib.ticker import FuncFormatter
                bar.ax.yaxis.set_major_formatter(FuncFormatter(lambda t, _: _views.number(float(np.sinh(t)))))
        row = _landscape_row(runs[0])
        minima = np.array(row["minima"] if row else [], dtype=np.float64).reshape(-1, 2)
        shown = [m for m in minima if _views.inside(m[0], m[1], limits)]
        if shown:
            ax.plot(*np.array(shown).T, "*", color="white", markeredgecolor="black", markersize=11, label="minima")
        ax.set_title(row["title"] if row else _problem_words(runs[0]), fontsize=10)
    else:
        if why is not None:
            notes.append(f"no contours: {why}; the path alone")
        ax.set_title(_problem_words(runs[0]) if same else "the runs' paths", fontsize=10)
    pieces = []
    for (iterations, x, y), label, colour in zip(paths, labels, colours):
        cut = _views.cut(x, y, iterations, limits)
        pieces.append(cut)
        finite = np.isfinite(x) & np.isfinite(y)
        good = np.flatnonzero(finite)
        with np.errstate(invalid="ignore"):
            beyond = finite & ((x < limits[0]) | (x > limits[1]) | (y < limits[2]) | (y > limits[3]))
        if beyond.any():
            far = int(np.argmax(np.where(beyond, np.maximum(np.abs(x), np.abs(y)), -1.0)))
            text = (f"the path leaves the map at iteration {_views.first(beyond, iterations)}, as far as "
                    f"({_views.number(x[far])}, {_views.number(y[far])}): cut at the map's edge")
            notes.append(f"{label}: {text}" if len(runs) > 1 else text)
        if draw_paths:
            ax.plot(cut[0], cut[1], "-", color=colour, linewidth=1.3, label=label)
            for k, style in ((good[:1], "o"), (good[-1:], "s")):
                if len(k) and _views.inside(x[k[0]], y[k[0]], limits):
                    ax.plot(x[k], y[k], style, color=colour, markeredgecolor="black", markersize=6)
    ax.set_xlim(limits[0], limits[1])
    ax.set_ylim(limits[2], limits[3])
    ax.set_xlabel("x" if widest in (0, 2) else "x0")
    ax.set_ylabel("f" if dimension == 1 else "y" if widest in (0, 2) else "x1")
    return limits, pieces


def _series(ax, iterations, values, name, notes, positive=False):
    """values against the iteration, their finite part on an axis fitted to
    it; positive: on a logarithmic axis when any is above 0 (a step's size)."""
    values = values[:len(iterations)]
    iterations = iterations[:len(values)]
    ax.set_ylabel(name)
    if not len(values):
        ax.set_ylim(-1.0, 1.0)
        return
    finite = np.isfinite(values)
    if not finite.all():
        kinds = sorted({str(v) for v in values[~finite]})
        notes.append(f"{name} not finite ({', '.join(kinds)}) at {int((~finite).sum())} of "
                     f"{_views.counted(len(values), 'iteration')}, "
                     f"the first {_views.first(~finite, iterations)}: not drawn")
        ax.axvline(_views.first(~finite, iterations), color="grey", linestyle="--", linewidth=0.8)
    if positive and (values == 0).any() and (values > 0).any():
        zeros = _views.counted(int((values == 0).sum()), "iteration")
        notes.append(f"{name} 0 at {zeros}: not on the logarithmic axis")
    kind, shown, limits = _views.scale(values, positive)
    if kind in ("exponent", "signed"):
        from matplotlib.ticker import FuncFormatter, MaxNLocator
        ax.yaxis.set_major_locator(MaxNLocator(integer=True))
        ax.yaxis.set_major_formatter(FuncFormatter(lambda t, _: _views.tick_text(kind, t)))
    else:
        ax.set_yscale(kind)
    style = "o-" if len(values) <= 30 else "-"
    ax.plot(iterations, shown, style, color=PATH_COLOUR, linewidth=1.0, markersize=4)
    ax.set_ylim(*limits)


def _step_size(trace, count):
    """The largest |step_i| of each iteration (never overflows, as a norm could), or None."""
    steps = _views.coordinates(trace, "step")
    if not steps:
        return None
    n = min(count, *(len(s) for s in steps))
    with np.errstate(invalid="ignore"):
        return np.max(np.abs(np.stack([s[:n] for s in steps])), axis=0)


def summary(run):
    """The run in one line: method, problem, iterations, why it stopped, its last value."""
    value = getattr(run, "value", math.nan)
    iterations = getattr(run, "iterations", 0)
    return (f"{getattr(run, 'method', 'a method')} on {_problem_words(run)}: "
            f"{_views.counted(iterations, 'iteration')}, {getattr(run, 'stop_reason', 'no stop reason')}, "
            f"f = {_views.number(float(value))}")


def _notes(fig, notes, bottom):
    if notes:
        fig.text(0.01, 0.01, "\n".join(notes), fontsize=NOTES_SIZE, va="bottom", ha="left", wrap=True)
    return min(bottom + 0.028 * len(notes), 0.45)


def plot(run, *, figure=None):
    """The run in one figure: its path over the landscape's contours (its
    start a circle, its end a square, the landscape's minima stars), and f and
    the largest |step_i| against the iteration; the title says how it ended,
    a note what was left out. Draws into figure (cleared) if given, else into
    a new pyplot figure; returns the figure."""
    _matplotlib("Run.plot()")
    if figure is None:
        import matplotlib.pyplot as plt
        figure = plt.figure(figsize=(11, 4.8))
    else:
        figure.clear()
    notes = []
    label = getattr(run, "method", None) or "the run"
    grid = figure.add_gridspec(2, 2, width_ratios=(1.25, 1.0), hspace=0.08, wspace=0.32)
    ax_map = figure.add_subplot(grid[:, 0])
    ax_value = figure.add_subplot(grid[0, 1])
    ax_step = figure.add_subplot(grid[1, 1], sharex=ax_value)
    _map(ax_map, [run], notes, [label], [PATH_COLOUR], True)
    trace = getattr(run, "trace", {})
    values = _views.column(trace, "value")
    iterations = _views.column(trace, "iteration")
    if len(iterations) != len(values) or not np.isfinite(iterations).all():
        iterations = np.arange(1.0, len(values) + 1.0)
    ax_value.set_xlim(*_views.padded(iterations.min(), iterations.max(), 0.02) if len(iterations) else (0.0, 1.0))
    _series(ax_value, iterations, values, "f", notes)
    steps = _step_size(trace, len(iterations))
    if steps is None:
        notes.append("the trace holds no step")
        steps = np.zeros(0)
    _series(ax_step, iterations, steps, "largest |step|", notes, positive=True)
    ax_value.tick_params(labelbottom=False)
    ax_step.set_xlabel("iteration")
    figure.suptitle(summary(run), fontsize=11)
    figure.subplots_adjust(left=0.07, right=0.98, top=0.9, bottom=_notes(figure, notes, 0.1))
    return figure


def html(run):
    """The run's summary as an HTML table: method, problem, iterations, stop
    reason, final value and point. Every text is escaped, so that a
    formula holding < or & shows as itself."""
    def cell(text):
        return _html.escape(str(text), quote=True)

    point = np.asarray(getattr(run, "point", ()), dtype=np.float64).ravel()
    shown = ", ".join(repr(float(v)) for v in point[:8])
    if len(point) > 8:
        shown += f", … ({len(point)} coordinates)"
    rows = [("method", getattr(run, "method", "?")), ("problem", _problem_words(run)),
            ("iterations", getattr(run, "iterations", "?")), ("stop reason", getattr(run, "stop_reason", "?")),
            ("final value", repr(float(getattr(run, "value", math.nan)))), ("final point", f"({shown})")]
    body = "".join(f"<tr><th style=\"text-align:left\">{cell(k)}</th><td style=\"text-align:left\">{cell(v)}</td></tr>"
                   for k, v in rows)
    return f'<table class="adamopt-run"><caption>adamopt.Run</caption>{body}</table>'


def _writer(path, fps):
    """The writer of path's kind: a GIF with Pillow, an MP4 with ffmpeg; or why not."""
    from matplotlib import animation
    suffix = os.path.splitext(os.fspath(path))[1].lower()
    if suffix == ".gif":
        try:
            import PIL  # noqa: F401 (matplotlib's PillowWriter)
        except ImportError as error:
            raise ImportError("a GIF needs Pillow: install Debian's python3-pil (or pip install pillow)",
                              name="PIL") from error
        return animation.PillowWriter(fps=fps)
    if suffix == ".mp4":
        if not animation.writers.is_available("ffmpeg"):
            raise RuntimeError("an MP4 needs the program ffmpeg on the PATH (Debian's ffmpeg); "
                               "a .gif needs only Pillow")
        return animation.FFMpegWriter(fps=fps)
    raise ValueError(f"animate() saves a .gif (with Pillow) or an .mp4 (with ffmpeg), not {os.fspath(path)!r}")


def animate(runs, *, labels=None, frames=100, interval=50, path=None, fps=20, figure=None):
    """The runs' paths on one map, drawn step by step: frames frames (at most
    one an iteration), evenly spaced from the first iteration to the longest
    run's last, each
    showing every run's path up to that iteration (its point a dot); the
    title says the iteration. Returns matplotlib's FuncAnimation (to_jshtml()
    shows it in a notebook); with path, also saves it: a .gif with Pillow, an
    .mp4 with ffmpeg, fps frames a second. Draws into figure (cleared) if
    given, else into a new one of its own, outside pyplot (so that a notebook
    does not show it again as a still)."""
    _matplotlib("animate()")
    from matplotlib import animation
    from matplotlib.figure import Figure
    runs = list(runs) if isinstance(runs, (list, tuple)) else [runs]
    if not runs:
        raise ValueError("animate() takes one run or more")
    if labels is None:
        labels = [f"{getattr(r, 'method', 'run')}: {_views.counted(getattr(r, 'iterations', 0), 'iteration')}, "
                  f"{getattr(r, 'stop_reason', '?')}" for r in runs]
    labels = [str(label) for label in labels]
    if len(labels) != len(runs):
        raise ValueError(f"animate() takes a label a run: {len(labels)} labels for {len(runs)} runs")
    if isinstance(frames, bool) or not isinstance(frames, int) or frames < 1:
        raise ValueError(f"frames is a whole number from 1, not {frames!r}")
    for name, value in (("fps", fps), ("interval", interval)):
        if not (isinstance(value, (int, float)) and not isinstance(value, bool) and value > 0 and math.isfinite(value)):
            raise ValueError(f"{name} is a number above 0, not {value!r}")
    writer = None if path is None else _writer(path, fps)
    if figure is None:
        figure = Figure(figsize=(6.4, 5.6))
    else:
        figure.clear()
    ax = figure.add_subplot()
    notes = []
    colours = [f"C{k % 10}" for k in range(len(runs))]
    limits, pieces = _map(ax, runs, notes, labels, colours, False)
    lines = [ax.plot([], [], "-", color=c, linewidth=1.3, label=label)[0] for c, label in zip(colours, labels)]
    heads = [ax.plot([], [], "o", color=c, markeredgecolor="black", markersize=6)[0] for c in colours]
    ax.legend(loc="upper right", fontsize=7, framealpha=0.8)
    ends = [float(np.max(p[2])) for p in pieces if len(p[2])]
    last = int(max(ends, default=0))
    marks = np.unique(np.round(np.linspace(min(1, last), last, frames)))
    title = figure.suptitle("", fontsize=11)

    def draw(k):
        mark = marks[k]
        for (xs, ys, at), line, head in zip(pieces, lines, heads):
            n = int(np.searchsorted(at, mark, side="right"))
            line.set_data(xs[:n], ys[:n])
            shown = np.flatnonzero(np.isfinite(xs[:n]))
            head.set_data(xs[shown[-1:]], ys[shown[-1:]])
        title.set_text(f"iteration {int(mark)} of {last}")
        return [*lines, *heads, title]

    draw(len(marks) - 1)
    figure.subplots_adjust(left=0.11, right=0.9, top=0.9, bottom=_notes(figure, notes, 0.09))
    movie = animation.FuncAnimation(figure, draw, frames=len(marks), interval=interval, init_func=lambda: draw(0))
    if writer is not None:
        movie.save(path, writer=writer)
    return movie
