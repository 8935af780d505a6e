// The explorer page's composition root: the state in one object
// (state.js), the workers (jobs.js), the fields, the map, the replay, the
// outcome's views and the batches, wired to the page's controls and to its
// address. Each run, multi-start and sweep is a history entry: Back and
// Forward bring it back. The methods, landscapes, parameters and defaults
// come from the catalogue, which the build wrote from the module
// (catalogue-data.js), so the page is whole as soon as this module has run;
// the main thread never loads the module itself.
//
// The address (state.js): method, problem (with problem=function, a typed
// function=F and box=XMIN,XMAX,YMIN,YMAX), start=X,Y, each parameter of the
// catalogue (nesterov=1 for a flag), tolerance, limit (numbers as decimal or
// C hex floats), compare=a,b, show=METHOD (the compared run shown below),
// starts, sweep=FROM,TO, iteration=K,
// view=X,Y,HALF, and run=1 (a run), run=program (the program's fixed run),
// run=multistart or run=sweep.
import { Batches } from "./batches.js";
import CATALOGUE from "./catalogue-data.js";
import { buildControls, readCatalogue } from "./catalogue.js";
import { MapView } from "./draw.js";
import { EXERCISES } from "./exercises.js";
import { Fields, MOST_STARTS } from "./fields.js";
import { Jobs } from "./jobs.js";
import { LinesView } from "./lines.js";
import { defaultStart, landscapeOf, optionsFor, startText } from "./logic.js";
import { MapControl } from "./mapcontrol.js";
import { parseNumber } from "./numbers.js";
import { Replay } from "./replay.js";
import { RunData } from "./rundata.js";
import { PRESETS, fromQuery, initialState, toQuery } from "./state.js";
import { Views, nextTask } from "./views.js";

const $ = (id) => document.getElementById(id);
// A worker that could not load or failed: said on the page, in words.
function fail(why) {
  $("page-error").hidden = false;
  $("page-error").textContent = `The page cannot compute: ${why}`;
  $("reason").textContent = "failed: see the message at the top of the page";
  $("progress").textContent = "";
  $("stop").setAttribute("aria-disabled", "true");
}

start(readCatalogue(CATALOGUE), new Jobs(fail));

function start(catalogue, jobs) {
  buildControls(catalogue, $);
  const startFor = (settings) => startText(defaultStart(landscapeOf(catalogue, settings)));
  const page = {
    $, catalogue, jobs,
    state: fromQuery(window.location.search, catalogue, startFor),
    map: new MapView($("map-paths"), $("map")),
    landscape: () => page.fields.landscape(),
    shownRun: () => page.state.runs[page.state.show.at] ?? page.state.runs[0],
    startAt: ([x, y]) => {
      $("start").value = `${Number(x.toPrecision(6))}, ${Number(y.toPrecision(6))}`;
      run();
    },
  };
  const { state } = page;
  Object.assign(page, {
    fields: new Fields(catalogue, $, (message) => jobs.ask(message)),
    linesView: new LinesView($("lines"), $("lines-note"),
                             (first, values, blob) => jobs.ask({ kind: "lines", options: page.shownRun().options, first, values, blob })),
  });
  Object.assign(page, { views: new Views(page), replay: new Replay(page), mapControl: new MapControl(page),
                        batches: new Batches(page) });
  const { fields, views, replay, mapControl, batches, map } = page;

  // The address follows what the page shows (the shown task's settings, not what is being typed):
  // replaced as the replay or the view moves, a new history entry for each run, multi-start and sweep.
  let urlTimer = 0;
  const address = () => {
    state.view.centre = map.centre();
    const link = toQuery(state, catalogue);
    $("permalink").href = link;
    return link;
  };
  page.scheduleUrl = () => {
    clearTimeout(urlTimer);
    urlTimer = setTimeout(() => history.replaceState(null, "", address()), 150);
  };
  // A new history entry only for another request: the same run again (the
  // replayed iteration and the view aside) replaces its entry.
  const request = (search) => {
    const query = new URLSearchParams(search);
    query.delete("iteration");
    query.delete("view");
    return query.toString();
  };
  const remember = (task, push) => {
    state.task = task;
    clearTimeout(urlTimer);
    const link = address();
    const again = request(link) === request(window.location.search);
    history[push && !again ? "pushState" : "replaceState"](null, "", link);
  };
  // The map's contour lines, on or off.
  const showContours = (on) => {
    state.contours = on;
    $("contours").checked = on;
    map.contours = on;
    map.refresh(true);
  };
  $("contours").addEventListener("change", () => {
    showContours($("contours").checked);
    page.scheduleUrl();
  });
  // The exercise's note, or none (an address without an exercise).
  const showExercise = (id) => {
    const exercise = EXERCISES.find((e) => e.id === id) ?? null;
    state.exercise = exercise?.id ?? null;
    $("exercise-note").textContent = exercise?.look ?? "";
  };

  // Checks the fields (a typed function read by the module first: one that
  // cannot be read has its column marked, and nothing runs), clears the
  // last outcome and records the task.
  const begin = async (task, withStart, push) => {
    const settings = fields.read();
    const values = fields.check(settings, withStart);
    if (values === null) {
      return null;
    }
    if (values.problem === "function") {
      const answer = await fields.readFunction(values.function).catch(() => ({ failed: true }));
      if (answer.error) {
        fields.showFunction(answer, true);
      }
      if (answer.failed || answer.error) {
        return null;
      }
      values.python = answer.python;
    }
    state.settings = settings;
    mapControl.showLandscape();
    replay.stop();
    views.clearOutcome("running…");
    state.current = null;
    remember(task, push);
    return values;
  };

  async function run(push = true) {
    const values = await begin("run", true, push);
    if (values === null) {
      return;
    }
    await nextTask(); // the cleared outcome and the runs' start, each a task of its own
    state.current = { values };
    state.show.at = 0;
    state.runs = [values.method, ...values.compare].map((m, i) => new RunData(m, optionsFor(catalogue, m, values),
                                                                               catalogue.colours[m], i === 0 ? 2.5 : 1.5, true));
    map.paths = state.runs;
    map.refresh(true);
    mapControl.drawOverlay();
    views.setBusy(true);
    jobs.start("run", { kind: "run", runs: state.runs.map((r) => r.options) }, (message) => views.onRunMessage(message));
  }

  async function multistart(push = true) {
    const text = $("starts").value.trim();
    const count = /^[0-9]+$/.test(text) ? Number(text) : NaN;
    if (!(count >= 1 && count <= MOST_STARTS)) {
      fields.note("starts", `give a whole number from 1 to ${MOST_STARTS}`, "error");
      return;
    }
    const values = await begin("multistart", false, push);
    if (values !== null) {
      batches.multistart(values, count);
    }
  }

  async function sweep(push = true) {
    const [from, to] = [$("sweep-from").value.trim(), $("sweep-to").value.trim()].map(parseNumber);
    fields.note("sweep-from", "");
    fields.note("sweep-to", "");
    if (!(from > 0 && Number.isFinite(from))) {
      fields.note("sweep-from", "give a positive number", "error");
      return;
    }
    if (!(to >= from && Number.isFinite(to) && Math.log10(to / from) <= 12)) {
      fields.note("sweep-to", "give a number from the smallest α to 12 decades above it", "error");
      return;
    }
    const values = await begin("sweep", true, push);
    if (values !== null) {
      batches.sweep(values, from, to);
    }
  }

  function stop() {
    const job = jobs.job;
    if (job === null) {
      return;
    }
    jobs.halt();
    if (job.kind !== "run") {
      batches.stop();
      return;
    }
    state.runs.forEach((r) => {
      r.finished = true;
    });
    state.runs.filter((r) => r.count() > 0).forEach((r) => mapControl.followPaths(r));
    if (state.runs[0].count() === 0) {
      views.clearOutcome("stopped by you before the first iteration arrived: nothing to keep");
      jobs.cancel();
      views.setBusy(false);
      return;
    }
    views.finish(true);
  }

  // The program's fixed run: every default, the first landscape's start.
  function runProgram() {
    showExercise(null);
    const { settings } = initialState(catalogue);
    fields.write({ ...settings, start: startFor(settings), starts: $("starts").value,
                   sweep: [$("sweep-from").value, $("sweep-to").value] });
    run();
  }

  // Shows what an address asks for and does its task; a history entry of
  // its own unless push is false.
  function apply(search, push) {
    const asked = fromQuery(search, catalogue, startFor);
    Object.assign(state, { settings: asked.settings, replay: asked.replay, show: asked.show });
    showExercise(asked.exercise);
    showContours(asked.contours);
    fields.write(state.settings);
    mapControl.showLandscape();
    if (asked.view.chosen) {
      state.view.chosen = true;
      map.setView(...asked.view.centre);
      mapControl.viewChanged();
    }
    const task = { run, multistart, sweep }[asked.task];
    if (task) {
      task(push);
    } else {
      jobs.cancel();
      views.setBusy(false);
      views.clearOutcome("not run");
      state.task = null;
    }
  }

  // A request of a person's own leaves the exercise behind.
  const submit = (id, task) => $(id).addEventListener("submit", (event) => {
    event.preventDefault();
    showExercise(null);
    task();
  });
  submit("parameters", () => run());
  submit("multistart-form", () => multistart());
  submit("sweep-form", () => sweep());
  $("program").addEventListener("click", runProgram);
  // Each exercise opens its address as a link would, and says what to look at.
  $("exercise-buttons").replaceChildren(...EXERCISES.map((exercise) => {
    const button = document.createElement("button");
    Object.assign(button, { type: "button", textContent: exercise.title });
    button.dataset.exercise = exercise.id;
    button.addEventListener("click", () => apply(`?${exercise.query}&exercise=${exercise.id}`, true));
    return button;
  }));
  // The usual Adam settings in the fields (not run: Run runs them), and
  // which defaults are whose.
  const { torch } = PRESETS;
  const settingsText = (text) => Object.entries(text).map(([n, v]) => `${catalogue.parameters[n]?.symbol ?? n} = ${v}`).join(", ");
  const programDefaults = Object.fromEntries(Object.keys(torch.text).map((n) => [n, catalogue.defaults[n]]));
  $("defaults-note").textContent = `The fields start at this program's own defaults (${settingsText(programDefaults)}), `
    + `which its fixed run uses; the usual Adam settings, PyTorch's and the paper's, are ${settingsText(torch.text)}.`;
  $("preset-torch").addEventListener("click", () => {
    const settings = fields.read();
    fields.write({ ...settings, method: torch.method, text: { ...settings.text, ...torch.text } });
    showExercise(null);
  });
  $("stop").addEventListener("click", stop);
  $("show").addEventListener("change", async () => {
    state.show.at = Number($("show").value);
    await views.showRun(Math.min(state.replay.at, page.shownRun().count() - 1));
    page.scheduleUrl();
  });
  $("method").addEventListener("change", () => fields.showUsed());
  document.querySelectorAll('input[name="compare"]').forEach((box) => box.addEventListener("change", () => fields.showUsed()));
  const landscapeChanged = () => {
    const leaving = mapControl.shown;
    fields.showUsed();
    // A start left at the old landscape's default moves to the new one's.
    if (leaving !== null && $("start").value.trim() === startFor(leaving)) {
      $("start").value = startFor(fields.read());
    }
    mapControl.showLandscape();
    showExercise(null);
    state.settings = fields.read(); // another landscape is shown, with nothing run on it
    // A typed function shows its derived gradient at once, not only once typed in.
    if (state.settings.problem === "function") {
      fields.readFunction(state.settings.function).catch(() => null);
    }
    page.scheduleUrl();
  };
  for (const id of ["problem", "function", "box"]) {
    $(id).addEventListener("change", landscapeChanged);
  }
  // The derived gradient, or where the formula cannot be read, as it is typed.
  let typing = 0;
  $("function").addEventListener("input", () => {
    clearTimeout(typing);
    typing = setTimeout(() => fields.readFunction($("function").value).catch(() => null), 150);
  });
  $("copy").addEventListener("click", async () => navigator.clipboard.writeText(await (await page.linesView.all()).text()));
  $("copy-pytorch").addEventListener("click", () => navigator.clipboard.writeText($("pytorch").textContent));
  $("download").addEventListener("click", async (event) => {
    event.preventDefault();
    if ($("download").getAttribute("aria-disabled") === "true") {
      return;
    }
    const url = URL.createObjectURL(await page.linesView.all());
    const link = document.createElement("a");
    link.href = url;
    link.download = "adamopt-run.txt";
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  });
  window.addEventListener("popstate", () => apply(window.location.search, false));

  // The address's fields at once (an early click runs what they say); its
  // map, then its task, each in a task of its own, so loading never holds the page long.
  fields.write(state.settings);
  showExercise(state.exercise);
  showContours(state.contours);
  if (state.settings.problem === "function") {
    fields.readFunction(state.settings.function).catch(() => null);
  }
  const asked = { ...state.view };
  nextTask().then(() => {
    mapControl.showLandscape();
    if (asked.chosen) {
      state.view.chosen = true;
      map.setView(...asked.centre);
      mapControl.viewChanged();
    }
    return nextTask();
  }).then(() => ({ run, multistart, sweep })[state.task]?.(false));
}
