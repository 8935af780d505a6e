// The axes' arithmetic, with no drawing: tick values and their labels, the
// decades of a log axis and the map's view. Every function here is total
// over doubles: ±∞, NaN, 1e308, subnormals and ranges 600 decades wide give
// a finite list of distinct ticks with distinct labels, in a bounded number
// of steps (no loop counts by adding a step to a value).

export const MOST_TICKS = 12; // no axis has more
export const LARGEST_HALF = 2 ** 1022; // a view's half-width: its whole width stays finite

// Round ticks on [low, high], about count of them, as k × a step of 1, 2 or 5
// times a power of ten. Non-finite ends are left out; a range too narrow
// for distinct round numbers (or a single value) gives its ends.
export function niceTicks(low, high, count) {
  if (!Number.isFinite(low) || !Number.isFinite(high) || !(low <= high)) {
    return [low, high].filter(Number.isFinite).slice(0, 1);
  }
  if (!Number.isFinite(high - low)) {
    // Wider than the largest double: the ticks of the halves, doubled (exact).
    return niceTicks(low / 2, high / 2, count).map((t) => t * 2);
  }
  const wanted = Math.max(1, Math.min(MOST_TICKS - 1, Math.floor(count)));
  const step = 10 ** Math.floor(Math.log10((high - low) / wanted));
  const ends = () => (low === high ? [low] : [low, high]);
  if (!(step > 0) || !Number.isFinite(step)) {
    return ends();
  }
  const multiple = [1, 2, 5, 10].map((m) => m * step).find((s) => (high - low) / s <= wanted) ?? 10 * step;
  const [first, last] = [Math.ceil(low / multiple), Math.floor(high / multiple)];
  const ticks = [];
  // Counted by j, not by k: beyond 2^53, k + 1 can be k again.
  for (let j = 0; j <= MOST_TICKS && first + j <= last; j++) {
    const k = first + j;
    const t = k === 0 ? 0 : Number((k * multiple).toPrecision(15));
    if (t >= low && t <= high && t !== ticks[ticks.length - 1]) {
      ticks.push(t);
    }
  }
  // Round numbers that are not distinct doubles here (a range a few
  // units in the last place wide): the ends are what is true.
  return ticks.length >= 2 && ticks.length <= MOST_TICKS ? ticks : ends();
}

// A value in at most digits significant digits: plain between 1e-3 and
// 1e5, else as 2.5e-7 (no "+", no trailing zeros).
export function numberText(v, digits) {
  if (!Number.isFinite(v)) {
    return Number.isNaN(v) ? "NaN" : v > 0 ? "∞" : "−∞";
  }
  const a = Math.abs(v);
  if (a !== 0 && (a >= 1e5 || a < 1e-3)) {
    const [mantissa, exponent] = v.toExponential(digits - 1).split("e");
    const trimmed = mantissa.includes(".") ? mantissa.replace(/0+$/, "").replace(/\.$/, "") : mantissa;
    return `${trimmed}e${exponent.replace("+", "")}`;
  }
  return String(Number(v.toPrecision(digits)));
}

// A name less a value, as a person writes it: "y − 3.4e12", and "y + 1.93"
// where the value is negative (never "y − -1.93").
export const less = (name, v, digits) => (v < 0 ? `${name} + ${numberText(-v, digits)}` : `${name} − ${numberText(v, digits)}`);

// The labels of ticks: the fewest digits that tell every tick apart and
// are within a thousandth of the gap between ticks of its value, so that no
// two labels read alike and none says what the tick is not.
export function tickLabels(ticks) {
  const finite = ticks.filter(Number.isFinite);
  let gap = Infinity;
  for (let i = 1; i < finite.length; i++) {
    gap = Math.min(gap, Math.abs(finite[i] - finite[i - 1]));
  }
  for (let digits = 1; digits <= 17; digits++) {
    const labels = ticks.map((t) => numberText(t, digits));
    const close = ticks.every((t, i) => !Number.isFinite(t) || t === Number(labels[i])
      || Math.abs(Number(labels[i]) - t) <= 1e-3 * (gap < Infinity ? gap : Math.abs(t)));
    if (close && new Set(labels).size === labels.length) {
      return labels;
    }
  }
  return ticks.map((t) => numberText(t, 17));
}

// The fraction of [low, high] from a to b (a ≤ b within it), from halves
// where a difference would overflow.
export function spacing(a, b, low, high) {
  return Number.isFinite(high - low) ? (b - a) / (high - low) : (b / 2 - a / 2) / (high / 2 - low / 2);
}

// A linear axis of length pixels over [low, high]: ticks whose labels, each
// charWidth pixels a character (along the axis with along, across it
// otherwise, where a label takes lineHeight), neither overlap nor pass
// room characters. Where the labels of the values do not fit in room (an
// axis 1e-6 wide at 3.4e12, say), they are written as offsets from a base
// that the axis' name gives. Returns { ticks, labels, base } (base 0 when
// the values are written out).
export function linearAxis(low, high, pixels, { charWidth = 7, lineHeight = 14, along = true, room = Infinity } = {}) {
  for (let count = Math.min(MOST_TICKS - 1, Math.max(1, Math.floor(pixels / 40))); count >= 1; count--) {
    const ticks = niceTicks(low, high, count);
    let base = 0;
    let labels = tickLabels(ticks);
    const offsets = ticks.map((t) => t - ticks[0]);
    if (labels.some((l) => l.length > room) && ticks.length >= 2 && offsets.every(Number.isFinite)) {
      base = ticks[0];
      labels = tickLabels(offsets).map((l, i) => (i === 0 ? "0" : `+${l}`));
    }
    const widest = Math.max(0, ...labels.map((l) => l.length));
    const space = ticks.length < 2 ? pixels : spacing(ticks[0], ticks[1], low, high) * pixels;
    if (ticks.length <= 1 || space >= (along ? widest * charWidth + 6 : lineHeight)) {
      return { ticks, labels, base };
    }
  }
  const ticks = niceTicks(low, high, 1).slice(0, 1);
  return { ticks, labels: tickLabels(ticks), base: 0 };
}

// The whole decades from 10^a to 10^b to mark on a log axis, every so many
// so that at most count are marked; a and b are clamped to the doubles'
// decades.
export function decadeTicks(a, b, count) {
  const [from, to] = [Math.max(-324, Math.ceil(a)), Math.min(308, Math.floor(b))];
  if (!(from <= to)) {
    return [];
  }
  const every = Math.max(1, Math.ceil((to - from + 1) / Math.max(1, count)));
  const ticks = [];
  for (let k = 0; k <= Math.floor((to - from) / every); k++) {
    ticks.push(from + k * every);
  }
  return ticks;
}

// The decades [10^a, 10^b] that hold the finite positive values given (at
// least one decade, within the doubles' range); [1e-3, 1] when none is.
export function decadeRange(values, floor) {
  let [low, high] = [Infinity, -Infinity];
  for (const v of values) {
    if (Number.isFinite(v)) {
      low = Math.min(low, Math.max(v, floor));
      high = Math.max(high, Math.max(v, floor));
    }
  }
  if (!(low <= high)) {
    return [-3, 0];
  }
  const [a, b] = [Math.floor(Math.log10(low)), Math.min(308, Math.floor(Math.log10(high)) + 1)];
  return [Math.max(-324, Math.min(a, b - 1)), b];
}

// A square view centred at (cx, cy) with half-width half, kept where the
// doubles can draw it: finite, at most LARGEST_HALF wide, and at least 1e-9
// wide and a billionth of the centre's size, so that its pixels are
// distinct doubles. Non-finite input keeps the view given as fallback.
export function squareView(cx, cy, half, fallback) {
  if (!Number.isFinite(cx) || !Number.isFinite(cy) || Number.isNaN(half)) {
    return fallback;
  }
  const smallest = Math.max(1e-9, 1e-9 * Math.max(Math.abs(cx), Math.abs(cy)));
  const h = Math.min(LARGEST_HALF, Math.max(smallest, half));
  // The centre moved in as far as needed for both edges to be finite.
  const inside = (c) => Math.min(Number.MAX_VALUE - h, Math.max(-Number.MAX_VALUE + h, c));
  const [x, y] = [inside(cx), inside(cy)];
  // An edge that rounding took past the largest double is put back on it.
  const edge = (v) => Math.min(Number.MAX_VALUE, Math.max(-Number.MAX_VALUE, v));
  return { x0: edge(x - h), x1: edge(x + h), y0: edge(y - h), y1: edge(y + h) };
}

// The view that holds the box [lx, hx] × [ly, hy] with a margin of a tenth
// (half-widths computed as halves, so a box 1e308 wide does not overflow).
export function fitView([lx, hx, ly, hy], fallback) {
  const half = Math.max(hx / 2 - lx / 2, hy / 2 - ly / 2, 5e-7) * 1.1;
  return squareView(lx / 2 + hx / 2, ly / 2 + hy / 2, half, fallback);
}

// The log colour scale from minimum up to highest: t = log10(1 + f −
// minimum) / top, with top finite and positive however far apart the two
// are, and ticks at the minimum and at whole decades above it, each a
// distinct double.
export function colourScale(minimum, highest) {
  const difference = highest - minimum;
  const span = difference > 1 ? difference : 1; // NaN too
  const top = Math.max(Number.MIN_VALUE, Math.log10(1 + Math.min(Number.MAX_VALUE, span)));
  const ticks = [];
  for (const d of decadeTicks(0, top, 8)) {
    const tick = d === 0 ? minimum : minimum + 10 ** d;
    if (Number.isFinite(tick) && tick !== ticks[ticks.length - 1]) {
      ticks.push(tick);
    }
  }
  return { top, ticks, at: (f) => Math.log10(1 + Math.max(0, f - minimum)) / top };
}

// The colour bar's labels of ticks: tickLabels' where each has at most
// seven characters, else "b" for the first tick and "b+Δ" for each other
// (Δ its offset from the first, b the first tick, which the map's caption
// gives), so that they fit beside the bar. Returns { labels, base }, base
// null where the values are written out.
export function barLabels(ticks) {
  const labels = tickLabels(ticks);
  const offsets = ticks.map((t) => t - ticks[0]);
  if (ticks.length < 2 || labels.every((l) => l.length <= 7) || !offsets.every(Number.isFinite)) {
    return { labels, base: null };
  }
  return { labels: ["b", ...tickLabels(offsets.slice(1)).map((l) => `b+${l}`)], base: ticks[0] };
}
