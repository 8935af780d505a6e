// The atlas view: a map of runs over two numbers of a run, each pixel the
// record that atlas --maths portable writes for it (app/atlas.h), computed
// in as many workers as the machine has cores (at most eight), coarse to
// fine: every 16th pixel first, each painted as a block, then every 8th,
// and so on to every pixel. The wheel zooms by two about the pointer and a
// drag pans, each recomputing the map; hovering a pixel says its values and
// outcome, and clicking it runs that configuration in the lab. Stop ends the
// workers. The address holds the view: run=atlas&ax=NAME:FROM:TO[:log]&ay=
// ...&size=WxH&alimit=N beside the lab's settings. The main thread only
// paints the blocks each reply brings.
import { optionsFor } from "./logic.js";
import { parseNumber } from "./numbers.js";

const STRIDES = [16, 8, 4, 2, 1];
const BATCH = 64; // pixels a message
const SAY_EVERY = 150; // ms between two words of progress
const count = new Intl.NumberFormat("en");
const MOST_PIXELS = 512 * 512;
const COLOURS = { limit: [154, 154, 154], divergedEarly: [90, 0, 0], divergedLate: [255, 176, 176],
                  hues: [[31, 119, 180], [44, 160, 44], [255, 127, 14], [148, 103, 189],
                                                [23, 190, 207], [188, 189, 34], [140, 86, 75], [227, 119, 194]] };
const OUTCOMES = ["converged", "at the limit", "diverged"];

// An axis from NAME:FROM:TO[:log]: { name, from, to, log }, or { error }.
export function readAxis(text) {
  const parts = text.trim().split(":");
  const [name, from, to] = [parts[0], parseNumber(parts[1] ?? ""), parseNumber(parts[2] ?? "")];
  const log = parts.length === 4 && parts[3] === "log";
  if (!(parts.length === 3 || log) || name === "" || !Number.isFinite(from) || !Number.isFinite(to)) {
    return { error: "write NAME:FROM:TO or NAME:FROM:TO:log, FROM and TO finite numbers" };
  }
  if (log && !(from > 0 && to > 0)) {
    return { error: "a log axis takes FROM and TO above 0" };
  }
  return { name, from, to, log };
}

// The axis zoomed by factor about the fraction at of its length (0 its
// FROM end, 1 its TO end), or moved by shift of its length.
export function zoomed(axis, at, factor, shift = 0) {
  const map = axis.log ? Math.log : (v) => v;
  const back = axis.log ? Math.exp : (v) => v;
  const [a, b] = [map(axis.from), map(axis.to)];
  const centre = a + (b - a) * at;
  const from = centre + (a - centre) * factor - (b - a) * shift;
  const to = centre + (b - centre) * factor - (b - a) * shift;
  return { ...axis, from: back(from), to: back(to) };
}

export const axisText = (axis) => `${axis.name}:${axis.from}:${axis.to}${axis.log ? ":log" : ""}`;

// The cells of a map coarse to fine, each once: column, row, column, row,
// ... (a pass's cells lie on its stride and on no coarser one).
export function cellOrder(width, height) {
  const cells = new Float64Array(2 * width * height);
  let at = 0;
  STRIDES.forEach((stride, pass) => {
    const coarser = pass === 0 ? 0 : STRIDES[pass - 1];
    for (let j = 0; j < height; j += stride) {
      for (let i = 0; i < width; i += stride) {
        if (coarser === 0 || i % coarser !== 0 || j % coarser !== 0) {
          cells[at++] = i;
          cells[at++] = j;
        }
      }
    }
  });
  return cells;
}

// A record's colour: a converged pixel the hue of where it ended, darker the
// faster: the landscape's known minima have the first hues, any other end a
// hue picked by the cell, a hundredth of the box wide, that it lies in (so
// the same minimum has the same hue whichever worker computed it first); a
// diverged pixel dark red, lighter the later; one at the limit grey.
export function colourOf(record, landscape, limit) {
  const [, , outcome, iterations, x0, x1] = record;
  const width = Math.max(landscape.right[0] - landscape.left[0], landscape.right[1] - landscape.left[1]);
  const late = limit > 1 && iterations > 1 ? Math.min(1, Math.log(iterations) / Math.log(limit)) : 0;
  const mix = (a, b, t) => a.map((v, k) => Math.round(v + (b[k] - v) * t));
  if (outcome === 2 || !Number.isFinite(x0) || !Number.isFinite(x1)) {
    return mix(COLOURS.divergedEarly, COLOURS.divergedLate, late);
  }
  if (outcome === 1) {
    return COLOURS.limit;
  }
  const minima = landscape.minima ?? [];
  const near = minima.findIndex(([x, y]) => Math.hypot(x - x0, y - x1) <= 0.01 * width);
  const [cx, cy] = [Math.floor((x0 - landscape.left[0]) / (0.01 * width)), Math.floor((x1 - landscape.left[1]) / (0.01 * width))];
  const picked = Number.isFinite(cx + cy) ? Math.abs((cx * 73856093) ^ (cy * 19349663)) % COLOURS.hues.length : -1;
  const hue = near >= 0 && near < COLOURS.hues.length ? COLOURS.hues[near] : COLOURS.hues[Math.max(picked, 0)];
  return mix(hue, [255, 255, 255], 0.7 * late);
}

export class AtlasView {
  constructor(page) {
    this.page = page;
    this.workers = [];
    this.map = null; // { plan, records, known, cells, next, done }: the map drawn, and what of it has come
    const { $ } = page;
    this.canvas = $("atlas-map");
    this.canvas.addEventListener("mousemove", (event) => this.hover(event));
    this.canvas.addEventListener("wheel", (event) => this.wheel(event), { passive: false });
    this.canvas.addEventListener("mousedown", (event) => {
      this.pressed = { x: event.clientX, y: event.clientY };
    });
    this.canvas.addEventListener("mouseup", (event) => this.release(event));
    $("atlas-stop").addEventListener("click", () => this.stop());
  }

  // The view's fields from the state's atlas (the address's).
  write(atlas) {
    const { $ } = this.page;
    $("atlas-x").value = atlas.x;
    $("atlas-y").value = atlas.y;
    $("atlas-size").value = atlas.size;
    $("atlas-limit").value = atlas.limit;
  }

  // The view's own fields; each axis's default where it is empty.
  read(values) {
    const { $, catalogue } = this.page;
    const parameters = catalogue.methods[values.method].parameters;
    const { left, right } = values.landscape;
    $("atlas-x").value ||= "alpha:0.0001:1:log";
    $("atlas-y").value ||= parameters.includes("beta1") ? "beta1:0.5:0.999" : `y:${left[1]}:${right[1]}`;
    const [x, y] = [readAxis($("atlas-x").value), readAxis($("atlas-y").value)];
    const size = /^\s*(\d+)x(\d+)\s*$/.exec($("atlas-size").value);
    const [width, height] = size ? [Number(size[1]), Number(size[2])] : [0, 0];
    const limit = Number($("atlas-limit").value.trim());
    for (const [id, axis] of [["atlas-x", x], ["atlas-y", y]]) {
      this.page.fields.note(id, axis.error ?? "", axis.error ? "error" : undefined);
    }
    const sizeError = width >= 1 && height >= 1 && width * height <= MOST_PIXELS ? "" : `give WxH, at most ${MOST_PIXELS} pixels`;
    const limitError = Number.isInteger(limit) && limit >= 1 && limit <= 1000000 ? "" : "give a whole number from 1 to 1,000,000";
    this.page.fields.note("atlas-size", sizeError, sizeError ? "error" : undefined);
    this.page.fields.note("atlas-limit", limitError, limitError ? "error" : undefined);
    if (x.error || y.error || sizeError || limitError) {
      return null;
    }
    return { x, y, width, height, limit };
  }

  // Draws the atlas of the lab's settings and the view's fields.
  request(push = true) {
    const { fields, address, catalogue, $, state } = this.page;
    const settings = fields.read();
    const values = fields.check(settings, true);
    const view = values && this.read(values);
    if (view === null || values === null) {
      return;
    }
    state.settings = settings;
    state.atlas = { x: axisText(view.x), y: axisText(view.y), size: `${view.width}x${view.height}`, limit: String(view.limit) };
    $("atlas-section").hidden = false;
    address.remember("atlas", push);
    const options = [...optionsFor(catalogue, values.method, values), "--limit", String(view.limit)];
    this.start({ ...view, options, landscape: values.landscape });
  }

  start(plan) {
    const { width, height } = plan;
    Object.assign(this.canvas, { width, height });
    const context = this.canvas.getContext("2d");
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, width, height);
    this.mapId = (this.mapId ?? 0) + 1;
    this.map = { id: this.mapId, plan, records: new Float64Array(7 * width * height), known: new Uint8Array(width * height),
                 cells: cellOrder(width, height), next: 0, done: 0, counts: [0, 0, 0], failed: null, stopped: false,
                 image: context.createImageData(width, height), painted: null };
    this.map.image.data.fill(255);
    this.canvas.dataset.done = "false";
    // The records, for the page's tests.
    this.canvas.records = this.map.records;
    this.page.$("atlas-axes").textContent = `across: ${axisText(plan.x)}, up: ${axisText(plan.y)}, ${width}×${height} pixels, at most ${plan.limit} iterations`;
    this.endBusy();
    // A worker a core but one, which the page's own thread keeps (eight at
    // most); kept from map to map, so that a zoom need not load the module again.
    const count = Math.max(1, Math.min((navigator.hardwareConcurrency || 2) - 1, 8));
    while (this.workers.length < count) {
      this.workers.push(this.newWorker());
    }
    this.workers.filter((worker) => !worker.busy).forEach((worker) => this.send(worker));
    this.say();
  }

  newWorker() {
    const worker = { thread: new Worker("worker.js"), loaded: false, busy: false, map: 0 };
    worker.thread.onmessage = (event) => {
      Object.assign(worker, { loaded: true, busy: false });
      this.received(worker, event.data);
    };
    worker.thread.onerror = (event) => {
      event.preventDefault();
      this.fail(`a worker could not compute the map (${event.message || "it could not load"})`);
    };
    return worker;
  }

  // Each worker busy with a batch, once its module has loaded, ended and a
  // fresh one in its place; one still loading its module keeps loading (to
  // end it then would fail the next one's load), and its stale answer is
  // dropped.
  endBusy() {
    this.workers = this.workers.map((worker) => {
      if (worker.busy && worker.loaded) {
        worker.thread.terminate();
        return this.newWorker();
      }
      return worker;
    });
  }

  // The next batch of cells to a worker; the map's options go with a
  // worker's first batch of a map only, as the worker keeps its map.
  send(worker) {
    const { map } = this;
    if (map === null || 2 * map.next >= map.cells.length || map.failed || map.stopped) {
      return;
    }
    const cells = map.cells.slice(2 * map.next, 2 * (map.next + BATCH));
    map.next += cells.length / 2;
    const { options, x, y, width, height } = map.plan;
    const first = worker.map !== map.id;
    Object.assign(worker, { map: map.id, busy: true });
    worker.thread.postMessage({ id: map.id, kind: "atlas", cells,
                                ...(first ? { options, x: axisText(x), y: axisText(y), width, height } : {}) }, [cells.buffer]);
  }

  received(worker, message) {
    const { map } = this;
    if (map === null || message.id !== map.id) {
      // A batch of an earlier map: the worker takes the current one's.
      this.send(worker);
      return;
    }
    if (message.kind === "error") {
      this.fail(message.error);
      return;
    }
    const { width, height, landscape, limit } = map.plan;
    const pixels = map.image.data;
    for (let k = 0; k < message.cells.length / 2; k++) {
      const [i, j] = [message.cells[2 * k], message.cells[2 * k + 1]];
      const record = message.records.subarray(7 * k, 7 * k + 7);
      map.records.set(record, 7 * (j * width + i));
      map.known[j * width + i] = 1;
      map.counts[record[2]]++;
      map.done++;
      // Row 0 at the bottom: the block covers rows j .. j + stride − 1 upwards.
      const stride = cellStride(i, j);
      const colour = colourOf(record, landscape, limit);
      for (let row = j; row < Math.min(j + stride, height); row++) {
        for (let column = i; column < Math.min(i + stride, width); column++) {
          pixels.set(colour, 4 * ((height - 1 - row) * width + column));
        }
      }
    }
    this.paintLater();
    this.send(worker);
    this.sayLater();
    if (2 * map.done === map.cells.length) {
      this.say();
      this.canvas.dataset.done = "true";
    }
  }

  fail(why) {
    if (this.map !== null) {
      this.map.failed = why;
    }
    this.page.$("atlas-progress").textContent = `The atlas cannot be drawn: ${why}`;
  }

  // The blocks received painted once a frame.
  paintLater() {
    if (this.map.painted === null) {
      this.map.painted = requestAnimationFrame(() => {
        if (this.map !== null) {
          this.map.painted = null;
          this.canvas.getContext("2d").putImageData(this.map.image, 0, 0);
        }
      });
    }
  }

  // The progress said at most every SAY_EVERY ms while the map fills.
  sayLater() {
    if (this.saying === undefined) {
      this.saying = setTimeout(() => {
        this.saying = undefined;
        if (this.map !== null && !this.map.failed) {
          this.say();
        }
      }, SAY_EVERY);
    }
  }

  say() {
    const { map } = this;
    const total = map.cells.length / 2;
    const [converged, limited, diverged] = map.counts;
    this.page.$("atlas-progress").textContent = map.done === total
      ? `${count.format(total)} pixels: ${count.format(converged)} converged, ${count.format(limited)} at the limit, ${count.format(diverged)} diverged`
      : `${count.format(map.done)} of ${count.format(total)} pixels${map.stopped ? " (stopped)" : "…"}`;
  }

  // Stops the map: its busy workers ended (fresh ones take their place);
  // said on the page unless quietly.
  stop(said = true) {
    if (this.map === null || 2 * this.map.done === this.map.cells.length) {
      return;
    }
    this.map.stopped = true;
    this.endBusy();
    if (said && !this.map.failed) {
      this.say();
    }
  }

  // The cell under a pointer event, or null.
  cellAt(event) {
    const { map } = this;
    if (map === null) {
      return null;
    }
    const box = this.canvas.getBoundingClientRect();
    const i = Math.floor(((event.clientX - box.left) / box.width) * map.plan.width);
    const j = map.plan.height - 1 - Math.floor(((event.clientY - box.top) / box.height) * map.plan.height);
    return i >= 0 && i < map.plan.width && j >= 0 && j < map.plan.height ? { i, j, box } : null;
  }

  hover(event) {
    const cell = this.cellAt(event);
    const { map } = this;
    if (cell === null) {
      return;
    }
    const at = cell.j * map.plan.width + cell.i;
    const { x, y } = map.plan;
    if (!map.known[at]) {
      this.page.$("atlas-readout").textContent = `${x.name} and ${y.name} at pixel (${cell.i}, ${cell.j}): not computed yet`;
      return;
    }
    const [px, py, outcome, iterations, x0, x1, value] = map.records.subarray(7 * at, 7 * at + 7);
    this.page.$("atlas-readout").textContent =
      `${x.name} = ${px}, ${y.name} = ${py}: ${OUTCOMES[outcome]} after ${iterations} iterations at (${x0}, ${x1}), f = ${value}. Click to run it in the lab.`;
  }

  wheel(event) {
    const cell = this.cellAt(event);
    if (cell === null) {
      return;
    }
    event.preventDefault();
    const factor = event.deltaY < 0 ? 0.5 : 2;
    const { box } = cell;
    this.move((event.clientX - box.left) / box.width, 1 - (event.clientY - box.top) / box.height, factor, 0, 0);
  }

  release(event) {
    const pressed = this.pressed;
    this.pressed = null;
    const cell = this.cellAt(event);
    if (pressed === null || cell === null) {
      return;
    }
    const [dx, dy] = [event.clientX - pressed.x, event.clientY - pressed.y];
    if (Math.hypot(dx, dy) > 3) {
      this.move(0.5, 0.5, 1, dx / cell.box.width, -dy / cell.box.height);
    } else {
      this.open(cell);
    }
  }

  // The view zoomed about (u, v), fractions of its width and height, or
  // moved by (du, dv) of them, drawn anew.
  move(u, v, factor, du, dv) {
    const { map, page } = this;
    if (map === null) {
      return;
    }
    page.$("atlas-x").value = axisText(zoomed(map.plan.x, u, factor, du));
    page.$("atlas-y").value = axisText(zoomed(map.plan.y, v, factor, dv));
    this.request(false);
  }

  // The pixel's run in the lab: the lab's settings with the pixel's two
  // values (a start coordinate in the start) and the atlas's limit.
  open({ i, j }) {
    const { map, page } = this;
    const at = j * map.plan.width + i;
    if (!map.known[at]) {
      return;
    }
    const [px, py] = map.records.subarray(7 * at, 7 * at + 2);
    const settings = structuredClone(page.state.settings);
    const start = settings.start.split(",").map((t) => t.trim());
    for (const [axis, value] of [[map.plan.x, px], [map.plan.y, py]]) {
      if (axis.name === "x" || axis.name === "y") {
        start[axis.name === "x" ? 0 : 1] = String(value);
      } else {
        settings.text[axis.name] = String(value);
      }
    }
    settings.start = start.join(", ");
    settings.limit = String(map.plan.limit);
    this.stop(false);
    page.fields.write(settings);
    page.requests.run();
  }
}

// The block a cell is painted as: the coarsest stride it lies on.
function cellStride(i, j) {
  return STRIDES.find((s) => i % s === 0 && j % s === 0);
}
