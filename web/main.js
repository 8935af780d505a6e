// The explorer page: reads the fields (or the query), checks them, runs Adam
// in a worker and shows the outcome.
//
// Query parameters, for links and tests: start=X,Y, alpha, beta1, beta2,
// epsilon, tolerance, limit (numbers as decimal or C hex floats), starts (the
// multi-start count), run=1 to run at load, run=program to run the program's
// fixed experiment at load.
import { MapView, drawConvergence } from "./draw.js";
import { GlibcRand, programStart } from "./glibc_rand.js";
import { parseNumber as parseWithModule } from "./strtod.js";

const DEFAULTS = { alpha: "0.0001", beta1: "0.9", beta2: "0.99", epsilon: "0.01", tolerance: "0.001", limit: "100000" };
const PARAMETERS = ["alpha", "beta1", "beta2", "epsilon", "tolerance"];
const MOST_ITERATIONS = 10000000;
const MOST_STARTS = 1000;
const START_RANGE = 10;

const $ = (id) => document.getElementById(id);
const adam = await createAdamModule();
const map = new MapView($("map"));
let worker = null;
let requested = 0; // when the latest job was sent, for the time it took

// The number a field spells in full, parsed inside the module; NaN if none.
const parseNumber = (text) => parseWithModule(adam, text);

function note(id, text, kind) {
  const element = $(`${id}-note`);
  element.textContent = text;
  element.className = `note ${kind || ""}`;
  $(id).setAttribute("aria-invalid", kind === "error" ? "true" : "false");
}

// The fields as numbers, or null after a message beside each bad one.
function readFields(withStart) {
  let good = true;
  const fail = (id, text) => {
    note(id, text, "error");
    good = false;
  };
  const values = {};
  for (const id of [...PARAMETERS, "limit", "start", "starts"]) {
    note(id, "");
  }
  for (const id of PARAMETERS) {
    const text = $(id).value.trim();
    const value = parseNumber(text);
    if (text === "") {
      fail(id, "empty: give a number");
    } else if (!Number.isFinite(value)) {
      fail(id, "not a finite number");
    }
    values[id] = value;
  }
  const limitText = $("limit").value.trim();
  const limit = /^[-+]?[0-9]+$/.test(limitText) ? Number(limitText) : NaN;
  if (limitText === "") {
    fail("limit", "empty: give a whole number");
  } else if (!Number.isInteger(limit)) {
    fail("limit", "not a whole number");
  } else if (limit > MOST_ITERATIONS) {
    fail("limit", `out of range: at most ${MOST_ITERATIONS}`);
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

// Says beside each field whose value the setter ignored what the run used.
function showIgnored(values, stored) {
  [...PARAMETERS, "limit"].forEach((id, i) => {
    if (stored[i] !== values[id]) {
      note(id, `ignored: not positive; the run used ${stored[i]}`, "ignored");
    }
  });
}

function busy(running) {
  for (const id of ["run", "program", "multistart"]) {
    $(id).disabled = running;
  }
  $("stop").disabled = !running;
}

function send(job, onDone) {
  if (worker === null) {
    worker = new Worker("worker.js");
    worker.onerror = (event) => {
      $("reason").textContent = `error: ${event.message}`;
      busy(false);
    };
  }
  worker.onmessage = (event) => {
    onDone(event.data);
    $("timing").textContent = `${Math.round(performance.now() - requested)} ms, drawing included`;
    busy(false);
  };
  requested = performance.now();
  $("reason").textContent = "running…";
  busy(true);
  worker.postMessage(job);
}

function showRun(values, outcome) {
  $("lines").textContent = outcome.lines;
  $("reason").textContent = outcome.reason;
  $("iterations").textContent = String(outcome.path.length / 3 - 1);
  $("final-point").textContent = `${outcome.text.best[0]}, ${outcome.text.best[1]}`;
  $("final-value").textContent = outcome.text.bestValue;
  showIgnored(values, outcome.stored);
  map.draw([outcome.path]);
  drawConvergence($("convergence"), outcome.path);
  const url = URL.createObjectURL(new Blob([outcome.lines], { type: "text/plain" }));
  $("download").href = url;
}

function run() {
  const values = readFields(true);
  if (values === null) {
    return;
  }
  map.draw([], values.start);
  send({ kind: "run", start: values.start, parameters: values }, (message) => showRun(values, message.outcome));
}

function runProgram() {
  for (const [id, value] of Object.entries(DEFAULTS)) {
    $(id).value = value;
  }
  $("start").value = programStart().map((v) => String(v)).join(", ");
  run();
}

// N starts drawn as examples/multistart draws them: srand(100), then two
// draws per start.
function multistart() {
  const values = readFields(false);
  const text = $("starts").value.trim();
  const count = /^[0-9]+$/.test(text) ? Number(text) : NaN;
  if (!(count >= 1 && count <= MOST_STARTS)) {
    note("starts", `give a whole number from 1 to ${MOST_STARTS}`, "error");
    return;
  }
  if (values === null) {
    return;
  }
  const random = new GlibcRand(100);
  const starts = Array.from({ length: count }, () => random.sample());
  send({ kind: "multistart", starts, parameters: values }, (message) => {
    const outcomes = message.outcomes;
    const best = outcomes.reduce((a, b) => (b.bestValue < a.bestValue ? b : a));
    const reached = outcomes.filter((o) => o.bestValue < -1.99).length;
    $("lines").textContent = "";
    $("reason").textContent = `${count} runs: ${reached} reach the global minimum −2`;
    $("iterations").textContent = "";
    $("final-point").textContent = `best: ${best.text.best[0]}, ${best.text.best[1]}`;
    $("final-value").textContent = `best: ${best.text.bestValue}`;
    showIgnored(values, outcomes[0].stored);
    map.draw(outcomes.map((o) => o.path));
    drawConvergence($("convergence"), best.path);
  });
}

function stop() {
  worker.terminate();
  worker = null;
  busy(false);
  $("reason").textContent = "stopped before the end: no outcome";
}

$("parameters").addEventListener("submit", (event) => {
  event.preventDefault();
  run();
});
$("program").addEventListener("click", runProgram);
$("multistart").addEventListener("click", multistart);
$("stop").addEventListener("click", stop);
$("copy").addEventListener("click", () => navigator.clipboard.writeText($("lines").textContent));
$("map").addEventListener("click", (event) => {
  const box = event.target.getBoundingClientRect();
  const [px, py] = [event.clientX - box.left, event.clientY - box.top];
  if (!map.contains(px, py) || $("run").disabled) {
    return;
  }
  $("start").value = map.toPoint(px, py).map((v) => v.toFixed(4)).join(", ");
  run();
});

// The fields from the query, the defaults where it says nothing.
const query = new URLSearchParams(window.location.search);
for (const [id, value] of Object.entries(DEFAULTS)) {
  $(id).value = query.get(id) ?? value;
}
$("start").value = query.get("start") ?? programStart().map((v) => String(v)).join(", ");
$("starts").value = query.get("starts") ?? $("starts").value;
map.draw([]);
if (query.get("run") === "program") {
  runProgram();
} else if (query.get("run") === "1") {
  run();
}
