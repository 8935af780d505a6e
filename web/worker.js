// Computes off the page's thread with the WebAssembly module, so that the
// page stays responsive whatever runs. The page keeps two: a helper (the
// catalogue, numbers, the replay's state, lines and maps) and one for runs
// (stopped by terminating it). Every call into the module goes through
// session.js.
//
// Each message { id, kind, ... } gets replies carrying its id:
//   run     { runs: [options, ...] }: each run solved in turn, its path and
//           steps sent on as they grow ("progress", at least every 200 ms)
//           and the rest with the outcome ("run"); then "done".
//   batch   { runs: [options, ...] }: each run's outcome alone ("outcome"),
//           "progress" within a long run, then "done".
//   state   { options, first, last }: explore --trace's columns for those
//           iterations, as explore prints them (%.17g), the point x first,
//           and the values the run used (held).
//   lines   { options, first, values, blob }: the method's progress lines
//           for iterations first, first + 1, ... with those values; as a
//           Blob with blob set.
//   grid    { options, view, columns, rows }: f on a grid over the view, with
//           its lowest value and its highest finite one.
//   function { formula }: the typed function read and derived (session.js).
//   atlas   { options, x, y, width, height, cells }: the records of an atlas
//           map's pixels at cells (column, row, ...: a Float64Array), 7
//           numbers each (session.js), as atlas --maths portable computes
//           them; without options, cells of the map configured before.
// options is explore's options, an array of words; a refused one gets
// "error". A
// failure to load the module reaches the page as the worker's error event.
importScripts("adam.js");

const ready = Promise.all([createAdamModule(), import("./session.js")])
  .then(([adam, { Session }]) => new Session(adam));
// Thrown outside the promise, so that the page hears of it (the worker's
// error event).
ready.catch((error) => setTimeout(() => {
  throw error;
}, 0));

function run(session, id, runs) {
  runs.forEach((options, index) => {
    const error = session.configure(options);
    if (error !== null) {
      postMessage({ id, kind: "error", index, error });
      return;
    }
    let sent = 0; // points sent so far
    const send = (kind, iteration, extra) => {
      const path = session.path(sent, iteration + 1);
      const steps = session.steps(sent, iteration + 1);
      const rates = session.rates(sent, iteration + 1);
      postMessage({ id, kind, index, iteration, from: sent, path, steps, rates, ...extra },
                  [path.buffer, steps.buffer, rates.buffer]);
      sent = iteration + 1;
    };
    const iterations = session.solve({ keepPath: true, onProgress: (iteration) => send("progress", iteration, {}) });
    send("run", iterations, { outcome: session.outcome(iterations), settings: session.settings(), heap: session.memory() });
  });
  postMessage({ id, kind: "done" });
}

function batch(session, id, runs) {
  runs.forEach((options, index) => {
    const error = session.configure(options);
    if (error !== null) {
      postMessage({ id, kind: "error", index, error });
      return;
    }
    const iterations = session.solve({ onProgress: (iteration) => postMessage({ id, kind: "progress", index, iteration }) });
    postMessage({ id, kind: "outcome", index, outcome: session.outcome(iterations), settings: session.settings() });
  });
  postMessage({ id, kind: "done" });
}

// The messages that configure a run first; each answers with its reply.
const configured = {
  state(session, { first, last }) {
    session.solve({ first, last });
    // The values the run used, as explore prints numbers in full, for the update written out.
    const held = Object.fromEntries(Object.entries(session.settings()).map(([name, v]) => [name, session.format(v)]));
    return { kind: "state", first, ...session.state(), held };
  },
  lines(session, { first, values, blob }) {
    const text = session.lines(values, first);
    // As a Blob for the whole text, so the page never encodes it itself.
    return blob ? { kind: "lines", first, blob: new Blob([text], { type: "text/plain" }) } : { kind: "lines", first, text };
  },
  grid(session, { view, columns, rows }) {
    const values = session.grid(view, columns, rows);
    // The lowest value (NaN never below) and the highest finite one, found
    // here so that the page's thread need not scan the grid for its scale.
    let lowest = Infinity;
    let highest = -Infinity;
    for (const f of values) {
      lowest = f < lowest ? f : lowest;
      highest = Number.isFinite(f) && f > highest ? f : highest;
    }
    return { kind: "grid", view, columns, rows, values, lowest, highest, transfer: [values.buffer] };
  },
};

const handlers = {
  run: (session, m) => run(session, m.id, m.runs),
  batch: (session, m) => batch(session, m.id, m.runs),
  function: (session, m) => postMessage({ id: m.id, kind: "function", ...session.function(m.formula) }),
  atlas: (session, m) => {
    // The map comes with a worker's first cells; later cells are of the same map.
    const error = m.options ? session.atlas(m.options, m.x, m.y, m.width, m.height) : null;
    if (error !== null) {
      postMessage({ id: m.id, kind: "error", error });
      return;
    }
    const records = session.atlasPixels(m.cells);
    postMessage({ id: m.id, kind: "atlas", cells: m.cells, records }, [m.cells.buffer, records.buffer]);
  },
};
for (const [kind, answer] of Object.entries(configured)) {
  handlers[kind] = (session, m) => {
    const error = session.configure(m.options);
    if (error !== null) {
      postMessage({ id: m.id, kind: "error", error });
      return;
    }
    const { transfer = [], ...reply } = answer(session, m);
    postMessage({ id: m.id, ...reply }, transfer);
  };
}

onmessage = async (event) => {
  handlers[event.data.kind](await ready, event.data);
};
