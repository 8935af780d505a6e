// The progress lines of a run. The page keeps the values alone (8 bytes an
// iteration) and has the module's printingTo make the text on demand: all of
// it for a run of up to FULL_LINES lines, else a window around the replay's
// position; Copy and Download make the whole text, byte for byte explore's.
// The replay's line is marked with a CSS highlight, which leaves the text
// untouched.
const FULL_LINES = 5000;
const WINDOW = 1000;
const CHUNK = 100000; // lines made at once for the whole text

export class LinesView {
  // format(first, values, blob) resolves to { text }, or { blob } with
  // blob: the lines for iterations first, first + 1, ... with those values.
  constructor(pre, note, format) {
    Object.assign(this, { pre, note, format });
    this.clear();
  }

  clear() {
    this.pre.textContent = "";
    this.note.textContent = "";
    this.count = 0;
    this.first = 1;
    this.last = 0;
    this.starts = [];
    this.generation = (this.generation ?? 0) + 1;
    globalThis.CSS?.highlights?.delete("current-line");
  }

  // count lines, the value of iteration i being valueAt(i); at: the line to
  // mark.
  async show(count, at, valueAt) {
    this.count = count;
    this.valueAt = valueAt;
    if (count <= FULL_LINES) {
      await this.load(1, count);
    } else {
      await this.load(...this.around(at));
    }
    this.highlight(at);
  }

  around(k) {
    const first = Math.max(1, Math.min(k - WINDOW / 2, this.count - WINDOW + 1));
    return [first, Math.min(this.count, first + WINDOW - 1)];
  }

  values(first, last) {
    const values = new Float64Array(Math.max(0, last - first + 1));
    for (let i = first; i <= last; i++) {
      values[i - first] = this.valueAt(i);
    }
    return values;
  }

  async load(first, last) {
    const generation = this.generation;
    const { text } = last >= first ? await this.format(first, this.values(first, last)) : { text: "" };
    if (generation !== this.generation) {
      return;
    }
    this.pre.textContent = text;
    [this.first, this.last] = [first, last];
    this.starts = [0];
    for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) {
      this.starts.push(i + 1);
    }
    this.note.textContent = this.count > FULL_LINES
      ? `Lines ${first} to ${last} of ${this.count}, around the replay's position; Copy and Download give all of them.`
      : "";
  }

  // Marks iteration k's line and scrolls it into the middle of the view.
  highlight(k) {
    if (this.count > FULL_LINES && (k < this.first || k > this.last) && k >= 1) {
      const wanted = this.generation;
      clearTimeout(this.timer);
      this.timer = setTimeout(async () => {
        if (wanted === this.generation) {
          await this.load(...this.around(k));
          this.highlight(k);
        }
      }, 100);
      return;
    }
    const node = this.pre.firstChild;
    const index = k - this.first;
    if (!node || k < 1 || index + 1 >= this.starts.length || !globalThis.CSS?.highlights) {
      globalThis.CSS?.highlights?.delete("current-line");
      return;
    }
    const range = new Range();
    range.setStart(node, this.starts[index]);
    range.setEnd(node, this.starts[index + 1] - 1);
    CSS.highlights.set("current-line", new Highlight(range));
    // The line height from the style, not from the laid-out text, so that
    // marking a line never forces the whole text's layout.
    this.lineHeight ??= parseFloat(getComputedStyle(this.pre).lineHeight);
    this.pre.scrollTop = index * this.lineHeight - this.pre.clientHeight / 2;
  }

  // The whole text, as a Blob made in the worker a part at a time.
  async all() {
    if (this.count <= FULL_LINES) {
      return new Blob([this.pre.textContent], { type: "text/plain" });
    }
    const parts = [];
    for (let first = 1; first <= this.count; first += CHUNK) {
      const last = Math.min(this.count, first + CHUNK - 1);
      parts.push((await this.format(first, this.values(first, last), true)).blob);
    }
    return new Blob(parts, { type: "text/plain" });
  }
}
