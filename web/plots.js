// The plots beside the map, drawn by hand on canvases: the value against the
// iteration, the step against the iteration, and the alpha sweep. Each
// reduces its series to one minimum and maximum per pixel column first, so a
// million iterations cost what a few hundred do.
import { fitFont, themeColour } from "./draw.js";
import { context, sizeOf } from "./hidpi.js";
import { logIterations } from "./logic.js";
import { BLOCK } from "./rundata.js";
import { decadeRange, decadeTicks, niceTicks, numberText } from "./scales.js";

const FLOOR = 1e-17; // what a zero is drawn as on a log axis

// How much larger than its pixels a canvas's text is drawn: as much as the
// canvas is shown smaller than it is drawn (on a phone), up to 1.6 times,
// so that the text reads at about its size on a wide screen.
const textScale = (canvas) => Math.min(1.6, Math.max(1, sizeOf(canvas)[0] / (canvas.clientWidth || sizeOf(canvas)[0])));

// A frame with its scales: x linear (or log10 with logX), y log10.
class Frame {
  constructor(canvas, { x0, x1, y0, y1, top = 10, height, logX = false, floor = FLOOR }) {
    this.context = context(canvas);
    const s = textScale(canvas);
    Object.assign(this, { s, left: Math.round(40 + 22 * s), right: sizeOf(canvas)[0] - 12, top, x0, x1, y0, y1, logX, floor });
    this.bottom = top + (height ?? sizeOf(canvas)[1] - top - Math.round(34 * s));
  }

  px(x) {
    const [a, b, v] = this.logX ? [Math.log10(this.x0), Math.log10(this.x1), Math.log10(Math.max(x, this.x0))] : [this.x0, this.x1, x];
    return this.left + (b > a ? ((v - a) / (b - a)) * (this.right - this.left) : 0);
  }

  py(y) {
    const v = Math.log10(Math.max(this.floor, y));
    const [a, b] = [Math.log10(this.y0), Math.log10(this.y1)];
    return this.bottom - (b > a ? ((v - a) / (b - a)) * (this.bottom - this.top) : 0);
  }

  // (yLabel: the y axis's name, or its forms from the longest.)
  axes(xLabel, yLabel) {
    const c = this.context;
    c.strokeStyle = themeColour("--grid");
    c.fillStyle = themeColour("--fg");
    const { s } = this;
    c.font = `${Math.round(11 * s)}px sans-serif`;
    c.strokeRect(this.left, this.top, this.right - this.left, this.bottom - this.top);
    c.textAlign = "right";
    const rows = Math.max(1, Math.floor((this.bottom - this.top) / (14 * s)));
    for (const d of decadeTicks(Math.log10(this.y0), Math.log10(this.y1), Math.min(6, rows))) {
      c.fillText(`1e${d}`, this.left - 4, this.py(10 ** d) + 4 * s);
    }
    c.textAlign = "center";
    if (this.logX) {
      for (const d of decadeTicks(Math.log10(this.x0), Math.log10(this.x1), Math.round(8 / s))) {
        c.fillText(`1e${d}`, this.px(10 ** d), this.bottom + 13 * s);
      }
    } else {
      // Thousands as k and millions as M; a tick at the right edge ends there, so it is never cut.
      for (const tick of niceTicks(this.x0, this.x1, Math.round(6 / s))) {
        const label = tick >= 1e6 ? `${tick / 1e6}M` : this.x1 >= 1e5 ? `${tick / 1000}k` : String(tick);
        c.textAlign = this.px(tick) > this.right - 12 ? "right" : "center";
        c.fillText(label, this.px(tick), this.bottom + 13 * s);
      }
      c.textAlign = "center";
    }
    if (xLabel) {
      c.fillText(xLabel, (this.left + this.right) / 2, this.bottom + 27 * s);
    }
    c.save();
    c.translate(11 * s, (this.top + this.bottom) / 2);
    c.rotate(-Math.PI / 2);
    // A long name (f less a minimum of 25 digits' size) in a smaller font,
    // so that it stays within the frame's height; where even 9 px are too
    // large (a phone), the first of its shorter forms that fits at 9 px.
    const names = [yLabel].flat();
    c.font = `${9 * s}px sans-serif`;
    const name = names.find((n) => c.measureText(n).width <= this.bottom - this.top) ?? names.at(-1);
    fitFont(c, name, this.bottom - this.top, Math.round(11 * s));
    c.fillText(name, 0, 0);
    c.restore();
  }

  // One series's bands, from bands() or valueBands(): each pixel column
  // drawn from the value it was entered with (where known) over its least
  // and greatest to the value it was left with, so that the line between two
  // columns joins consecutive iterations and shows no rise that did not
  // happen.
  series({ low, high, first, last }, colour, dash = []) {
    const c = this.context;
    c.strokeStyle = colour;
    c.lineWidth = 1.5;
    c.setLineDash(dash);
    c.beginPath();
    let started = false;
    const clamp = (v) => this.py(Math.min(v, 1e300));
    for (let column = 0; column < low.length; column++) {
      if (low[column] <= high[column]) {
        const x = this.left + (column / Math.max(1, low.length - 1)) * (this.right - this.left);
        const [enter, leave] = first ? [first[column], last[column]] : [low[column], high[column]];
        const path = enter >= high[column] || leave <= low[column] ? [enter, high[column], low[column], leave]
          : [enter, low[column], high[column], leave];
        for (const v of path) {
          if (started) {
            c.lineTo(x, clamp(v));
          } else {
            c.moveTo(x, clamp(v));
            started = true;
          }
        }
      }
    }
    c.stroke();
    c.setLineDash([]);
  }

  // A band from seedBand: the area between its least and greatest values
  // in each column, in colour, translucent.
  band({ low, high }, colour) {
    const c = this.context;
    const x = (column) => this.left + (column / Math.max(1, low.length - 1)) * (this.right - this.left);
    const y = (v) => this.py(Math.min(v, 1e300));
    const shown = [...low.keys()].filter((column) => low[column] <= high[column]);
    if (shown.length === 0) {
      return;
    }
    c.save();
    c.globalAlpha = 0.3;
    c.fillStyle = colour;
    c.beginPath();
    shown.forEach((column, k) => (k === 0 ? c.moveTo(x(column), y(high[column])) : c.lineTo(x(column), y(high[column]))));
    // A band one column wide is drawn a pixel wide.
    c.lineTo(x(shown.at(-1)) + (shown.length === 1 ? 1 : 0), y(low[shown.at(-1)]));
    shown.reverse().forEach((column) => c.lineTo(x(column), y(low[column])));
    c.closePath();
    c.fill();
    c.restore();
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
  const c = context(canvas);
  c.fillStyle = themeColour("--bg");
  c.fillRect(0, 0, ...sizeOf(canvas));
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

// The column of width that iteration i falls in, of the iterations
// 0 .. last (on a log scale from iteration 1 with logX).
function columns(width, last, logX) {
  const decades = Math.log10(Math.max(2, last));
  const perIteration = (width - 1) / Math.max(1, last);
  return logX ? (i) => Math.min(width - 1, Math.round((Math.log10(Math.max(1, i)) / decades) * (width - 1)))
    : (i) => Math.min(width - 1, Math.round(i * perIteration));
}

// A run over several seeds (run.band: its other seeds' runs) as the least
// and greatest of its seeds' values less shift in each column, a seed that
// has ended held at its last value there after (as Play holds its marker).
function seedBand(run, width, last, shift, logX) {
  const low = new Float64Array(width).fill(Infinity);
  const high = new Float64Array(width).fill(-Infinity);
  const at = columns(width, last, logX);
  for (const member of [run, ...run.band]) {
    const n = member.count() - 1;
    if (n < 0) {
      continue;
    }
    const own = valueBands(member, width, last, shift, logX);
    const [end, final] = [at(n), member.f(n) - shift];
    for (let column = 0; column < width; column++) {
      const [a, b] = own.low[column] <= own.high[column] ? [own.low[column], own.high[column]]
        : column > end && final - final === 0 ? [final, final] : [Infinity, -Infinity];
      low[column] = Math.min(low[column], a);
      high[column] = Math.max(high[column], b);
    }
  }
  return { low, high };
}

// A run's values less shift reduced to width columns, as bands() does, with
// each column's first and last finite values in the order of the
// iterations: a block of the summary that falls in one column counts whole,
// one that spans several (the first iterations on a log axis) is read value
// by value, so every iteration there has its own place.
export function valueBands(run, width, last, shift, logX) {
  const low = new Float64Array(width).fill(Infinity);
  const high = new Float64Array(width).fill(-Infinity);
  const first = new Float64Array(width).fill(NaN);
  const end = new Float64Array(width).fill(NaN);
  const at = columns(width, last, logX);
  const [lows, highs] = run.summary.f;
  const count = Math.min(run.count(), last + 1);
  // A million iterations are 62,500 blocks, for each run at each redraw:
  // plain numbers only in these loops, nothing for the collector.
  const take = (column, v) => {
    if (v - v === 0) {
      if (first[column] !== first[column]) {
        first[column] = v;
      }
      end[column] = v;
    }
  };
  for (let b = 0; b * BLOCK < count; b++) {
    const i0 = b * BLOCK;
    const i1 = Math.min(count, i0 + BLOCK) - 1;
    const c0 = at(i0);
    if (c0 === at(i1)) {
      if (lows[b] <= highs[b]) {
        low[c0] = Math.min(low[c0], lows[b] - shift);
        high[c0] = Math.max(high[c0], highs[b] - shift);
        take(c0, run.f(i0) - shift);
        take(c0, run.f(i1) - shift);
      }
    } else {
      for (let i = i0; i <= i1; i++) {
        const column = at(i);
        const v = run.f(i) - shift;
        if (v - v === 0) {
          low[column] = Math.min(low[column], v);
          high[column] = Math.max(high[column], v);
          take(column, v);
        }
      }
    }
  }
  // A column whose ends were not finite is entered and left at its extremes.
  for (let column = 0; column < width; column++) {
    first[column] = Number.isNaN(first[column]) ? high[column] : first[column];
    end[column] = Number.isNaN(end[column]) ? low[column] : end[column];
  }
  return { low, high, first, last: end };
}

// The decades that hold the bands' finite values (those at or below zero
// drawn at the floor), as [10^a, 10^b] within the doubles' range.
function decades(list, extra = [], floor = FLOOR) {
  const values = [...extra];
  for (const band of list) {
    for (const side of [band.low, band.high]) {
      for (const v of side) {
        if (Number.isFinite(v)) {
          values.push(v);
        }
      }
    }
  }
  const [a, b] = decadeRange(values, floor);
  return [10 ** a, 10 ** b];
}

const WIDTH = 480; // columns a series is reduced to

// A value axis's words: f less the known global minimum f* (f itself where
// f* = 0), or, where it is not known, less the lowest value shown.
const lessMinimum = (known, lowest, what) => (known === null ? `f − m, m ≈ ${numberText(lowest, 5)} (the lowest ${what})`
  : known === 0 ? "f" : `f − f*, f* = ${known}`);

// The lowest finite value in values, or 0.
function lowest(values) {
  const low = values.reduce((a, v) => (v < a ? v : a), Infinity);
  return Number.isFinite(low) ? low : 0;
}

// f - minimum against the iteration for each run (RunData), log scale;
// where the minimum is not known (null), f less the lowest value the runs
// reached, and the axis says so. The axis is fitted to the runs that did
// not flee (fled[r], see fledRuns), the fled ones cut at its top; the
// chosen method's run (the first) is drawn last, on top. Returns the frame
// (for the replay's cursor), per run the first iteration whose value is not
// finite (-1 for none), and per run the first iteration drawn above the top
// (-1 for none).
export function drawValuePlot(canvas, runs, known, fled = runs.map(() => false)) {
  clear(canvas);
  const least = (run) => run.summary.f[0].subarray(0, run.blocks).reduce((a, v) => (v < a ? v : a), Infinity);
  const stayed = runs.filter((_, r) => !fled[r]);
  const minimum = known ?? lowest(stayed.map(least));
  const lengths = runs.flatMap((run) => [run, ...(run.band ?? [])]).map((run) => run.count() - 1).filter((n) => n > 0);
  const last = Math.max(1, ...lengths);
  // Runs of very different lengths (Adam's 150 iterations beside gradient
  // descent's 100,000) share a log iteration axis, so that each is readable.
  const logX = logIterations(lengths);
  const list = runs.map((run) => valueBands(run, WIDTH, last, minimum, logX));
  const seeds = runs.map((run) => (run.band ? seedBand(run, WIDTH, last, minimum, logX) : null));
  const [y0, y1] = decades([...list, ...seeds].filter((band, r) => band && !fled[r % runs.length]));
  const frame = new Frame(canvas, { x0: logX ? 1 : 0, x1: last, y0, y1, logX });
  const [xWords, yWords] = [logX ? "iteration, log scale" : "iteration", `${lessMinimum(known, minimum, "f reached")}, log scale`];
  // Shorter, for a narrow plot: without what m is (the note under the plot says), then without "log scale".
  const short = lessMinimum(known, minimum, "").replace(/ \(the lowest \)$/, "");
  frame.axes(xWords, [yWords, `${short}, log scale`, short]);
  canvas.setAttribute("aria-label", `${yWords}, from ${y0.toPrecision(1)} to ${y1.toPrecision(1)}, against the ${xWords}`);
  const c = frame.context;
  c.save();
  c.beginPath();
  c.rect(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
  c.clip();
  seeds.forEach((band, r) => band && frame.band(band, runs[r].colour));
  for (let r = runs.length - 1; r >= 0; r--) {
    frame.series(list[r], runs[r].colour, runs[r].dash);
  }
  c.restore();
  const notFinite = runs.map((run) => run.notFinite);
  const above = runs.map((run, r) => {
    if (!fled[r]) {
      return -1;
    }
    for (let i = 0; i < run.count(); i++) {
      if (!(run.f(i) - minimum <= y1)) {
        return i;
      }
    }
    return -1;
  });
  return { frame, notFinite, above };
}

// |step| per coordinate against the iteration, log scale, with a line at
// alpha, for a run (a RunData that kept its steps). Returns the frame, for the
// replay's cursor.
export function drawStepPlot(canvas, run, alpha) {
  clear(canvas);
  const count = run.count() - 1;
  const last = Math.max(1, count);
  const list = [run.summary.step0, run.summary.step1].map((summary) => bands(summary, run.blocks, WIDTH, last));
  // With a schedule, α as it went, in place of the line at α.
  const rates = run.scheduled ? bands(run.summary.alpha, run.blocks, WIDTH, last) : null;
  // Steps of any size down to the least double (a step of 1e-300 is drawn
  // where it is, not at a floor); those of exactly 0 are left out and said.
  const [y0, y1] = decades(rates ? [...list, rates] : list, rates ? [] : [alpha], Number.MIN_VALUE);
  const frame = new Frame(canvas, { x0: 0, x1: last, y0, y1, floor: y0 });
  canvas.setAttribute("aria-label", `|step| per coordinate against the iteration, log scale from ${y0.toPrecision(1)} to ${y1.toPrecision(1)}`);
  frame.axes("iteration", "|step|, log scale");
  // Both coordinates in the run's own colour, x solid and y dashed, so that
  // the plot is the shown run's and never another method's colour.
  frame.series(list[0], run.colour);
  frame.series(list[1], run.colour, [5, 3]);
  const c = frame.context;
  if (!list.some(({ low, high }) => low.some((v, i) => v <= high[i]))) {
    c.fillStyle = themeColour("--fg");
    c.textAlign = "center";
    const zero = run.zeros.step0 + run.zeros.step1 > 0;
    c.fillText(count < 1 ? "no step yet: the run has only its start"
      : zero ? "every step of this run is 0 or not finite: nothing to draw on a log axis" : "no step of this run is finite: nothing to draw",
               (frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  }
  c.fillStyle = themeColour("--fg");
  c.textAlign = "right";
  if (rates) {
    frame.series(rates, themeColour("--fg"));
    c.fillText("α, scheduled", frame.right - 4, frame.top + 12);
  } else {
    c.strokeStyle = themeColour("--fg");
    c.beginPath();
    c.moveTo(frame.left, frame.py(alpha));
    c.lineTo(frame.right, frame.py(alpha));
    c.stroke();
    c.fillText("α", frame.right - 4, frame.py(alpha) - 4);
  }
  c.fillStyle = run.colour;
  c.textAlign = "left";
  c.fillText("|step₀| solid, |step₁| dashed", frame.left + 6, frame.top + 12);
  return frame;
}

// The sweep: for each alpha, f - minimum at the end (top) and the
// iterations (bottom), filled where the run converged, hollow where not, a
// red ring on the top edge where the final value is not finite; a key says
// which is which.
export function drawSweep(canvas, results, known) {
  clear(canvas);
  const minimum = known ?? lowest(results.map((r) => r.best[2]));
  const alphas = results.map((r) => r.alpha);
  const [x0, x1] = [Math.min(...alphas), Math.max(...alphas)];
  const half = (canvas.height - 90) / 2;
  const values = decades([], results.map((r) => r.best[2] - minimum));
  const iterations = decades([], results.map((r) => r.iterations));
  const top = new Frame(canvas, { x0, x1, y0: values[0], y1: values[1], logX: true, top: 24, height: half });
  const bottom = new Frame(canvas, { x0, x1, y0: iterations[0], y1: iterations[1], logX: true, top: half + 50, height: half });
  top.axes("", lessMinimum(known, minimum, "final f"));
  bottom.axes("α, log scale", "iterations");
  const red = "#d62728";
  const mark = (c, px, py, kind) => {
    c.beginPath();
    c.arc(px, py, 3, 0, 2 * Math.PI);
    if (kind === "converged") {
      c.fillStyle = themeColour("--first");
      c.fill();
    } else {
      c.strokeStyle = kind === "not finite" ? red : themeColour("--fg");
      c.stroke();
    }
  };
  for (const [frame, at] of [[top, (r) => r.best[2] - minimum], [bottom, (r) => r.iterations]]) {
    for (const r of results) {
      const y = at(r);
      const kind = r.reason === "converged" ? "converged" : Number.isFinite(r.best[2]) ? "other" : "not finite";
      mark(frame.context, frame.px(r.alpha), Number.isFinite(y) ? frame.py(y) : frame.top, kind);
    }
  }
  // The key, above the top frame.
  const c = top.context;
  c.font = "11px sans-serif";
  c.textAlign = "left";
  let x = top.left;
  for (const [kind, words] of [["converged", "converged"], ["other", "stopped otherwise"],
                               ["not finite", "final value not finite (drawn on the top edge)"]]) {
    mark(c, x + 3, 12, kind);
    c.fillStyle = themeColour("--fg");
    c.fillText(words, x + 10, 16);
    x += 18 + words.length * 6;
  }
}
