// The one place that speaks to the WebAssembly module (adam.js): strings in
// and out of its memory, its arrays copied out, its C functions called. The
// page's worker and the Node.js tests use it; the page's main thread never
// loads the module, and asks its helper worker instead.
export class Session {
  constructor(adam) {
    this.adam = adam;
  }

  // Calls f with a pointer to text in the module's memory, freed after.
  withText(text, f) {
    const size = this.adam.lengthBytesUTF8(text) + 1;
    const pointer = this.adam._malloc(size);
    this.adam.stringToUTF8(text, pointer, size);
    try {
      return f(pointer);
    } finally {
      this.adam._free(pointer);
    }
  }

  string(pointer) {
    return this.adam.UTF8ToString(pointer);
  }

  // from .. to - 1 of the doubles at pointer, copied.
  doubles(pointer, from, to) {
    return this.adam.HEAPF64.slice(pointer / 8 + from, pointer / 8 + to);
  }

  catalogue() {
    return JSON.parse(this.string(this.adam._adamCatalogue()));
  }

  // The double that text spells in full as C's strtod reads it (decimal or a
  // C hex float), or NaN.
  parse(text) {
    return this.withText(text, (pointer) => this.adam._adamParse(pointer));
  }

  // value as explore prints numbers in full (%.17g).
  format(value) {
    return this.string(this.adam._adamFormat(value));
  }

  // Configures a run from explore's options (an array of words, as its
  // argv); the refusal's words, or null.
  configure(options) {
    const status = this.withText(options.join("\n"), (pointer) => this.adam._adamConfigure(pointer));
    return status === 0 ? null : this.string(this.adam._adamError());
  }

  // A typed function read and derived: { gradient: [df/dx, df/dy] (null
  // for a text past a million characters), python: [f's body, the
  // gradient's body] }, or { error, position } (see adamFunction).
  function(formula) {
    return JSON.parse(this.withText(formula, (pointer) => this.string(this.adam._adamFunction(pointer))));
  }

  // Solves the configured run (see adamSolve); onProgress(iteration) is
  // called about every 50 ms while it runs.
  solve({ keepPath = false, first = -1, last = -1, onProgress = null } = {}) {
    this.adam.onProgress = onProgress;
    try {
      return this.adam._adamSolve(keepPath ? 1 : 0, first, last);
    } finally {
      this.adam.onProgress = null;
    }
  }

  // The kept path's x, y, f for points from .. to - 1, and the steps of
  // iterations from .. to - 1 (two values each, iteration 1 first).
  path(from, to) {
    return this.doubles(this.adam._adamPath(), 3 * from, 3 * to);
  }

  steps(from, to) {
    return this.doubles(this.adam._adamSteps(), 2 * Math.max(0, from - 1), 2 * Math.max(0, to - 1));
  }

  // With a schedule, the step sizes of iterations from .. to - 1 (iteration
  // 1 first); without one, none.
  rates(from, to) {
    return this.adam._adamRateCount() === 0 ? new Float64Array(0)
      : this.doubles(this.adam._adamRates(), Math.max(0, from - 1), Math.max(0, to - 1));
  }

  outcome(iterations) {
    const best = [0, 1, 2].map((i) => this.adam._adamBest(i));
    return { iterations, reason: this.string(this.adam._adamReason()), best, text: best.map((v) => this.format(v)) };
  }

  // What the configured method holds for each of its parameters, the
  // tolerance and the limit, by name ("alpha", ...).
  settings() {
    return JSON.parse(this.string(this.adam._adamSettings()));
  }

  // The kept trace rows: the column names, and each row's values in %.17g.
  state() {
    const columns = this.string(this.adam._adamColumns()).split(" ");
    const width = 2 * columns.length;
    const count = this.adam._adamRowCount();
    const values = this.doubles(this.adam._adamRows(), 0, count * width);
    const rows = [];
    for (let r = 0; r < count; r++) {
      rows.push(Array.from(values.subarray(r * width, (r + 1) * width), (v) => this.format(v)));
    }
    return { columns, rows };
  }

  // The configured method's progress lines for iterations first, first + 1,
  // ... with the given values.
  lines(values, first) {
    const pointer = this.adam._malloc(8 * Math.max(1, values.length));
    try {
      this.adam.HEAPF64.set(values, pointer / 8);
      return this.string(this.adam._adamLines(pointer, first, values.length));
    } finally {
      this.adam._free(pointer);
    }
  }

  // f of the configured problem on a grid over the view (see adamGrid).
  grid(view, columns, rows) {
    return this.doubles(this.adam._adamGrid(view.x0, view.x1, view.y0, view.y1, columns, rows), 0, columns * rows);
  }

  // Configures an atlas map (see adamAtlas): explore's options, the two
  // axes as NAME:FROM:TO[:log] and the size; the refusal's words, or null.
  atlas(options, x, y, width, height) {
    const text = [...options, x, y, String(width), String(height)].join("\n");
    const status = this.withText(text, (pointer) => this.adam._adamAtlas(pointer));
    return status === 0 ? null : this.string(this.adam._adamError());
  }

  // The records of the configured map's pixels at cells (column, row,
  // column, row, ...): 7 numbers a pixel (see adamAtlasPixels).
  atlasPixels(cells) {
    const count = cells.length / 2;
    const pointer = this.adam._malloc(8 * Math.max(1, cells.length));
    try {
      this.adam.HEAPF64.set(cells, pointer / 8);
      return this.doubles(this.adam._adamAtlasPixels(pointer, count), 0, 7 * count);
    } finally {
      this.adam._free(pointer);
    }
  }

  memory() {
    return this.adam.HEAPU8.length;
  }

  // The maths every run computes with: adamopt::portable's sin, cos and pow.
  sin(x) {
    return this.adam._adamSin(x);
  }

  cos(x) {
    return this.adam._adamCos(x);
  }

  pow(x, y) {
    return this.adam._adamPow(x, y);
  }
}
