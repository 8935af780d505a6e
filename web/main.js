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
import { EXERCISES, LESSONS } from "./exercises.js";
import { Fields, MOST_STARTS } from "./fields.js";
import { Jobs } from "./jobs.js";
import { LinesView } from "./lines.js";
import { defaultStart, landscapeOf, optionsFor, runLabel, startText, withOverrides } from "./logic.js";
import { MapControl } from "./mapcontrol.js";
import { parseNumber } from "./numbers.js";
import { Replay } from "./replay.js";
import { RunData } from "./rundata.js";
import { PRESETS, fromQuery, initialState, toQuery } from "./state.js";
import { nextTask } from "./tasks.js";
import { Views } from "./views.js";

const $ = (id) => document.getElementById(id);
// A worker that could not load or failed: said on the page, in words.
function fail(why) {
  $("page-error").hidden = false;
  $("page-error").textContent = `The page cannot compute: ${why}`;
  $("reason").textContent = "failed: see the message at the top of the page";
  $("progress").textContent = "";
  $("stop").setAttribute("aria-disabled", "true");
}

// Colours for a method's second and later runs in one comparison, apart
// from the catalogue's five methods' colours.
const SPARE_COLOURS = ["#17becf", "#bcbd22", "#e377c2", "#6b4226", "#1a1a1a"];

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
  // The map's contour lines, on or off (drawn at once unless the map is
  // about to be drawn anyway).
  const showContours = (on, draw = true) => {
    state.contours = on;
    $("contours").checked = on;
    map.contours = on;
    if (draw) {
      map.refresh(true);
    }
  };
  $("contours").addEventListener("change", () => {
    showContours($("contours").checked);
    page.scheduleUrl();
  });
  // The digits the state, the update and the legend show (the lines, the
  // download and the script keep all).
  const showDigits = (digits) => {
    state.digits = digits;
    $("digits").value = digits === null ? "" : String(digits);
    if (replay.shown) {
      replay.showState(...replay.shown);
    }
    if (state.runs.length > 0) {
      views.showLegend();
    }
  };
  $("digits").addEventListener("change", () => {
    showDigits($("digits").value === "" ? null : Number($("digits").value));
    page.scheduleUrl();
  });
  // The lesson's step: its exercise's note, where it is in the lesson, and
  // Previous and Next; none for an address without a lesson.
  const showLesson = (lesson) => {
    const steps = LESSONS[lesson?.name]?.steps ?? [];
    const k = lesson?.step ?? 0;
    const exercise = k >= 1 && k <= steps.length ? EXERCISES.find((e) => e.id === steps[k - 1]) : null;
    state.lesson = exercise ? { name: lesson.name, step: k } : null;
    $("exercise-note").textContent = exercise?.look ?? "";
    $("lesson-bar").hidden = !exercise;
    if (exercise) {
      $("lesson-position").textContent = `${LESSONS[lesson.name].title}, step ${k} of ${steps.length}: ${exercise.title}`;
      $("lesson-previous").disabled = k === 1;
      $("lesson-next").disabled = k === steps.length;
    }
  };
  // Opens step k of a lesson as its link would, still presenting if so.
  const goToStep = (name, k, push = true) => {
    const exercise = EXERCISES.find((e) => e.id === LESSONS[name].steps[k - 1]);
    apply(`?${exercise.query}&lesson=${name}&step=${k}${state.present ? "&present=1" : ""}`, push);
  };
  const stepBy = (delta) => {
    const { lesson } = state;
    if (lesson !== null && lesson.step + delta >= 1 && lesson.step + delta <= LESSONS[lesson.name].steps.length) {
      goToStep(lesson.name, lesson.step + delta);
    }
  };
  $("lesson-previous").addEventListener("click", () => stepBy(-1));
  $("lesson-next").addEventListener("click", () => stepBy(1));
  // The arrow keys step through a lesson, unless they are a field's, the
  // slider's or the map's own.
  document.addEventListener("keydown", (event) => {
    const own = event.target.closest?.("input, select, textarea, [role=application]");
    if (!own && !event.altKey && !event.ctrlKey && !event.metaKey && ["ArrowLeft", "ArrowRight"].includes(event.key)
        && state.lesson !== null) {
      event.preventDefault();
      stepBy(event.key === "ArrowRight" ? 1 : -1);
    } else if (event.key === "Escape" && state.present) {
      showPresenting(false);
      page.scheduleUrl();
    }
  });
  // Presenting: the map and the plots fill the screen, with large text, the
  // lesson's note below.
  const showPresenting = (on) => {
    state.present = on;
    document.body.classList.toggle("presenting", on);
    $("present").textContent = on ? "Leave presenting" : "Present";
    $("present").setAttribute("aria-pressed", String(on));
  };
  $("present").addEventListener("click", () => {
    showPresenting(!state.present);
    page.scheduleUrl();
  });
  // The map and the plots as figures for slides.
  for (const button of document.querySelectorAll("[data-figure]")) {
    button.addEventListener("click", () => views.saveFigure(button.dataset.figure, button.dataset.format,
                                                             button.parentElement.querySelector(".note")));
  }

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
    await nextTask(); // the cleared outcome, then the address, each a task of its own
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
    // The chosen method's run, then the compared ones, each with its own
    // parameters put in; a method's second run gets a colour of its own.
    const entries = [{ method: values.method, overrides: {} }, ...values.compare];
    const taken = new Set();
    let spare = 0;
    state.runs = entries.map(({ method, overrides }, i) => {
      const own = withOverrides(values, overrides);
      const colour = taken.has(method) ? SPARE_COLOURS[spare++ % SPARE_COLOURS.length] : catalogue.colours[method];
      taken.add(method);
      const run = new RunData(method, optionsFor(catalogue, method, own), colour, i === 0 ? 2.5 : 1.5, true);
      return Object.assign(run, { label: runLabel(catalogue, method, overrides), values: own });
    });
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
    showLesson(null);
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
    showLesson(asked.lesson);
    showPresenting(asked.present);
    showContours(asked.contours);
    showDigits(asked.digits);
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
    showLesson(null);
    task();
  });
  submit("parameters", () => run());
  submit("multistart-form", () => multistart());
  submit("sweep-form", () => sweep());
  $("program").addEventListener("click", runProgram);
  // Each exercise opens its address as a link would, as its step of the
  // tour, and says what to look at.
  $("exercise-buttons").replaceChildren(...EXERCISES.map((exercise) => {
    const button = document.createElement("button");
    Object.assign(button, { type: "button", textContent: exercise.title });
    button.dataset.exercise = exercise.id;
    button.addEventListener("click", () => goToStep("tour", LESSONS.tour.steps.indexOf(exercise.id) + 1));
    return button;
  }));
  // The usual Adam settings in the fields (not run: Run runs them), and
  // which defaults are whose.
  const { torch } = PRESETS;
  const settingsText = (text) => Object.entries(text).map(([n, v]) => `${catalogue.parameters[n]?.symbol ?? n} = ${v}`).join(", ");
  const programDefaults = Object.fromEntries(Object.keys(torch.text).map((n) => [n, catalogue.defaults[n]]));
  $("defaults-note").textContent = `The fields start at this program's own defaults (${settingsText(programDefaults)}), `
    + `which its fixed run uses; the usual Adam settings, PyTorch's and the paper's, are ${settingsText(torch.text)}. `
    + "“The program's run” puts every field back to those defaults, with the start that the command-line adamopt "
    + "draws (its generator seeded with 100), and runs: Adam on the Rastrigin landscape, whose lines are the program's, "
    + "byte for byte.";
  $("preset-torch").addEventListener("click", () => {
    const settings = fields.read();
    fields.write({ ...settings, method: torch.method, text: { ...settings.text, ...torch.text } });
    showLesson(null);
  });
  $("stop").addEventListener("click", stop);
  $("show").addEventListener("change", async () => {
    state.show.at = Number($("show").value);
    await views.showRun(Math.min(state.replay.at, page.shownRun().count() - 1));
    page.scheduleUrl();
  });
  $("method").addEventListener("change", () => fields.showUsed());
  document.querySelectorAll('input[name="compare"]').forEach((box) => box.addEventListener("change", () => fields.showUsed()));
  $("compare-with").addEventListener("change", () => fields.showUsed());
  const landscapeChanged = () => {
    const leaving = mapControl.shown;
    fields.showUsed();
    // A start left at the old landscape's default moves to the new one's.
    if (leaving !== null && $("start").value.trim() === startFor(leaving)) {
      $("start").value = startFor(fields.read());
    }
    mapControl.showLandscape();
    showLesson(null);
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
  showLesson(state.lesson);
  showPresenting(state.present);
  showContours(state.contours, false);
  showDigits(state.digits);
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
  }).then(() => {
    // An address that names a lesson's step and nothing to run, as a teacher
    // writes it (?lesson=tour&step=2), opens that step.
    if (state.lesson !== null && state.task === null) {
      goToStep(state.lesson.name, state.lesson.step, false);
    } else {
      ({ run, multistart, sweep })[state.task]?.(false);
    }
  });
}
