// The explorer page: reads the fields (or the query), checks them, runs the
// methods in a worker, shows the runs as they grow, and replays the chosen
// method's run with its state beside it.
//
// The methods, landscapes, parameters and defaults come from the catalogue
// (catalogue.js reads it from the module).
//
// Query parameters, for links and tests: method, problem, start=X,Y, each
// parameter of the catalogue (nesterov=1 for a flag), tolerance, limit
// (numbers as decimal or C hex floats), compare=a,b (methods run from the
// same start), starts (the multi-start count), iteration=K (the replay's
// position), view=X,Y,HALF (the map's centre and half width), run=1 to run
// at load, run=program for the program's fixed run.
import { MapView } from "./draw.js";
import { GlibcRand } from "./glibc_rand.js";
import { buildControls, readCatalogue } from "./catalogue.js";
import { drawStepPlot, drawSweep, drawValuePlot } from "./plots.js";
import { hexFloat, pytorchScript } from "./pytorch.js";
import { parseNumber as parseWithModule } from "./strtod.js";
import { LinesView } from "./lines.js";
import { RunData } from "./rundata.js";

// The largest limit the page accepts: a million iterations keep 40 MB of
// path and steps a run, and every view of them stays responsive.
const MOST_ITERATIONS = 1000000;
const MOST_STARTS = 1000;
const START_RANGE = 10;
const $ = (id) => document.getElementById(id);
const adam = await createAdamModule();
const catalogue = readCatalogue(adam);
buildControls(catalogue, $);
const { methods: METHODS, landscapes: LANDSCAPES, defaults: DEFAULTS, numbers: NUMBERS, flags: FLAGS,
        colours: COLOURS, symbols: SYMBOLS } = catalogue;
const map = new MapView($("map-paths"), $("map"));
const linesView = new LinesView($("lines"), $("lines-note"),
                                (first, values, blob) => ask({ kind: "lines", options: runs[0].options, first, values, blob }));
const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// The helper worker answers the replay's state, the lines and the maps; the
// runner runs, and is terminated by Stop.
const helper = new Worker("worker.js");
const waiting = new Map();
let nextId = 1;
helper.onmessage = (event) => {
  const resolve = waiting.get(event.data.id);
  waiting.delete(event.data.id);
  resolve?.(event.data);
};
function ask(message) {
  const id = nextId++;
  return new Promise((resolve) => {
    waiting.set(id, resolve);
    helper.postMessage({ ...message, id });
  });
}

let runner = null;
let job = null; // { id, kind, started, values }
let runs = []; // the chosen method's run first, then the compared ones
let current = null; // { values, stopped }
let replayAt = 0;
let pendingIteration = null; // the query's replay position, until the run is there
let keyboardCursor = null;
let chosenView = false; // the view was zoomed or panned by hand (or by a link): runs leave it alone
let plots = { value: null, steps: null };

// ---- fields -------------------------------------------------------------

const parseNumber = (text) => parseWithModule(adam, text);

function note(id, text, kind) {
  const element = $(`${id}-note`);
  element.textContent = text;
  element.className = `note ${kind || ""}`;
  $(id).setAttribute("aria-invalid", kind === "error" ? "true" : "false");
}

const compared = () => [...document.querySelectorAll('input[name="compare"]:checked')].map((box) => box.value);

// The parameters the chosen method and the compared ones use.
function usedParameters(method, others) {
  return new Set([method, ...others].flatMap((m) => METHODS[m].parameters));
}

// Shows the fields of the chosen method and of the compared ones.
function showFields() {
  const used = usedParameters($("method").value, compared());
  for (const field of document.querySelectorAll(".field[data-for]")) {
    field.hidden = !used.has(field.dataset.for);
  }
}

// The fields as values, or null after a message beside each bad one.
function readFields(withStart) {
  let good = true;
  const fail = (id, text) => {
    note(id, text, "error");
    good = false;
  };
  const method = $("method").value;
  const values = { method, problem: $("problem").value, compare: compared().filter((m) => m !== method),
                   flags: Object.fromEntries(FLAGS.map((f) => [f, $(f).checked])), text: {}, number: {} };
  const used = usedParameters(method, values.compare);
  for (const id of [...NUMBERS, "limit", "start", "starts"]) {
    note(id, "");
  }
  for (const id of NUMBERS.filter((p) => used.has(p) || p === "tolerance")) {
    const text = $(id).value.trim();
    const value = parseNumber(text);
    if (text === "") {
      fail(id, "empty: give a number");
    } else if (!Number.isFinite(value)) {
      fail(id, "not a finite number");
    } else if ((id === "beta1" || id === "beta2") && value >= 1) {
      note(id, `${id === "beta1" ? "β₁" : "β₂"} ≥ 1: 1 − βᵗ is not positive, so the bias correction divides by zero or flips the sign`, "warn");
    }
    values.text[id] = text;
    values.number[id] = value;
  }
  const limitText = $("limit").value.trim();
  const limit = /^[-+]?[0-9]+$/.test(limitText) ? Number(limitText) : NaN;
  if (limitText === "") {
    fail("limit", "empty: give a whole number");
  } else if (!Number.isInteger(limit)) {
    fail("limit", "not a whole number");
  } else if (limit > MOST_ITERATIONS) {
    fail("limit", `out of range: at most ${MOST_ITERATIONS.toLocaleString("en")} on this page`);
  }
  values.limit = limit;
  if (withStart) {
    const parts = $("start").value.split(",").map((s) => s.trim());
    const start = parts.map(parseNumber);
    if ($("start").value.trim() === "") {
      fail("start", "empty: give x, y or click the map");
    } else if (parts.length !== 2 || !start.every(Number.isFinite)) {
      fail("start", "give two numbers: x, y");
    } else if (!start.every((v) => Math.abs(v) <= START_RANGE)) {
      fail("start", `out of range: each coordinate within [−${START_RANGE}, ${START_RANGE}]`);
    }
    values.start = start;
  }
  return good ? values : null;
}

// explore's options for method with these values.
function optionsFor(method, values, start = values.start) {
  const words = ["--method", method, "--problem", values.problem, "--start", `${hexFloat(start[0])},${hexFloat(start[1])}`];
  for (const p of METHODS[method].parameters) {
    if (FLAGS.includes(p)) {
      words.push(...(values.flags[p] ? [`--${p}`] : []));
    } else {
      words.push(`--${p}`, values.text[p]);
    }
  }
  words.push("--tolerance", values.text.tolerance, "--limit", String(values.limit));
  return words.join(" ");
}

// Says beside each field whose value the setter ignored what the run used.
function showIgnored(values, settings) {
  for (const p of METHODS[values.method].parameters.filter((q) => !FLAGS.includes(q)).concat("tolerance")) {
    if (settings[p] !== values.number[p]) {
      note(p, `ignored: not positive; the run used ${settings[p]}`, "ignored");
    }
  }
  if (settings.limit !== values.limit) {
    note("limit", `ignored: not positive; the run used ${settings.limit}`, "ignored");
  }
}

// The landscape's box: left x, left y, right x, right y.
const box = (problem) => [...LANDSCAPES[problem].left, ...LANDSCAPES[problem].right];

let shownProblem = null;
let backgroundTimer = 0;

function landscape() {
  return LANDSCAPES[$("problem").value];
}

// The whole box with a margin of a tenth.
function resetView() {
  const [l0, l1, r0, r1] = box($("problem").value);
  map.setView((l0 + r0) / 2, (l1 + r1) / 2, 0.55 * Math.max(r0 - l0, r1 - l1));
}

// The start explore takes when none is given: the first Problem::getSample
// after srand(100) in the landscape's box, with glibc's rand (the module's
// own rand is musl's).
function defaultStart(problem) {
  const [l0, l1, r0, r1] = box(problem);
  const random = new GlibcRand(100);
  return [[l0, r0], [l1, r1]].map(([l, r]) => (r - l) * (random.rand() / 2147483647.0) + l);
}

const startText = (point) => point.map((v) => String(v)).join(", ");

function showLandscape() {
  const problem = $("problem").value;
  if (problem === shownProblem) {
    return;
  }
  // A start left at the old landscape's default moves to the new one's.
  if (shownProblem !== null && $("start").value.trim() === startText(defaultStart(shownProblem))) {
    $("start").value = startText(defaultStart(problem));
  }
  shownProblem = problem;
  chosenView = false;
  map.background = null;
  map.marks = LANDSCAPES[problem].minima;
  $("landscape-title").textContent = LANDSCAPES[problem].title;
  resetView();
  viewChanged();
}

// The view moved: redraw at once with the old background stretched, and ask
// for a new one when the moving stops.
function viewChanged() {
  map.refresh(true);
  drawOverlay();
  clearTimeout(backgroundTimer);
  backgroundTimer = setTimeout(async () => {
    const problem = shownProblem;
    const grid = await ask({ kind: "grid", options: `--problem ${problem}`, view: map.view, columns: map.size, rows: map.size });
    if (problem === shownProblem && grid.kind === "grid") {
      map.setBackground(grid, LANDSCAPES[problem]);
      map.refresh(true);
    }
  }, 80);
  scheduleUrl();
}

// Fits the view to the runs' paths (and the multi-start's points).
function fitPaths() {
  let bounds = [Infinity, -Infinity, Infinity, -Infinity];
  const take = ([lx, hx, ly, hy]) => {
    bounds = [Math.min(bounds[0], lx), Math.max(bounds[1], hx), Math.min(bounds[2], ly), Math.max(bounds[3], hy)];
  };
  runs.forEach((run) => take(run.bounds));
  map.points.forEach((p) => take([p.x, p.x, p.y, p.y]));
  if (bounds[0] <= bounds[1]) {
    map.fit(bounds);
    viewChanged();
  }
}

// Fits the view when a run's new points leave it, unless the view was
// chosen by hand: at most once a second while the run goes on (each fit
// redraws every path), and at its end.
let lastFit = 0;
function followPaths(run) {
  const { x0, x1, y0, y1 } = map.view;
  const [lx, hx, ly, hy] = run.bounds;
  const outside = lx <= hx && (lx < x0 || hx > x1 || ly < y0 || hy > y1);
  if (!chosenView && outside && (run.finished || performance.now() - lastFit >= 1000)) {
    lastFit = performance.now();
    fitPaths();
  }
}

function drawOverlay() {
  const run = runs[0];
  const have = run && run.count() > 0;
  map.overlay({
    start: have ? run.point(0) : current?.values.start,
    current: have && replayAt > 0 ? run.point(replayAt) : undefined,
    previous: have && replayAt > 0 ? run.point(replayAt - 1) : undefined,
    cursor: keyboardCursor,
  });
}

// ---- runs ---------------------------------------------------------------

function setBusy(busy) {
  $("stop").setAttribute("aria-disabled", busy ? "false" : "true");
}

// Ends the current job; a job still running is stopped with its worker,
// and a fresh worker is made for the next.
function cancel() {
  if (job !== null && !job.ended && runner !== null) {
    runner.terminate();
    newRunner();
  }
  job = null;
  setBusy(false);
}

// A worker for runs, made ahead of the request so that its module is ready.
function newRunner() {
  runner = new Worker("worker.js");
  runner.onmessage = (event) => event.data.id === job?.id && handlers[job.kind](event.data);
  runner.onerror = (event) => {
    $("reason").textContent = `error: ${event.message}`;
    cancel();
  };
}

function start(kind, messages, values) {
  cancel();
  if (runner === null) {
    newRunner();
  }
  job = { id: nextId++, kind, started: performance.now(), values, outcomes: [] };
  runner.postMessage({ ...messages, id: job.id });
  setBusy(true);
}

// Empties every outcome of the run before, so nothing stale stays on screen.
function clearOutcome(reason) {
  for (const id of ["iterations", "final-point", "final-value", "timing", "progress", "explanation", "summary",
                    "sweep-summary", "value-note", "pytorch-note"]) {
    $(id).textContent = "";
  }
  $("reason").textContent = reason;
  $("legend").replaceChildren();
  $("state").replaceChildren();
  $("pytorch").textContent = "";
  $("download").setAttribute("aria-disabled", "true");
  linesView.clear();
  runs = [];
  map.paths = [];
  map.points = [];
  plots = { value: null, steps: null };
  for (const id of ["convergence", "steps", "convergence-cursor", "steps-cursor"]) {
    const canvas = $(id);
    canvas.getContext("2d").clearRect(0, 0, canvas.width, canvas.height);
  }
  setSlider(0);
}

function run() {
  const values = readFields(true);
  if (values === null) {
    return;
  }
  showLandscape();
  stopPlaying();
  clearOutcome("running…");
  current = { values, stopped: false };
  runs = [values.method, ...values.compare].map((m, i) => new RunData(m, optionsFor(m, values), COLOURS[m], i === 0 ? 2.5 : 1.5, i === 0));
  map.paths = runs;
  map.refresh(true);
  drawOverlay();
  start("run", { kind: "run", runs: runs.map((r) => r.options) }, values);
}

// The map brought up to date in a task of its own, at most ten times a
// second while messages arrive, so that the page has time for them.
let redrawing = false;
function redrawSoon() {
  if (!redrawing) {
    redrawing = true;
    setTimeout(() => {
      redrawing = false;
      map.refresh();
    }, 100);
  }
}

let plotTimer = 0;
const handlers = {
  run(message) {
    const run = runs[message.index];
    if (message.kind === "error") {
      run.error = message.error;
      $("reason").textContent = `refused: ${message.error}`;
      return;
    }
    if (message.kind === "done") {
      job.ended = true;
      finish();
      return;
    }
    run.append(message.from, message.path, message.steps);
    run.finished = message.kind === "run";
    followPaths(run);
    redrawSoon();
    const which = runs.length > 1 ? `${METHODS[run.method].label}, run ${message.index + 1} of ${runs.length}: ` : "";
    $("progress").textContent = `${which}iteration ${message.iteration.toLocaleString("en")} reached`;
    if (message.kind === "run") {
      run.outcome = message.outcome;
      run.settings = message.settings;
      job.heap = Math.max(job.heap ?? 0, message.heap);
    }
    if (message.kind === "progress" && performance.now() - plotTimer > 1000) {
      plotTimer = performance.now();
      setTimeout(drawPlots, 0);
    }
  },
  batch(message) {
    if (message.kind === "outcome") {
      job.outcomes[message.index] = { ...message.outcome, settings: message.settings };
    } else if (message.kind === "error") {
      job.outcomes[message.index] = { error: message.error };
    }
    const done = job.outcomes.filter(Boolean).length;
    $("progress").textContent = `${done} of ${job.total} runs done` + (message.kind === "progress" ? `; run ${message.index + 1} at iteration ${message.iteration.toLocaleString("en")}` : "");
    if (message.kind === "done") {
      job.ended = true;
      job.finish(job.outcomes);
      endJob();
    } else if (performance.now() - plotTimer > 250) {
      plotTimer = performance.now();
      job.show?.(job.outcomes);
    }
  },
};

async function endJob() {
  const started = job.started;
  cancel();
  await map.refresh();
  $("timing").textContent = `${Math.round(performance.now() - started)} ms from the request to the drawn outcome`;
}

// The chosen method's run has ended (or was stopped): its outcome, replay,
// lines and script.
async function finish(stopped = false) {
  const run = runs[0];
  const values = current.values;
  const n = run.count() - 1;
  const { started, heap } = job;
  current.stopped = stopped;
  cancel();
  if (run.error) {
    return;
  }
  $("iterations").textContent = String(n);
  if (!run.outcome) {
    $("reason").textContent = `stopped by you at iteration ${n}: what was computed up to then is kept, and has no outcome`;
    const [x, y] = run.point(n);
    $("final-point").textContent = `${x}, ${y} (where it was stopped)`;
    $("final-value").textContent = String(run.f(n));
  } else {
    $("reason").textContent = run.outcome.reason;
    $("final-point").textContent = `${run.outcome.text[0]}, ${run.outcome.text[1]}`;
    $("final-value").textContent = run.outcome.text[2];
    showIgnored(values, run.settings);
  }
  $("progress").textContent = stopped ? "stopped by you: each run not finished keeps what was computed up to then" : "";
  await nextTask();
  explain(run, values);
  showLegend();
  await nextTask();
  if (run !== runs[0]) {
    return; // a newer request replaced this run
  }
  setSlider(n);
  setReplay(pendingIteration ?? n);
  pendingIteration = null;
  const script = run.settings ? pytorchScript({ method: values.method, problem: values.problem, start: run.point(0),
                                                 settings: { ...run.settings, ...values.flags } }) : "";
  $("pytorch").textContent = script;
  $("pytorch-note").textContent = script === "" ? "" : pytorchNote(values);
  await nextTask();
  await drawPlots();
  await nextTask();
  await linesView.show(run.count() - 1, replayAt, (i) => run.f(i));
  await map.refresh();
  if (run !== runs[0]) {
    return;
  }
  $("download").setAttribute("aria-disabled", "false");
  const memory = heap ? `; the module's memory: ${Math.round(heap / 2 ** 20)} MB` : "";
  $("timing").textContent = `${Math.round(performance.now() - started)} ms from the request to the drawn outcome${memory}`;
  scheduleUrl();
}

function pytorchNote(values) {
  const common = "Run it with python3 and PyTorch (Debian's python3-torch). It prints this page's progress lines: ";
  if (values.method === "adam") {
    return `${common}PyTorch's Adam groups its update differently (√v / √(1 − β₂ᵗ) + ε as the denominator, α / (1 − β₁ᵗ) as the step), so its lines are the program's for the program's run, which the page's test checks, and can differ in the last digits, or more after a knife's edge, for other runs.`;
  }
  return `${common}PyTorch's ${METHODS[values.method].label} rounds each operation as adamopt does, so the lines are explore's byte for byte wherever the maths libraries agree (the page's test checks them for every method on two landscapes).`;
}

// A word on a run that ended in NaN, or went far.
function explain(run, values) {
  const first = run.notFinite;
  if (run.outcome?.reason !== "not a number" && first < 0) {
    return;
  }
  let why = "the steps grew until the point or the value overflowed";
  if (values.method === "adam" && values.number.beta1 >= 1) {
    why = "with β₁ = 1 the bias correction 1 − β₁ᵗ is 0, so m̂ = m / 0 is not a number from the first step";
  } else if (values.method === "adam" && values.number.beta2 >= 1) {
    why = "with β₂ = 1 the bias correction 1 − β₂ᵗ is 0, so v̂ = v / 0 is not a number from the first step";
  }
  $("explanation").textContent = `The value is not a number from iteration ${first < 0 ? run.count() - 1 : first} on: ${why}. The plots leave out what is not finite.`;
}

function showLegend() {
  const items = runs.map((run) => {
    const item = document.createElement("li");
    item.style.setProperty("--swatch", run.colour);
    const n = run.count() - 1;
    const outcome = run.error ? `refused: ${run.error}` : run.outcome ? `${run.outcome.reason}, f = ${run.outcome.text[2]}` : "stopped";
    item.textContent = `${METHODS[run.method].label}: ${plural(n, "iteration", "iterations")}, ${outcome}`;
    return item;
  });
  $("legend").replaceChildren(...items);
}

// The two plots, each in a task of its own, so that a long run's plots never
// hold the page for long.
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
async function drawPlots() {
  const run = runs[0];
  if (!run || run.count() === 0) {
    return;
  }
  const { frame, notFinite } = drawValuePlot($("convergence"), runs, landscape().minimum);
  plots.value = { frame };
  $("value-note").textContent = notFinite[0] >= 0 ? `Not finite from iteration ${notFinite[0]} on: not drawn.` : "";
  await nextTask();
  if (run !== runs[0]) {
    return;
  }
  const alpha = run.settings?.alpha ?? current.values.number.alpha;
  plots.steps = { frame: drawStepPlot($("steps"), run, alpha) };
  drawCursors();
}

// The replay's cursor on each plot, drawn on the canvas laid over it.
function drawCursors() {
  for (const [id, plot] of [["convergence", plots.value], ["steps", plots.steps]]) {
    const overlay = $(`${id}-cursor`);
    const context = overlay.getContext("2d");
    context.clearRect(0, 0, overlay.width, overlay.height);
    plot?.frame.cursor(replayAt, context);
  }
}

function stop() {
  if (job === null) {
    return;
  }
  runner.terminate();
  newRunner();
  job.ended = true;
  if (job.kind === "run") {
    runs.forEach((run) => {
      run.finished = true;
    });
    runs.filter((run) => run.count() > 0).forEach(followPaths);
    if (runs[0].count() === 0) {
      clearOutcome("stopped by you before the first iteration arrived: nothing to keep");
      cancel();
      return;
    }
    finish(true);
  } else {
    job.finish(job.outcomes, true);
    endJob();
  }
}

function runProgram() {
  for (const [id, value] of Object.entries(DEFAULTS)) {
    $(id).value = value;
  }
  for (const f of FLAGS) {
    $(f).checked = false;
  }
  document.querySelectorAll('input[name="compare"]').forEach((box) => {
    box.checked = false;
  });
  $("start").value = startText(defaultStart(DEFAULTS.problem));
  showFields();
  run();
}

// ---- replay -------------------------------------------------------------

let playing = 0;
let stateWanted = null;
let stateBusy = false;

function setSlider(max) {
  $("slider").max = String(max);
  $("slider").value = String(Math.min(replayAt, max));
}

function setReplay(k) {
  const run = runs[0];
  if (!run || run.count() === 0) {
    return;
  }
  replayAt = Math.max(0, Math.min(run.count() - 1, Math.round(k)));
  $("slider").value = String(replayAt);
  $("position").textContent = `iteration ${replayAt} of ${run.count() - 1}`;
  drawOverlay();
  drawCursors();
  linesView.highlight(replayAt);
  requestState(replayAt);
  scheduleUrl();
}

// The state at k, recomputed from the start by the helper; only the latest
// wish is asked for once the helper is free.
async function requestState(k) {
  stateWanted = k;
  if (stateBusy || current === null) {
    return;
  }
  stateBusy = true;
  while (stateWanted !== null) {
    const at = stateWanted;
    stateWanted = null;
    const answer = await ask({ kind: "state", options: runs[0].options, first: at, last: at });
    if (answer.kind === "state" && at === replayAt) {
      showState(at, answer);
    }
  }
  stateBusy = false;
}

function showState(k, { columns, rows }) {
  const table = $("state");
  const caption = document.createElement("caption");
  const [x, y] = runs[0].point(k);
  caption.textContent = k === 0 ? `iteration 0: the start (${x}, ${y}); no step yet`
                                : `iteration ${k}: the point (${x}, ${y}) after the step; the state that took it there`;
  const head = document.createElement("tr");
  head.innerHTML = "<th scope=\"col\">quantity</th><th scope=\"col\">coordinate 0</th><th scope=\"col\">coordinate 1</th>";
  const body = columns.map((name, c) => {
    const row = document.createElement("tr");
    row.dataset.column = name;
    const label = document.createElement("th");
    label.scope = "row";
    label.textContent = SYMBOLS[name] ?? name;
    row.append(label, ...[0, 1].map((i) => {
      const cell = document.createElement("td");
      cell.textContent = k === 0 ? "—" : rows[0][2 * c + i];
      return cell;
    }));
    return row;
  });
  table.replaceChildren(caption, head, ...body);
}

function stopPlaying() {
  clearInterval(playing);
  playing = 0;
  $("play").textContent = "Play";
}

function togglePlay() {
  if (playing) {
    stopPlaying();
    return;
  }
  const run = runs[0];
  if (!run || run.count() < 2) {
    return;
  }
  if (replayAt >= run.count() - 1) {
    setReplay(0);
  }
  const stride = Math.max(1, Math.ceil((run.count() - 1) / 600));
  $("play").textContent = "Pause";
  playing = setInterval(() => {
    setReplay(replayAt + stride);
    if (replayAt >= run.count() - 1) {
      stopPlaying();
    }
  }, 40);
}

// ---- many runs: the basins and the sweep ---------------------------------

function multistart() {
  const text = $("starts").value.trim();
  const count = /^[0-9]+$/.test(text) ? Number(text) : NaN;
  const values = readFields(false);
  if (!(count >= 1 && count <= MOST_STARTS)) {
    note("starts", `give a whole number from 1 to ${MOST_STARTS}`, "error");
    return;
  }
  if (values === null) {
    return;
  }
  showLandscape();
  stopPlaying();
  clearOutcome("running…");
  current = null;
  // Drawn as Problem::getSample draws after srand(100), with glibc's rand.
  const [l0, l1, r0, r1] = box(values.problem);
  const random = new GlibcRand(100);
  const starts = Array.from({ length: count }, () => [[l0, r0], [l1, r1]].map(([l, r]) => (r - l) * (random.rand() / 2147483647.0) + l));
  const { minimum, reachedBelow, minima } = LANDSCAPES[values.problem];
  map.points = starts.map(([x, y]) => ({ x, y, colour: "#bbbbbb" }));
  map.refresh(true);
  start("batch", { kind: "batch", runs: starts.map((s) => optionsFor(values.method, values, s)) }, values);
  job.total = count;
  job.finish = (outcomes, stopped = false) => {
    const done = outcomes.filter((o) => o && !o.error);
    const converged = done.filter((o) => o.reason === "converged");
    const global = converged.filter((o) => o.best[2] < reachedBelow);
    // Each converged run's end, grouped with the ends within a hundredth of
    // the box's width: one colour per minimum found, cyan for the global one.
    const groups = [];
    const tolerance = 0.01 * Math.max(r0 - l0, r1 - l1);
    const palette = ["#ff7f0e", "#d62728", "#9467bd", "#8c564b", "#e377c2", "#bcbd22", "#2ca02c", "#1f77b4", "#ffbb78", "#98df8a"];
    map.points = starts.map(([x, y], i) => {
      const o = outcomes[i];
      if (!o || o.error || o.reason !== "converged") {
        return { x, y, colour: "#8a8a8a" };
      }
      let group = groups.find((g) => Math.hypot(g.x - o.best[0], g.y - o.best[1]) <= tolerance);
      if (!group) {
        group = { x: o.best[0], y: o.best[1], f: o.best[2], count: 0 };
        groups.push(group);
      }
      group.count++;
      return { x, y, group };
    });
    groups.sort((a, b) => a.f - b.f);
    groups.forEach((g, k) => {
      g.colour = g.f < reachedBelow ? "#00c8ff" : palette[k % palette.length];
    });
    for (const p of map.points) {
      p.colour = p.group ? p.group.colour : p.colour;
    }
    const notConverged = done.length - converged.length;
    $("summary").textContent = `${plural(done.length, "start", "starts")}${stopped ? ` (stopped by you after ${done.length} of ${count})` : ""}: `
      + `${plural(converged.length, "run", "runs")} converged, ${global.length} of them at the global minimum ${minimum}; `
      + `${plural(notConverged, "run", "runs")} did not converge (grey)`;
    $("reason").textContent = stopped ? "multi-start stopped by you: the runs done are kept" : "multi-start done";
    const items = groups.map((g) => {
      const item = document.createElement("li");
      item.style.setProperty("--swatch", g.colour);
      item.textContent = `${plural(g.count, "start", "starts")} end at (${g.x.toPrecision(6)}, ${g.y.toPrecision(6)}), f = ${g.f.toPrecision(8)}`;
      return item;
    });
    $("legend").replaceChildren(...items);
    map.marks = minima;
    map.refresh(true);
    scheduleUrl();
  };
}

function sweep() {
  const values = readFields(true);
  const from = parseNumber($("sweep-from").value.trim());
  const to = parseNumber($("sweep-to").value.trim());
  note("sweep-from", "");
  note("sweep-to", "");
  if (!(from > 0 && Number.isFinite(from))) {
    note("sweep-from", "give a positive number", "error");
    return;
  }
  if (!(to > from && Number.isFinite(to) && Math.log10(to / from) <= 12)) {
    note("sweep-to", "give a number above the smallest α, at most 12 decades above it", "error");
    return;
  }
  if (values === null) {
    return;
  }
  stopPlaying();
  clearOutcome("running…");
  current = null;
  // Eight values a decade, exact powers of ten where they fall.
  const alphas = [];
  for (let k = Math.ceil(8 * Math.log10(from) - 1e-9); k <= 8 * Math.log10(to) + 1e-9; k++) {
    alphas.push(Number((10 ** (k / 8)).toPrecision(3)));
  }
  const text = (a) => ({ ...values, text: { ...values.text, alpha: String(a) } });
  start("batch", { kind: "batch", runs: alphas.map((a) => optionsFor(values.method, text(a))) }, values);
  job.total = alphas.length;
  const minimum = LANDSCAPES[values.problem].minimum;
  const results = (outcomes) => outcomes.map((o, i) => o && !o.error && { ...o, alpha: alphas[i] }).filter(Boolean);
  job.show = (outcomes) => drawSweepOutcome(results(outcomes), minimum);
  job.finish = (outcomes, stopped = false) => {
    const list = results(outcomes);
    drawSweepOutcome(list, minimum);
    const converged = list.filter((r) => r.reason === "converged");
    $("sweep-summary").textContent = `${plural(list.length, "value", "values")} of α${stopped ? " (stopped by you)" : ""}: `
      + `${plural(converged.length, "run", "runs")} converged, ${list.length - converged.length} did not`;
    $("reason").textContent = stopped ? "α sweep stopped by you: the runs done are kept" : "α sweep done";
  };
}

function drawSweepOutcome(list, minimum) {
  if (list.length === 0) {
    return;
  }
  $("sweep-plot").hidden = false;
  $("sweep-details").hidden = false;
  drawSweep($("sweep-plot"), list, minimum);
  const head = document.createElement("tr");
  head.innerHTML = "<th>α</th><th>iterations</th><th>final value</th><th>outcome</th>";
  const rows = list.map((r) => {
    const row = document.createElement("tr");
    for (const cell of [String(r.alpha), String(r.iterations), r.text[2], r.reason]) {
      const td = document.createElement("td");
      td.textContent = cell;
      row.append(td);
    }
    return row;
  });
  $("sweep-table").replaceChildren(head, ...rows);
}

// ---- links --------------------------------------------------------------

let urlTimer = 0;
function scheduleUrl() {
  clearTimeout(urlTimer);
  urlTimer = setTimeout(() => {
    const query = new URLSearchParams();
    for (const id of ["method", "problem", "start", ...NUMBERS, "limit", "starts"]) {
      query.set(id, $(id).value.trim());
    }
    for (const f of FLAGS.filter((g) => $(g).checked)) {
      query.set(f, "1");
    }
    if (compared().length > 0) {
      query.set("compare", compared().join(","));
    }
    if (runs.length > 0 && current !== null) {
      query.set("iteration", String(replayAt));
      query.set("run", "1");
    }
    const [cx, cy, half] = map.centre();
    query.set("view", [cx, cy, half].map((v) => Number(v.toPrecision(6))).join(","));
    const link = `?${query}`;
    $("permalink").href = link;
    history.replaceState(null, "", link);
  }, 150);
}

// ---- events -------------------------------------------------------------

$("parameters").addEventListener("submit", (event) => {
  event.preventDefault();
  run();
});
$("multistart-form").addEventListener("submit", (event) => {
  event.preventDefault();
  multistart();
});
$("sweep-form").addEventListener("submit", (event) => {
  event.preventDefault();
  sweep();
});
$("program").addEventListener("click", runProgram);
$("stop").addEventListener("click", stop);
$("method").addEventListener("change", showFields);
document.querySelectorAll('input[name="compare"]').forEach((box) => box.addEventListener("change", showFields));
$("problem").addEventListener("change", () => {
  showLandscape();
  scheduleUrl();
});
$("copy").addEventListener("click", async () => navigator.clipboard.writeText(await (await linesView.all()).text()));
$("copy-pytorch").addEventListener("click", () => navigator.clipboard.writeText($("pytorch").textContent));
$("download").addEventListener("click", async (event) => {
  event.preventDefault();
  if ($("download").getAttribute("aria-disabled") === "true") {
    return;
  }
  const url = URL.createObjectURL(await linesView.all());
  const link = document.createElement("a");
  link.href = url;
  link.download = "adamopt-run.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
});
$("slider").addEventListener("input", () => setReplay(Number($("slider").value)));
$("back").addEventListener("click", () => setReplay(replayAt - 1));
$("forward").addEventListener("click", () => setReplay(replayAt + 1));
$("play").addEventListener("click", togglePlay);
$("zoom-in").addEventListener("click", () => {
  chosenView = true;
  map.zoom(0.5);
  viewChanged();
});
$("zoom-out").addEventListener("click", () => {
  chosenView = true;
  map.zoom(2);
  viewChanged();
});
$("fit").addEventListener("click", () => {
  chosenView = false;
  fitPaths();
});
$("reset-view").addEventListener("click", () => {
  chosenView = false;
  resetView();
  viewChanged();
});

// Pixel of the map canvas under a pointer event, whatever its CSS size.
function canvasPixel(event) {
  const rect = $("map").getBoundingClientRect();
  return [(event.clientX - rect.left) * ($("map").width / rect.width), (event.clientY - rect.top) * ($("map").height / rect.height)];
}

function startAt([x, y]) {
  $("start").value = `${Number(x.toPrecision(6))}, ${Number(y.toPrecision(6))}`;
  run();
}

let drag = null;
$("map").addEventListener("pointerdown", (event) => {
  drag = { at: canvasPixel(event), moved: false };
  $("map").setPointerCapture(event.pointerId);
});
$("map").addEventListener("pointermove", (event) => {
  if (drag === null) {
    return;
  }
  const [px, py] = canvasPixel(event);
  const [dx, dy] = [px - drag.at[0], py - drag.at[1]];
  if (drag.moved || Math.hypot(dx, dy) > 4) {
    drag.moved = true;
    chosenView = true;
    drag.at = [px, py];
    map.pan(dx, dy);
    viewChanged();
  }
});
$("map").addEventListener("pointerup", (event) => {
  const was = drag;
  drag = null;
  const [px, py] = canvasPixel(event);
  if (was && !was.moved && map.contains(px, py)) {
    startAt(map.toPoint(px, py));
  }
});
$("map").addEventListener("wheel", (event) => {
  event.preventDefault();
  chosenView = true;
  map.zoom(event.deltaY > 0 ? 1.25 : 0.8, map.toPoint(...canvasPixel(event)));
  viewChanged();
}, { passive: false });
$("map").addEventListener("keydown", (event) => {
  const [cx, cy, half] = map.centre();
  keyboardCursor ??= current?.values.start ?? [cx, cy];
  const move = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] }[event.key];
  if (move && event.shiftKey) {
    chosenView = true;
    map.pan(-move[0] * 0.1 * map.size, move[1] * 0.1 * map.size);
    viewChanged();
  } else if (move) {
    keyboardCursor = [keyboardCursor[0] + move[0] * half * 0.02, keyboardCursor[1] + move[1] * half * 0.02];
    if (!map.inView(...keyboardCursor)) {
      map.setView(keyboardCursor[0], keyboardCursor[1], half);
      viewChanged();
    }
  } else if (event.key === "+" || event.key === "=") {
    chosenView = true;
    map.zoom(0.5, keyboardCursor);
    viewChanged();
  } else if (event.key === "-") {
    chosenView = true;
    map.zoom(2, keyboardCursor);
    viewChanged();
  } else if (event.key === "f" || event.key === "F") {
    chosenView = false;
    fitPaths();
  } else if (event.key === "0") {
    chosenView = false;
    resetView();
    viewChanged();
  } else if (event.key === "Enter" || event.key === " ") {
    startAt(keyboardCursor);
  } else {
    return;
  }
  event.preventDefault();
  $("cursor-note").textContent = `cursor at (${keyboardCursor[0].toPrecision(6)}, ${keyboardCursor[1].toPrecision(6)})`;
  drawOverlay();
});

// ---- the query ----------------------------------------------------------

const query = new URLSearchParams(window.location.search);
for (const [id, value] of Object.entries(DEFAULTS)) {
  $(id).value = query.get(id) ?? value;
}
if (!(query.get("method") in METHODS)) {
  $("method").value = DEFAULTS.method;
}
if (!(query.get("problem") in LANDSCAPES)) {
  $("problem").value = DEFAULTS.problem;
}
for (const f of FLAGS) {
  $(f).checked = query.get(f) === "1";
}
const comparedInQuery = (query.get("compare") ?? "").split(",");
document.querySelectorAll('input[name="compare"]').forEach((box) => {
  box.checked = comparedInQuery.includes(box.value);
});
$("start").value = query.get("start") ?? startText(defaultStart($("problem").value));
$("starts").value = query.get("starts") ?? $("starts").value;
if (/^[0-9]+$/.test(query.get("iteration") ?? "")) {
  pendingIteration = Number(query.get("iteration"));
}
showFields();
showLandscape();
const view = (query.get("view") ?? "").split(",").map(Number);
if (view.length === 3 && view.every(Number.isFinite) && view[2] > 0) {
  chosenView = true;
  map.setView(...view);
  viewChanged();
}
newRunner();
await nextTask();
if (query.get("run") === "program") {
  runProgram();
} else if (query.get("run") === "1") {
  run();
}
