// The map's background: f on a grid of the view as colours (the palette,
// linear or logarithmic in f, grey where f is not a number), with and
// without contour lines, and the colour scale's ticks and caption. Only
// pictures: the grid's values come from the WebAssembly module.
import { barLabels, colourScale, less, niceTicks, numberText, spacing, tickLabels } from "./scales.js";
import { SLICE_MS, later } from "./tasks.js";

// A colour "#rrggbb" as its three bytes.
export function rgb(hex) {
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
}

const STOPS = ["#440154", "#3b528b", "#21908d", "#5dc963", "#fde725"].map(rgb);

// The palette's colour at t in [0, 1], linear between the stops.
export function palette(t) {
  const u = Math.min(1, Math.max(0, t)) * (STOPS.length - 1);
  const i = Math.min(STOPS.length - 2, Math.floor(u));
  const [a, b] = [STOPS[i], STOPS[i + 1]];
  return a.map((c, k) => Math.round(c + (b[k] - c) * (u - i)));
}

// The palette in 1024 steps as RGBA words (little-endian, as ImageData's
// bytes read on every machine that runs a browser), for the many pixels;
// made with the first background, not while the page loads.
let table = null;
const paletteTable = () => (table ??= Uint32Array.from({ length: 1024 }, (_, k) => {
  const [r, g, b] = palette(k / 1023);
  return (255 << 24) | (b << 16) | (g << 8) | r;
}));
const GREY = (255 << 24) | (128 << 16) | (128 << 8) | 128;
const LINE = (255 << 24) | (255 << 16) | (255 << 8) | 255; // a contour line, white
const CONTOURS = 8; // bands of the colour scale between contour lines

// Where f falls on the colour bar: linear between low and high, or log10 of
// 1 + (f - minimum) up to the highest value in view. Where the minimum is
// not known (a typed function), the lowest value on the grid stands for it,
// and the scale's caption says so.
// What share of the grid's values are +∞, −∞ and not a number, in words
// ("" when every value is finite), and whether any value is finite.
export function notFiniteWords(values) {
  let [up, down, nan] = [0, 0, 0];
  for (const f of values) {
    if (f === Infinity) {
      up++;
    } else if (f === -Infinity) {
      down++;
    } else if (f !== f) {
      nan++;
    }
  }
  const share = (n) => (n === values.length ? "every point" : `${n < values.length / 100 ? "under 1" : Math.round((100 * n) / values.length)} % of the points`);
  const words = [[up, "+∞ (it overflows)", "drawn as the brightest colour"], [down, "−∞", "drawn as the darkest colour"],
                 [nan, "not a number", "grey"]]
    .filter(([n]) => n > 0).map(([n, what, drawn]) => `f is ${what} at ${share(n)} of the map's grid, ${drawn}`);
  return { words: words.join("; "), anyFinite: up + down + nan < values.length };
}

function scaleFor(landscape, { lowest, highest, values }) {
  const { colour } = landscape;
  const { words, anyFinite } = notFiniteWords(values);
  if (colour.scale === "linear") {
    // The colours span the finite values in view, so that a zoomed view is
    // never one flat colour; the landscape's own range where the view has
    // none, and the caption says which.
    const inView = Number.isFinite(lowest) && Number.isFinite(highest) && lowest < highest;
    const [low, high] = inView ? [lowest, highest] : [colour.low, colour.high];
    const ticks = niceTicks(low, high, 6);
    // As many digits as tell the two ends apart (1.156e25 and 1.156e25 would not).
    const six = [numberText(low, 6), numberText(high, 6)];
    const [lowText, highText] = six[0] === six[1] && low !== high ? tickLabels([low, high]) : six;
    const range = `f from ${lowText} (dark) to ${highText} (bright)`;
    const finite = inView ? `${range}, the lowest and highest ${words ? "finite " : ""}values of f in this view`
      : anyFinite && Number.isFinite(highest) ? `${range}, the landscape's own range (f is ${numberText(highest, 6)} wherever it is finite in this view)`
        : `${range}, the landscape's own range: no value of f in this view is finite`;
    const caption = words ? `Colours: ${words}. ${finite[0].toUpperCase()}${finite.slice(1)}.` : `Colours: ${finite}.`;
    return withBarLabels({ at: (f) => spacing(low, f, low, high), ticks, colour, caption });
  }
  let minimum = landscape.minimum;
  let caption;
  if (colour.scale === "grid") {
    minimum = Number.isFinite(lowest) ? lowest : 0;
    caption = `Colours: log₁₀(1 + ${less("f", minimum, 6)}), where ${numberText(minimum, 6)} is the lowest `
      + "value of f on the map's grid (this function's minimum is not known); grey where f is not a number.";
  }
  const { at, ticks, top } = colourScale(minimum, highest);
  if (words) {
    caption = `${caption ?? "Colours: log₁₀ of 1 + f less its minimum."} ${words[0].toUpperCase()}${words.slice(1)}.`;
  }
  return withBarLabels({ at, ticks, log: true, minimum, top, caption });
}

// A scale with its bar's labels (see barLabels), and the caption saying
// what b is where they are offsets.
function withBarLabels(scale) {
  const { labels, base } = barLabels(scale.ticks);
  const said = base === null ? "" : ` On the colour bar, b = ${numberText(base, 17)}, and a label b+Δ is the value f = b + Δ.`;
  return { ...scale, labels, caption: scale.caption === undefined && !said ? undefined : `${scale.caption ?? ""}${said}`.trim() };
}

// The background from a grid of f over a view, as colours, without and
// with contour lines: { canvas, contoured, view, scale }. The pixels are
// coloured a few milliseconds at a time, so that a large grid never holds
// the page.
export async function backgroundFrom(grid, landscape) {
  const { view, columns, rows, values } = grid;
  const scale = scaleFor(landscape, grid);
  const image = new ImageData(columns, rows);
  const words = new Uint32Array(image.data.buffer);
  // Each pixel's band of the colour scale, for the contour lines: CONTOURS
  // equal bands of t, 255 where f is not a number.
  const band = new Uint8Array(columns * rows);
  const TABLE = paletteTable();
  let started = performance.now();
  for (let row = 0; row < rows; row++) {
    if (performance.now() - started >= SLICE_MS) {
      await later();
      started = performance.now();
    }
    for (let k = row * columns; k < (row + 1) * columns; k++) {
      const t = scale.at(values[k]);
      words[k] = t >= 0 ? TABLE[Math.round(Math.min(1, t) * 1023)] : t < 0 ? TABLE[0] : GREY;
      band[k] = t >= 0 ? Math.min(CONTOURS - 1, Math.floor(t * CONTOURS)) : t < 0 ? 0 : 255;
    }
  }
  const canvas = new OffscreenCanvas(columns, rows);
  canvas.getContext("2d").putImageData(image, 0, 0);
  // The same picture with a contour line where a pixel's band differs from
  // its right or lower neighbour's: the levels of f at t = 1/8, 2/8, ...
  for (let row = 0; row < rows; row++) {
    if (performance.now() - started >= SLICE_MS) {
      await later();
      started = performance.now();
    }
    for (let k = row * columns; k < (row + 1) * columns; k++) {
      const right = k % columns < columns - 1 ? band[k + 1] : band[k];
      const below = row < rows - 1 ? band[k + columns] : band[k];
      if ((right !== band[k] || below !== band[k]) && band[k] !== 255 && right !== 255 && below !== 255) {
        words[k] = LINE;
      }
    }
  }
  const contoured = new OffscreenCanvas(columns, rows);
  contoured.getContext("2d").putImageData(image, 0, 0);
  return { canvas, contoured, view, scale, arrows: arrowField(grid) };
}

const ARROWS = 12; // arrows across the map, and up it

// The gradient as an arrow field: at ARROWS × ARROWS points of the grid, the
// direction of −∇f (downhill) in the view's coordinates, { x, y, dx, dy }
// with (dx, dy) of length 1, from central differences of f on the grid
// (the view is square, so its pixels are as wide as high). None where a
// difference is not finite or is 0.
export function arrowField({ view, columns, rows, values }) {
  const arrows = [];
  for (let i = 0; i < ARROWS; i++) {
    for (let j = 0; j < ARROWS; j++) {
      const c = Math.min(columns - 2, Math.max(1, Math.round(((i + 0.5) * columns) / ARROWS)));
      const r = Math.min(rows - 2, Math.max(1, Math.round(((j + 0.5) * rows) / ARROWS)));
      // Across: f right less f left; up: f above (the row before) less f below.
      const gx = values[r * columns + c + 1] - values[r * columns + c - 1];
      const gy = values[(r - 1) * columns + c] - values[(r + 1) * columns + c];
      const length = Math.hypot(gx, gy);
      if (Number.isFinite(length) && length > 0) {
        arrows.push({ x: view.x0 + ((c + 0.5) / columns) * (view.x1 - view.x0), y: view.y1 - ((r + 0.5) / rows) * (view.y1 - view.y0),
                      dx: -gx / length, dy: -gy / length });
      }
    }
  }
  return arrows;
}

// The arrow field drawn on the map's context, each arrow 14 pixels long,
// white with a dark edge so that it reads on every colour of the palette.
export function drawArrows(context, arrows, toPixel) {
  for (const [style, width] of [["#000000", 3], ["#ffffff", 1.5]]) {
    context.strokeStyle = style;
    context.lineWidth = width;
    context.beginPath();
    for (const { x, y, dx, dy } of arrows) {
      const [px, py] = toPixel(x, y);
      const [qx, qy] = [px + 14 * dx, py - 14 * dy];
      context.moveTo(px, py);
      context.lineTo(qx, qy);
      for (const turn of [-0.5, 0.5]) {
        const angle = Math.atan2(py - qy, qx - px) + Math.PI + turn;
        context.moveTo(qx, qy);
        context.lineTo(qx + 5 * Math.cos(angle), qy - 5 * Math.sin(angle));
      }
    }
    context.stroke();
  }
}
