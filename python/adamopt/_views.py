"""What the notebook views draw, in numpy alone: a run's path and columns,
the axes' limits fitted to their finite part, the path cut to a map's view,
and f over a grid with the contours' levels.

Each function is total over whatever a run holds: NaN, ±inf, values and
points near the largest double. Every limit it returns is finite and every
axis's width a finite double, so matplotlib never computes with an infinity;
what it leaves out, it says, in words the figure shows as a note."""
import math

import numpy as np

# The farthest coordinate a map shows: an axis from -BIG to BIG is still a
# finite width (2e307), which matplotlib's transforms can divide by.
BIG = 1e307
# A map's width is the box's; the path widens it up to WIDER times that,
# beyond which the map stays the box and the path is cut at its edge.
WIDER = 4.0
# The powers of ten of the doubles, from the least subnormal's to the largest
# double's: an "exponent" or "signed" axis stays within them.
EXPONENTS = (-323.31, 308.26)
# The points of f's grid on each side of a map.
GRID = 101


def column(trace, name):
    """The trace's column as a float64 array, empty if the trace has none."""
    values = trace.get(name) if hasattr(trace, "get") else None
    return np.zeros(0) if values is None else np.asarray(values, dtype=np.float64).ravel()


def coordinates(trace, stem):
    """The columns stem0, stem1, ... (x0, x1, ...) in order, as long as they go on."""
    out = []
    while hasattr(trace, "get") and trace.get(f"{stem}{len(out)}") is not None:
        out.append(column(trace, f"{stem}{len(out)}"))
    return out


def first(mask, iterations):
    """The first iteration where mask holds, as a whole number."""
    return int(iterations[np.flatnonzero(mask)[0]])


def counted(n, word):
    """n and word, its plural unless n is 1: "1 iteration", "3 iterations"."""
    return f"{n} {word}" if n == 1 else f"{n} {word}s"


def number(value):
    """A float in few characters, nan and ±inf in words."""
    return f"{value:.4g}" if math.isfinite(value) else str(value)


def path(run):
    """(iteration, coordinates): the run's points, one row a point, from its
    trace, with its start first (as iteration 0) when the run holds one."""
    trace = getattr(run, "trace", None)
    xs = coordinates(trace, "x")
    n = min((len(x) for x in xs), default=0)
    points = np.stack([x[:n] for x in xs], axis=1) if xs else np.zeros((0, 0))
    iterations = column(trace, "iteration")
    iterations = iterations[:n]
    if len(iterations) < n or not np.isfinite(iterations).all():
        iterations = np.arange(1.0, n + 1.0)
    start = getattr(run, "start", None)
    if start is not None and xs and np.size(start) == len(xs):
        points = np.vstack([np.asarray(start, dtype=np.float64).reshape(1, -1), points])
        iterations = np.concatenate([[0.0], iterations])
    return iterations, points


def box_of(run, count):
    """The run's box's first count coordinates as (lo, hi) pairs, or None if
    it has none that can be drawn."""
    box = getattr(run, "box", None)
    try:
        box = np.asarray(box, dtype=np.float64).ravel()
    except (TypeError, ValueError):
        return None
    if box.size % 2 or box.size < 2 * count or count == 0:
        return None
    pairs = box[:2 * count].reshape(count, 2)
    if not (np.isfinite(pairs).all() and (pairs[:, 0] < pairs[:, 1]).all()):
        return None
    return [(float(lo), float(hi)) for lo, hi in pairs]


def padded(lo, hi, fraction=0.05, limit=BIG):
    """[lo, hi] widened by fraction of its width on each side, within ±limit;
    a point (or an interval too narrow for an axis) gets a width of its own."""
    lo, hi = max(float(lo), -limit), min(float(hi), limit)
    half = hi / 2 - lo / 2  # halves: the width of [-limit, limit] would not be a double
    scale = max(abs(lo), abs(hi))
    if scale < 1e-300 or not half > 1e-9 * scale:
        half = 1.0 if scale < 1e-300 else 0.05 * scale
        centre = lo / 2 + hi / 2
        lo, hi = centre - half, centre + half
    else:
        lo, hi = lo - 2 * fraction * half, hi + 2 * fraction * half
    lo, hi = max(lo, -limit), min(hi, limit)
    if not lo < hi:  # beyond ±limit: the edge
        lo, hi = (limit / 2, limit) if hi > 0 else (-limit, -limit / 2)
    return lo, hi


def span(values):
    """(least, greatest) of the finite values, or None."""
    values = values[np.isfinite(values)]
    return (float(values.min()), float(values.max())) if values.size else None


def view(boxes, spans):
    """One axis's limits: the union of the boxes' (lo, hi) and the path's
    finite spans, unless that is over WIDER times the boxes' union: then the
    boxes'. Padded, within ±BIG."""
    boxes = [b for b in boxes if b is not None]
    spans = [s for s in spans if s is not None]
    both = boxes + spans
    if not both:
        return padded(-1.0, 1.0)
    lo, hi = min(b[0] for b in both), max(b[1] for b in both)
    if boxes:
        box_lo, box_hi = min(b[0] for b in boxes), max(b[1] for b in boxes)
        if hi / 2 - lo / 2 > WIDER * (box_hi / 2 - box_lo / 2):
            lo, hi = box_lo, box_hi
    return padded(lo, hi)


def cut(x, y, iterations, limits):
    """The polyline through the points (x, y), cut to the rectangle limits
    (xlo, xhi, ylo, yhi) by Liang and Barsky's clipping, a segment at a time:
    (xs, ys, at), the visible pieces with NaN between them and, for each
    vertex, the iteration of the point its segment ends at (an animation's
    frame shows the vertices up to its iteration). A point that is not finite
    breaks the line. All in halves, so that no difference overflows."""
    hx, hy = np.asarray(x, dtype=np.float64) / 2, np.asarray(y, dtype=np.float64) / 2
    if len(hx) == 1:  # one point: itself, if the rectangle holds it
        shown = bool(np.isfinite(hx[0]) and np.isfinite(hy[0]) and inside(x[0], y[0], limits))
        return tuple(np.asarray(v, dtype=np.float64)[:int(shown)] for v in (x, y, iterations))
    xlo, xhi, ylo, yhi = (v / 2 for v in limits)
    px, py, qx, qy = hx[:-1], hy[:-1], hx[1:], hy[1:]
    visible = np.isfinite(px) & np.isfinite(py) & np.isfinite(qx) & np.isfinite(qy)
    t0, t1 = np.zeros(len(px)), np.ones(len(px))
    with np.errstate(all="ignore"):
        dx, dy = qx - px, qy - py
        for p, q in ((-dx, px - xlo), (dx, xhi - px), (-dy, py - ylo), (dy, yhi - py)):
            ratio = q / p
            t0 = np.where(p < 0, np.maximum(t0, ratio), t0)
            t1 = np.where(p > 0, np.minimum(t1, ratio), t1)
            visible &= ~((p == 0) & (q < 0))
        visible &= t0 <= t1
        # Each cut end on the rectangle's edge, not a rounding beyond it.
        sx, ex = (np.clip(2 * (px + t * dx), limits[0], limits[1]) for t in (t0, t1))
        sy, ey = (np.clip(2 * (py + t * dy), limits[2], limits[3]) for t in (t0, t1))
    # A piece goes on from the one before when that one was visible and both
    # meet at an uncut point.
    joined = np.zeros(len(px), dtype=bool)
    joined[1:] = visible[:-1] & (t1[:-1] >= 1) & (t0[1:] <= 0)
    index = np.flatnonzero(visible)
    fresh = ~joined[index]
    sizes = 1 + 2 * fresh
    ends = np.cumsum(sizes) - 1
    xs, ys, at = (np.full(int(sizes.sum()), np.nan) for _ in range(3))
    xs[ends], ys[ends], at[ends] = ex[index], ey[index], iterations[index + 1]
    starts = ends[fresh] - 1
    xs[starts], ys[starts], at[starts] = sx[index[fresh]], sy[index[fresh]], iterations[index[fresh]]
    at[starts - 1] = iterations[index[fresh]]
    keep = slice(1, None) if len(xs) and np.isnan(xs[0]) else slice(None)
    return xs[keep], ys[keep], at[keep]


def inside(x, y, limits):
    return limits[0] <= x <= limits[1] and limits[2] <= y <= limits[3]


def scale(values, positive=False):
    """(kind, shown, limits): how an axis shows values (positive: those above
    0 alone if there are any, as a step's sizes). "linear" or "log" is matplotlib's scale for
    shown, the finite values (NaN for the others): logarithmic when all are
    above 0 and they span over three powers of ten, or go beyond 1e6, or with
    positive; else linear while they stay within ±1e6.
    A logarithmic axis beyond what matplotlib can tick (its ticks' powers of
    ten overflow above about 1e100 or vanish below 1e-200) is "exponent":
    shown is log10 of the values, on a linear axis whose ticks say 1eK; mixed
    signs beyond ±1e6 are "signed": sign(v) log10(1 + |v|). limits finite."""
    shown = np.where(np.isfinite(values), values, np.nan)
    if positive and (shown > 0).any():
        shown = np.where(shown > 0, shown, np.nan)
    found = span(shown)
    if found is None:
        return "linear", shown, (-1.0, 1.0)
    lo, hi = found
    with np.errstate(all="ignore"):
        if lo > 0 and (positive or hi > 1e6 or hi > 1e3 * lo):
            if lo >= 1e-200 and hi <= 1e100:
                return "log", shown, (lo / 2, hi * 2)
            shown = np.log10(shown)
            lo, hi = padded(*span(shown), limit=-EXPONENTS[0])
            return "exponent", shown, (lo, min(hi, EXPONENTS[1]))
        if max(abs(lo), abs(hi)) <= 1e6:
            return "linear", shown, padded(lo, hi)
        shown = np.sign(shown) * np.log10(1 + np.abs(shown))
    return "signed", shown, padded(*span(shown), limit=EXPONENTS[1])


def tick_text(kind, t):
    """A tick's words on an "exponent" or "signed" axis (scale): the value it stands for."""
    k = int(round(t))
    if kind == "exponent":
        return f"1e{k}"
    if abs(k) < 3:
        return f"{math.copysign(10.0 ** abs(k) - 1, k):g}"
    return f"{'-' if k < 0 else ''}1e{abs(k)}"


def grid(f, limits, points=GRID):
    """(X, Y, Z, failures): f over a points × points grid of the limits,
    NaN where it raised or gave no number, and how many points did."""
    xs, ys = np.linspace(limits[0], limits[1], points), np.linspace(limits[2], limits[3], points)
    z = np.full((points, points), np.nan)
    failures = 0
    for j, y in enumerate(ys):
        for i, x in enumerate(xs):
            try:
                z[j, i] = float(f([float(x), float(y)]))
            except Exception:  # a user's funmin: any error makes the point a gap, and the note counts it
                failures += 1
    return xs, ys, z, failures


def levels(z, count=16):
    """(field, levels, through): the contours' field and levels, quantiles of
    f's finite values, so that the levels follow the landscape whatever its
    range; through: a field beyond ±1e150, whose differences could overflow,
    is arcsinh(f), which keeps its order. None if f has fewer than two finite
    values."""
    finite = z[np.isfinite(z)]
    if np.unique(finite).size < 2:
        return None
    through = bool(np.abs(finite).max() > 1e150)
    with np.errstate(all="ignore"):
        field = np.arcsinh(z) if through else z
        found = np.unique(np.quantile(field[np.isfinite(field)], np.linspace(0.0, 1.0, count + 1)))
    return np.ma.masked_invalid(field), found, through
