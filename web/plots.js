// The plots beside the map, drawn by hand on canvases: the value against the
// iteration, the step against the iteration, and the alpha sweep. Each
// reduces its series to one minimum and maximum per pixel column first, so a
// million iterations cost what a few hundred do.
import { niceTicks, themeColour } from "./draw.js";
import { BLOCK } from "./rundata.js";

const FLOOR = 1e-17; // what a zero is drawn as on a log axis

// A frame with its scales: x linear (or log10 with logX), y log10.
class Frame {
  constructor(canvas, { x0, x1, y0, y1, top = 10, height, logX = false }) {
    this.context = canvas.getContext("2d");
    Object.assign(this, { left: 62, right: canvas.width - 12, top, x0, x1, y0, y1, logX });
    this.bottom = top + (height ?? canvas.height - top - 34);
  }

  px(x) {
    const [a, b, v] = this.logX ? [Math.log10(this.x0), Math.log10(this.x1), Math.log10(Math.max(x, this.x0))] : [this.x0, this.x1, x];
    return this.left + (b > a ? ((v - a) / (b - a)) * (this.right - this.left) : 0);
  }

  py(y) {
    const v = Math.log10(Math.max(FLOOR, y));
    const [a, b] = [Math.log10(this.y0), Math.log10(this.y1)];
    return this.bottom - (b > a ? ((v - a) / (b - a)) * (this.bottom - this.top) : 0);
  }

  axes(xLabel, yLabel) {
    const c = this.context;
    c.strokeStyle = themeColour("--grid");
    c.fillStyle = themeColour("--fg");
    c.font = "11px sans-serif";
    c.strokeRect(this.left, this.top, this.right - this.left, this.bottom - this.top);
    c.textAlign = "right";
    const [a, b] = [Math.log10(this.y0), Math.log10(this.y1)];
    const every = Math.max(1, Math.ceil((b - a) / 6));
    for (let d = Math.ceil(a); d <= b; d += every) {
      c.fillText(`1e${d}`, this.left - 4, this.py(10 ** d) + 4);
    }
    c.textAlign = "center";
    if (this.logX) {
      for (let d = Math.ceil(Math.log10(this.x0)); d <= Math.log10(this.x1); d++) {
        c.fillText(`1e${d}`, this.px(10 ** d), this.bottom + 13);
      }
    } else {
      // Thousands as k and millions as M; a tick at the right edge ends there, so it is never cut.
      for (const tick of niceTicks(this.x0, this.x1, 6)) {
        const label = tick >= 1e6 ? `${tick / 1e6}M` : this.x1 >= 1e5 ? `${tick / 1000}k` : String(tick);
        c.textAlign = this.px(tick) > this.right - 12 ? "right" : "center";
        c.fillText(label, this.px(tick), this.bottom + 13);
      }
      c.textAlign = "center";
    }
    c.fillText(xLabel, (this.left + this.right) / 2, this.bottom + 27);
    c.save();
    c.translate(11, (this.top + this.bottom) / 2);
    c.rotate(-Math.PI / 2);
    c.fillText(yLabel, 0, 0);
    c.restore();
  }

  // One series's bands, from bands(): drawn from each pixel column's least
  // to its greatest value.
  series({ low, high }, colour) {
    const c = this.context;
    c.strokeStyle = colour;
    c.lineWidth = 1.5;
    c.beginPath();
    let first = true;
    for (let column = 0; column < low.length; column++) {
      if (low[column] <= high[column]) {
        const x = this.left + (column / Math.max(1, low.length - 1)) * (this.right - this.left);
        const [a, b] = [this.py(Math.min(high[column], 1e300)), this.py(low[column])];
        if (first) {
          c.moveTo(x, b);
          first = false;
        }
        c.lineTo(x, b);
        c.lineTo(x, a);
      }
    }
    c.stroke();
  }

  // A dashed line at x, on the given context (the plot's overlay).
  cursor(x, c = this.context) {
    c.strokeStyle = themeColour("--fg");
    c.setLineDash([4, 3]);
    c.beginPath();
    c.moveTo(this.px(x), this.top);
    c.lineTo(this.px(x), this.bottom);
    c.stroke();
    c.setLineDash([]);
  }
}

function clear(canvas) {
  const c = canvas.getContext("2d");
  c.fillStyle = themeColour("--bg");
  c.fillRect(0, 0, canvas.width, canvas.height);
}

// A run's summary series (per block of BLOCK iterations, the least and the
// greatest value, see RunData) reduced to width columns over the iterations
// 0 .. last (on a log scale from iteration 1 with logX, where the first
// block falls in the first column), less shift.
function bands([lows, highs], blocks, width, last, shift = 0, logX = false) {
  const low = new Float64Array(width).fill(Infinity);
  const high = new Float64Array(width).fill(-Infinity);
  const at = logX ? (i) => (Math.log10(Math.max(1, i)) / Math.log10(Math.max(2, last))) * (width - 1)
    : (i) => i * ((width - 1) / Math.max(1, last));
  for (let b = 0; b < blocks; b++) {
    if (lows[b] <= highs[b]) {
      const column = Math.min(width - 1, Math.round(at(b * BLOCK)));
      low[column] = Math.min(low[column], lows[b] - shift);
      high[column] = Math.max(high[column], highs[b] - shift);
    }
  }
  return { low, high };
}

// The decades that hold the bands' finite values (those at or below zero
// drawn at the floor).
function decades(list, extra = []) {
  let [low, high] = [Infinity, -Infinity];
  const take = (v) => {
    if (Number.isFinite(v)) {
      [low, high] = [Math.min(low, Math.max(v, FLOOR)), Math.max(high, v)];
    }
  };
  for (const band of list) {
    band.low.forEach(take);
    band.high.forEach(take);
  }
  extra.forEach(take);
  if (!(low <= high)) {
    return [1e-3, 1];
  }
  const [a, b] = [Math.floor(Math.log10(low)), Math.floor(Math.log10(high)) + 1];
  return [10 ** a, 10 ** b];
}

const WIDTH = 480; // columns a series is reduced to

// A value axis's words: f less the known global minimum f* (f itself where
// f* = 0), or, where it is not known, less the lowest value shown.
const lessMinimum = (known, lowest, what) => (known === null ? `f − (the lowest ${what}, ${Number(lowest.toPrecision(6))})`
  : known === 0 ? "f" : `f − f*, f* = ${known}`);

// The lowest finite value in values, or 0.
function lowest(values) {
  const low = values.reduce((a, v) => (v < a ? v : a), Infinity);
  return Number.isFinite(low) ? low : 0;
}

// f - minimum against the iteration for each run (RunData), log scale;
// where the minimum is not known (null), f less the lowest value the runs
// reached, and the axis says so. Returns the frame (for the replay's
// cursor) and, per run, the first iteration whose value is not finite (-1
// for none).
export function drawValuePlot(canvas, runs, known) {
  clear(canvas);
  const minimum = known ?? lowest(runs.flatMap((run) => Array.from(run.summary.f[0].subarray(0, run.blocks))));
  const lengths = runs.map((run) => run.count() - 1).filter((n) => n > 0);
  const last = Math.max(1, ...lengths);
  // Runs of very different lengths (Adam's 150 iterations beside gradient
  // descent's 100,000) share a log iteration axis, so that each is readable.
  const logX = last >= 100 && last > 10 * Math.min(...lengths);
  const list = runs.map((run) => bands(run.summary.f, run.blocks, WIDTH, last, minimum, logX));
  const [y0, y1] = decades(list);
  const frame = new Frame(canvas, { x0: logX ? 1 : 0, x1: last, y0, y1, logX });
  const [xWords, yWords] = [logX ? "iteration, log scale" : "iteration", `${lessMinimum(known, minimum, "f reached")}, log scale`];
  frame.axes(xWords, yWords);
  canvas.setAttribute("aria-label", `${yWords}, against the ${xWords}`);
  runs.forEach((run, r) => frame.series(list[r], run.colour));
  const notFinite = runs.map((run) => run.notFinite);
  return { frame, notFinite };
}

// |step| per coordinate against the iteration, log scale, with a line at
// alpha, for a run (a RunData that kept its steps). Returns the frame, for the
// replay's cursor.
export function drawStepPlot(canvas, run, alpha) {
  clear(canvas);
  const count = run.count() - 1;
  const last = Math.max(1, count);
  const list = [run.summary.step0, run.summary.step1].map((summary) => bands(summary, run.blocks, WIDTH, last));
  const [y0, y1] = decades(list, [alpha]);
  const frame = new Frame(canvas, { x0: 0, x1: last, y0, y1 });
  frame.axes("iteration", "|step|, log scale");
  frame.series(list[0], themeColour("--first"));
  frame.series(list[1], themeColour("--second"));
  const c = frame.context;
  c.strokeStyle = themeColour("--fg");
  c.beginPath();
  c.moveTo(frame.left, frame.py(alpha));
  c.lineTo(frame.right, frame.py(alpha));
  c.stroke();
  c.fillStyle = themeColour("--fg");
  c.textAlign = "right";
  c.fillText("α", frame.right - 4, frame.py(alpha) - 4);
  c.fillStyle = themeColour("--first");
  c.textAlign = "left";
  c.fillText("|step₀|", frame.left + 6, frame.top + 12);
  c.fillStyle = themeColour("--second");
  c.fillText("|step₁|", frame.left + 60, frame.top + 12);
  return frame;
}

// The sweep: for each alpha, f - minimum at the end (top) and the
// iterations (bottom), filled where the run converged, hollow where not.
export function drawSweep(canvas, results, known) {
  clear(canvas);
  const minimum = known ?? lowest(results.map((r) => r.best[2]));
  const alphas = results.map((r) => r.alpha);
  const [x0, x1] = [Math.min(...alphas), Math.max(...alphas)];
  const half = (canvas.height - 70) / 2;
  const values = decades([], results.map((r) => r.best[2] - minimum));
  const iterations = decades([], results.map((r) => r.iterations));
  const top = new Frame(canvas, { x0, x1, y0: values[0], y1: values[1], logX: true, top: 10, height: half });
  const bottom = new Frame(canvas, { x0, x1, y0: iterations[0], y1: iterations[1], logX: true, top: half + 36, height: half });
  top.axes("α", lessMinimum(known, minimum, "final f"));
  bottom.axes("α, log scale", "iterations");
  for (const [frame, at] of [[top, (r) => r.best[2] - minimum], [bottom, (r) => r.iterations]]) {
    const c = frame.context;
    for (const r of results) {
      const y = at(r);
      const [px, py] = [frame.px(r.alpha), Number.isFinite(y) ? frame.py(y) : frame.top];
      c.beginPath();
      c.arc(px, py, 3, 0, 2 * Math.PI);
      if (r.reason === "converged") {
        c.fillStyle = themeColour("--first");
        c.fill();
      } else {
        c.strokeStyle = Number.isFinite(y) ? themeColour("--fg") : "#d62728";
        c.stroke();
      }
    }
  }
}
