// The map: f as colours (values from the module), paths over it, and an
// overlay with the replay's point and step, the start and the keyboard
// cursor. Only pictures: every number comes from the WebAssembly module.
//
// Two stacked canvases: the lower holds the background and the paths, drawn
// in slices of a few milliseconds so that no path, however long, blocks the
// page; the upper holds what the replay moves, redrawn alone.
import { drawArrows, rgb } from "./background.js";
import { context as scaled, sizeOf } from "./hidpi.js";
import { drawAxes } from "./mapaxes.js";
import { fitView, squareView } from "./scales.js";
import { SLICE_MS, later } from "./tasks.js";

export const MARGIN = { left: 44, right: 70, top: 12, bottom: 36 };
// A path is drawn as lines for its first LINES steps, until they are INK
// pixels long, and again for its last TAIL steps (up to INK / 4 pixels) once
// it has ended; as dots between: a long run's lines would cost the browser
// ever more to paint and show no more.
const LINES = 20000;
const TAIL = 2000;
const INK = 200000;

// Sets the context's font to the largest size from size down to 7 px at
// which text is at most room pixels wide.
export function fitFont(c, text, room, size) {
  let px = size;
  c.font = `${px}px sans-serif`;
  while (px > 7 && c.measureText(text).width > room) {
    px -= 1;
    c.font = `${px}px sans-serif`;
  }
}

export const themeColour = (name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim();

export class MapView {
  constructor(pathsCanvas, overlayCanvas) {
    this.canvas = pathsCanvas;
    this.overlayCanvas = overlayCanvas;
    this.size = sizeOf(pathsCanvas)[1] - MARGIN.top - MARGIN.bottom;
    this.view = { x0: -1.1, x1: 1.1, y0: -1.1, y1: 1.1 };
    this.background = null; // { canvas, contoured, view, scale }: see background.js
    this.contours = false; // whether the contour lines are drawn
    this.arrows = false; // whether the gradient's arrow field is drawn
    this.paths = []; // RunData: { x(i), y(i), count(), colour, width }
    this.points = []; // basin map: { x, y, colour }
    this.marks = []; // known minima
    this.drawn = []; // points drawn of each path
    this.tailed = [];
    this.seen = []; // each path's segments drawn, as pixel pairs
    this.ink = [];
    this.layer = null; // the dots of the long paths
    this.busy = null;
    this.upTo = null; // the last iteration of each path drawn (Play's), or null: every one
  }

  // The points of a path that are drawn: up to Play's iteration while it
  // plays (each path as Play reaches it), else all it has.
  shownCount(path) {
    return this.upTo === null ? path.count() : Math.min(path.count(), this.upTo + 1);
  }

  // Draws each path up to iteration upTo (null: whole): what a later
  // iteration adds is drawn onto the picture; an earlier one, or the whole
  // paths again, draw it anew (so that the whole is the picture it was).
  drawUpTo(upTo) {
    if (upTo === this.upTo) {
      return this.busy ?? Promise.resolve();
    }
    const full = upTo === null || this.upTo === null || upTo < this.upTo;
    this.upTo = upTo;
    return this.refresh(full);
  }

  toPixel(x, y) {
    const { x0, x1, y0, y1 } = this.view;
    return [MARGIN.left + ((x - x0) / (x1 - x0)) * this.size, MARGIN.top + ((y1 - y) / (y1 - y0)) * this.size];
  }

  toPoint(px, py) {
    const { x0, x1, y0, y1 } = this.view;
    return [x0 + ((px - MARGIN.left) / this.size) * (x1 - x0), y1 - ((py - MARGIN.top) / this.size) * (y1 - y0)];
  }

  contains(px, py) {
    return px >= MARGIN.left && px <= MARGIN.left + this.size && py >= MARGIN.top && py <= MARGIN.top + this.size;
  }

  inView(x, y) {
    const { x0, x1, y0, y1 } = this.view;
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
  }

  // A square view centred at (cx, cy), half as wide as given, within what
  // the doubles can draw (see squareView).
  setView(cx, cy, half) {
    this.view = squareView(cx, cy, half, this.view);
  }

  centre() {
    const { x0, x1, y0, y1 } = this.view;
    return [x0 / 2 + x1 / 2, y0 / 2 + y1 / 2, x1 / 2 - x0 / 2];
  }

  zoom(factor, around) {
    const [cx, cy, half] = this.centre();
    const [ax, ay] = around ?? [cx, cy];
    this.setView(ax + (cx - ax) * factor, ay + (cy - ay) * factor, half * factor);
  }

  pan(dx, dy) {
    const [cx, cy, half] = this.centre();
    const scale = (2 * half) / this.size;
    this.setView(cx - dx * scale, cy + dy * scale, half);
  }

  // The smallest view, with a margin, that holds the box [lx, hx] x [ly, hy].
  fit(bounds) {
    this.view = fitView(bounds, this.view);
  }

  // Asks for the picture to be brought up to date: all of it anew with full
  // (a new view, background or set of paths), else only what the paths
  // gained. Resolves once everything asked for so far is drawn.
  refresh(full = false) {
    this.wantFull = this.wantFull || full;
    this.want = true;
    if (!this.busy) {
      this.busy = this.cycle().finally(() => {
        this.busy = null;
      });
    }
    return this.busy;
  }

  async cycle() {
    while (this.want) {
      this.want = false;
      if (this.wantFull) {
        this.wantFull = false;
        this.clear();
      }
      await this.extend();
    }
  }

  clear() {
    const context = scaled(this.canvas);
    context.fillStyle = themeColour("--bg");
    context.fillRect(0, 0, ...sizeOf(this.canvas));
    this.clip(context, () => {
      context.fillStyle = "#808080";
      context.fillRect(MARGIN.left, MARGIN.top, this.size, this.size);
      if (this.background) {
        const { view } = this.background;
        const canvas = this.contours ? this.background.contoured : this.background.canvas;
        const [ax, ay] = this.toPixel(view.x0, view.y1);
        const [bx, by] = this.toPixel(view.x1, view.y0);
        context.imageSmoothingEnabled = false;
        context.drawImage(canvas, ax, ay, bx - ax, by - ay);
        if (this.arrows) {
          drawArrows(context, this.background.arrows, (x, y) => this.toPixel(x, y));
        }
      }
    });
    this.axes(context);
    this.drawn = this.paths.map(() => 0); // points drawn, as lines or dots
    this.tailed = this.paths.map(() => 0); // the point the last steps' lines reached
    this.seen = this.paths.map(() => new Set());
    this.ink = this.paths.map(() => 0); // length of the lines drawn, in pixels
    this.layer = null;
  }

  clip(context, draw) {
    context.save();
    context.beginPath();
    context.rect(MARGIN.left, MARGIN.top, this.size, this.size);
    context.clip();
    draw();
    context.restore();
  }

  // Draws what the paths gained, a slice at a time; stops early when a full
  // drawing is asked for.
  async extend() {
    const context = scaled(this.canvas);
    for (let p = 0; p < this.paths.length; p++) {
      const path = this.paths[p];
      const count = this.shownCount(path);
      const tail = path.finished && count === path.count() ? Math.max(LINES, count - 1 - TAIL) : Infinity;
      const more = () => this.drawn[p] < count || (tail < Infinity && this.tailed[p] < count - 1 && this.ink[p] < INK);
      while (more()) {
        const started = performance.now();
        this.clip(context, () => {
          context.strokeStyle = path.colour;
          context.lineWidth = path.width;
          context.lineJoin = "round";
          context.setLineDash(path.dash ?? []);
          while (this.drawn[p] < count && performance.now() - started < SLICE_MS) {
            const from = this.drawn[p];
            if (from < LINES && this.ink[p] < INK) {
              this.drawn[p] = this.stroke(context, path, Math.max(0, from - 1), Math.min(count - 1, LINES), p) + 1;
            } else {
              this.drawn[p] = this.dots(path, from, Math.min(count, from + 20000));
            }
          }
          if (this.tailed[p] < tail) {
            this.tailed[p] = tail;
            this.ink[p] = Math.min(this.ink[p], INK - INK / 4);
          }
          while (this.tailed[p] < count - 1 && this.ink[p] < INK && performance.now() - started < SLICE_MS) {
            this.tailed[p] = this.stroke(context, path, this.tailed[p], count - 1, p);
          }
        });
        if (this.layer) {
          context.drawImage(this.layer.canvas, MARGIN.left, MARGIN.top);
        }
        if (more()) {
          await later();
          if (this.wantFull) {
            return;
          }
        }
      }
    }
    this.clip(context, () => this.markers(context));
  }

  // The points from .. to - 1 of a path as dots of its colour, on a layer of
  // their own (one pixel each, written directly); returns to.
  dots(path, from, to) {
    if (!this.layer) {
      const canvas = new OffscreenCanvas(this.size, this.size);
      this.layer = { canvas, image: new ImageData(this.size, this.size) };
      this.layer.words = new Uint32Array(this.layer.image.data.buffer);
    }
    const { x0, x1, y0, y1 } = this.view;
    const [sx, sy] = [this.size / (x1 - x0), this.size / (y1 - y0)];
    const [r, g, b] = rgb(path.colour);
    const word = (255 << 24) | (b << 16) | (g << 8) | r;
    const words = this.layer.words;
    for (let i = from; i < to; i++) {
      const column = Math.floor((path.x(i) - x0) * sx);
      const row = Math.floor((y1 - path.y(i)) * sy);
      if (column >= 0 && column < this.size && row >= 0 && row < this.size) {
        words[row * this.size + column] = word;
      }
    }
    this.layer.canvas.getContext("2d").putImageData(this.layer.image, 0, 0);
    return to;
  }

  // Strokes the segments of a path from point from on, up to 500 of them
  // and to point last at most, as one line where they join; returns the
  // point it ended at. A segment between the same two pixels as one met
  // recently is left out, so that a path going back and forth costs what its
  // picture costs. Points far outside the canvas, or not finite, break the
  // line.
  stroke(context, path, from, last, p) {
    const end = Math.min(last, from + 500);
    const seen = this.seen[p];
    let ink = 0;
    const { x0, x1, y0, y1 } = this.view;
    const [sx, sy] = [this.size / (x1 - x0), this.size / (y1 - y0)];
    const [left, top] = [MARGIN.left - x0 * sx, MARGIN.top + y1 * sy];
    context.beginPath();
    let px = left + path.x(from) * sx;
    let py = top - path.y(from) * sy;
    let pen = false; // whether the line goes on from (px, py)
    let moved = false;
    for (let i = from + 1; i <= end; i++) {
      const qx = left + path.x(i) * sx;
      const qy = top - path.y(i) * sy;
      let draw = Math.abs(px) < 1e5 && Math.abs(py) < 1e5 && Math.abs(qx) < 1e5 && Math.abs(qy) < 1e5;
      if (draw && Math.abs(px) < 1000 && Math.abs(py) < 1000 && Math.abs(qx) < 1000 && Math.abs(qy) < 1000) {
        // The two pixels as one number: each coordinate offset into
        // [0, 2^12), four of them in 48 bits.
        const key = (((Math.round(px) + 1024) * 4096 + (Math.round(py) + 1024)) * 4096
                     + (Math.round(qx) + 1024)) * 4096 + (Math.round(qy) + 1024);
        if (seen.has(key)) {
          draw = false;
        } else {
          if (seen.size >= 65536) {
            seen.clear();
          }
          seen.add(key);
        }
      }
      if (draw) {
        if (!pen) {
          context.moveTo(px, py);
        }
        context.lineTo(qx, qy);
        ink += Math.hypot(qx - px, qy - py);
        moved = true;
      }
      pen = draw;
      [px, py] = [qx, qy];
    }
    if (moved) {
      context.stroke();
    }
    this.ink[p] += ink;
    return end;
  }

  axes(context) {
    drawAxes(this, context);
  }

  markers(context) {
    for (const [x, y] of this.marks) {
      this.shape(context, x, y, "#00c8ff", "cross");
    }
    // The starts' dots: a radius of 3 pixels of the screen at least, however small the map is shown.
    const radius = 3 * Math.max(1, sizeOf(this.canvas)[0] / (this.canvas.clientWidth || sizeOf(this.canvas)[0]));
    for (const point of this.points) {
      this.shape(context, point.x, point.y, point.colour, "dot", radius);
    }
    // Each path's start, and its end once it is drawn to its end.
    for (const path of this.paths) {
      if (path.count() > 0) {
        const n = path.count() - 1;
        this.shape(context, path.x(0), path.y(0), "#ffffff", "circle", 4);
        if (this.shownCount(path) === path.count()) {
          this.shape(context, path.x(n), path.y(n), path.colour, "dot", 4);
        }
      }
    }
  }

  shape(context, x, y, style, kind, radius = 4) {
    const [px, py] = this.toPixel(x, y);
    if (!Number.isFinite(px) || !Number.isFinite(py)) {
      return;
    }
    context.strokeStyle = style;
    context.fillStyle = style;
    context.lineWidth = 2;
    context.beginPath();
    if (kind === "cross") {
      context.moveTo(px - 7, py - 7);
      context.lineTo(px + 7, py + 7);
      context.moveTo(px + 7, py - 7);
      context.lineTo(px - 7, py + 7);
      context.stroke();
    } else if (kind === "circle") {
      context.arc(px, py, radius, 0, 2 * Math.PI);
      context.stroke();
    } else {
      context.arc(px, py, radius, 0, 2 * Math.PI);
      context.fill();
    }
  }

  // The whole picture and the overlay drawn anew onto other canvases (a
  // figure's: see figure.js), the view's own left as they are.
  async drawInto(canvas, overlayCanvas) {
    const copy = Object.assign(Object.create(MapView.prototype), this,
                               { canvas, overlayCanvas, busy: null, want: false, wantFull: false, layer: null });
    await copy.refresh(true);
    copy.overlay({ ...this.shownOverlay, cursor: undefined });
  }

  // The overlay: the start, the replay's point with its step as an arrow
  // from the point before, the other runs' points at the same iteration (a
  // dot of the run's colour), and the keyboard cursor.
  overlay({ start, current, previous, others = [], cursor }) {
    this.shownOverlay = { start, current, previous, others, cursor };
    const context = scaled(this.overlayCanvas);
    context.clearRect(0, 0, ...sizeOf(this.overlayCanvas));
    context.save();
    context.beginPath();
    context.rect(MARGIN.left, MARGIN.top, this.size, this.size);
    context.clip();
    if (start) {
      this.shape(context, start[0], start[1], "#ffffff", "circle", 5);
    }
    if (previous && current) {
      this.arrow(context, previous, current);
    }
    for (const { point, colour } of others) {
      this.shape(context, point[0], point[1], colour, "dot", 5);
      this.shape(context, point[0], point[1], "#000000", "circle", 5);
    }
    if (current) {
      this.shape(context, current[0], current[1], "#ffffff", "dot", 5);
      this.shape(context, current[0], current[1], "#000000", "circle", 5);
    }
    if (cursor) {
      const [px, py] = this.toPixel(cursor[0], cursor[1]);
      context.strokeStyle = "#ffffff";
      context.lineWidth = 1.5;
      context.strokeRect(px - 6, py - 6, 12, 12);
      context.beginPath();
      context.moveTo(px - 10, py);
      context.lineTo(px + 10, py);
      context.moveTo(px, py - 10);
      context.lineTo(px, py + 10);
      context.stroke();
    }
    context.restore();
  }

  arrow(context, [ax, ay], [bx, by]) {
    const [px, py] = this.toPixel(ax, ay);
    const [qx, qy] = this.toPixel(bx, by);
    const length = Math.hypot(qx - px, qy - py);
    if (!(length > 0.5) || !Number.isFinite(length)) {
      return;
    }
    const angle = Math.atan2(qy - py, qx - px);
    const head = Math.min(10, length / 2 + 4);
    context.strokeStyle = "#ffffff";
    context.fillStyle = "#ffffff";
    context.lineWidth = 2.5;
    context.beginPath();
    context.moveTo(px, py);
    context.lineTo(qx, qy);
    context.stroke();
    context.beginPath();
    context.moveTo(qx, qy);
    context.lineTo(qx - head * Math.cos(angle - 0.4), qy - head * Math.sin(angle - 0.4));
    context.lineTo(qx - head * Math.cos(angle + 0.4), qy - head * Math.sin(angle + 0.4));
    context.closePath();
    context.fill();
  }
}
