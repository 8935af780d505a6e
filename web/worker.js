// Computes off the page's thread with the WebAssembly module, so that the
// page stays responsive whatever runs. The page keeps two: one for runs
// (stopped by terminating it), one for the replay's state, lines and maps.
//
// Each message { id, kind, ... } gets replies carrying its id:
//   run     { runs: [options, ...] }: each run solved in turn, its path and
//           steps sent on as they grow ("progress", at least every 200 ms)
//           and the rest with the outcome ("run"); then "done".
//   batch   { runs: [options, ...] }: each run's outcome alone ("outcome"),
//           "progress" within a long run, then "done".
//   state   { options, first, last }: explore --trace's columns for those
//           iterations, as explore prints them (%.17g).
//   lines   { options, first, values, blob }: the method's progress lines
//           for iterations first, first + 1, ... with those values; as a
//           Blob with blob set.
//   grid    { options, view, columns, rows }: f on a grid over the view.
// options is explore's option string; a refused one gets "error".
importScripts("adam.js");

const ready = createAdamModule();
let adam = null;

function text(string) {
  const size = adam.lengthBytesUTF8(string) + 1;
  const pointer = adam._malloc(size);
  adam.stringToUTF8(string, pointer, size);
  return pointer;
}

// Configures the module; the error message if the options are refused.
function configure(options) {
  const pointer = text(options);
  const status = adam._adamConfigure(pointer);
  adam._free(pointer);
  return status === 0 ? null : adam.UTF8ToString(adam._adamError());
}

const doubles = (pointer, from, to) => adam.HEAPF64.slice(pointer / 8 + from, pointer / 8 + to);

function outcome(iterations) {
  return {
    iterations,
    reason: adam.UTF8ToString(adam._adamReason()),
    best: [0, 1, 2].map((i) => adam._adamBest(i)),
    text: [0, 1, 2].map((i) => adam.UTF8ToString(adam._adamFormat(adam._adamBest(i)))),
  };
}

// What the configured method holds for each of its parameters, the
// tolerance and the limit, by name ("alpha", ...).
const settings = () => JSON.parse(adam.UTF8ToString(adam._adamSettings()));

function run(id, runs) {
  runs.forEach((options, index) => {
    const error = configure(options);
    if (error !== null) {
      postMessage({ id, kind: "error", index, error });
      return;
    }
    let sentPoints = 0;
    const send = (kind, iteration, extra) => {
      const points = iteration + 1;
      const path = doubles(adam._adamPath(), 3 * sentPoints, 3 * points);
      const steps = doubles(adam._adamSteps(), 2 * Math.max(0, sentPoints - 1), 2 * iteration);
      postMessage({ id, kind, index, iteration, from: sentPoints, path, steps, ...extra }, [path.buffer, steps.buffer]);
      sentPoints = points;
    };
    adam.onProgress = (iteration) => send("progress", iteration, {});
    const iterations = adam._adamSolve(1, -1, -1);
    adam.onProgress = null;
    send("run", iterations, { outcome: outcome(iterations), settings: settings(), heap: adam.HEAPU8.length });
  });
  postMessage({ id, kind: "done" });
}

function batch(id, runs) {
  runs.forEach((options, index) => {
    const error = configure(options);
    if (error !== null) {
      postMessage({ id, kind: "error", index, error });
      return;
    }
    adam.onProgress = (iteration) => postMessage({ id, kind: "progress", index, iteration });
    const iterations = adam._adamSolve(0, -1, -1);
    adam.onProgress = null;
    postMessage({ id, kind: "outcome", index, outcome: outcome(iterations), settings: settings() });
  });
  postMessage({ id, kind: "done" });
}

function state(id, { options, first, last }) {
  const error = configure(options);
  if (error !== null) {
    postMessage({ id, kind: "error", error });
    return;
  }
  adam._adamSolve(0, first, last);
  const columns = adam.UTF8ToString(adam._adamColumns()).split(" ");
  const count = adam._adamRowCount();
  const values = doubles(adam._adamRows(), 0, count * columns.length * 2);
  const rows = [];
  for (let r = 0; r < count; r++) {
    const row = values.subarray(r * columns.length * 2, (r + 1) * columns.length * 2);
    rows.push(Array.from(row, (v) => adam.UTF8ToString(adam._adamFormat(v))));
  }
  postMessage({ id, kind: "state", first, columns, rows });
}

function lines(id, { options, first, values, blob }) {
  const error = configure(options);
  if (error !== null) {
    postMessage({ id, kind: "error", error });
    return;
  }
  const pointer = adam._malloc(8 * Math.max(1, values.length));
  adam.HEAPF64.set(values, pointer / 8);
  const text = adam.UTF8ToString(adam._adamLines(pointer, first, values.length));
  adam._free(pointer);
  // As a Blob for the whole text, so the page never encodes it itself.
  postMessage(blob ? { id, kind: "lines", first, blob: new Blob([text], { type: "text/plain" }) } : { id, kind: "lines", first, text });
}

function grid(id, { options, view, columns, rows }) {
  const error = configure(options);
  if (error !== null) {
    postMessage({ id, kind: "error", error });
    return;
  }
  const pointer = adam._adamGrid(view.x0, view.x1, view.y0, view.y1, columns, rows);
  const values = doubles(pointer, 0, columns * rows);
  postMessage({ id, kind: "grid", view, columns, rows, values }, [values.buffer]);
}

const handlers = { run: (m) => run(m.id, m.runs), batch: (m) => batch(m.id, m.runs), state: (m) => state(m.id, m),
                   lines: (m) => lines(m.id, m), grid: (m) => grid(m.id, m) };

onmessage = async (event) => {
  adam = await ready;
  handlers[event.data.kind](event.data);
};
