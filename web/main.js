// The explorer page's composition root: the state in one object
// (state.js), the workers (jobs.js), the fields, the map, the replay, the
// outcome's views, the batches, the requests (requests.js), the address
// (address.js) and how the page presents (presenting.js), wired to the
// page's controls. Each run, multi-start and sweep is a history entry: Back
// and Forward bring it back. The methods, landscapes, parameters and defaults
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
// run=multistart, run=sweep or run=atlas (with ax, ay, size and alimit).
import { Address } from "./address.js";
import { AtlasView } from "./atlas.js";
import { Batches } from "./batches.js";
import CATALOGUE from "./catalogue-data.js";
import { buildControls, readCatalogue } from "./catalogue.js";
import { MapView } from "./draw.js";
import { EXERCISES, LESSONS } from "./exercises.js";
import { Fields } from "./fields.js";
import { Jobs } from "./jobs.js";
import { LinesView } from "./lines.js";
import { LiveSlider } from "./live.js";
import { defaultStart, landscapeOf, startText } from "./logic.js";
import { MapControl } from "./mapcontrol.js";
import { Presenting } from "./presenting.js";
import { Replay } from "./replay.js";
import { Slides } from "./slides.js";
import { Requests } from "./requests.js";
import { PRESETS, fromQuery } from "./state.js";
import { sharpen } from "./hidpi.js";
import { nextTask } from "./tasks.js";
import { View3d } from "./view3d.js";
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

start(readCatalogue(CATALOGUE), new Jobs(fail));

function start(catalogue, jobs) {
  buildControls(catalogue, $);
  // On a screen narrower than the canvases (a phone), each is drawn at the
  // width the screen has for it (less the page's margins), so that its
  // labels are their size in CSS pixels, not shrunk with the canvas: the map
  // stays square (its margins kept), a plot keeps its height.
  const room = Math.max(240, document.documentElement.clientWidth - 32);
  for (const id of ["map-paths", "map", "steps", "steps-cursor", "convergence", "convergence-cursor"]) {
    const canvas = $(id);
    const width = Math.min(canvas.width, room);
    sharpen(canvas, width, id.startsWith("map") ? canvas.height - (canvas.width - width) : canvas.height);
  }
  const startFor = (settings) => startText(defaultStart(landscapeOf(catalogue, settings)));
  const page = {
    $, catalogue, jobs,
    state: fromQuery(window.location.search, catalogue, startFor),
    map: new MapView($("map-paths"), $("map")),
    landscape: () => page.fields.landscape(),
    shownRun: () => page.state.runs[page.state.show.at] ?? page.state.runs[0],
    // A start of a person's own (a click, Enter on the map) leaves the
    // lesson's step: its note spoke of the step's own start.
    startAt: ([x, y]) => {
      page.presenting.showLesson(null);
      $("start").value = `${Number(x.toPrecision(6))}, ${Number(y.toPrecision(6))}`;
      page.requests.run();
    },
    scheduleUrl: () => page.address.schedule(),
  };
  const { state } = page;
  Object.assign(page, {
    fields: new Fields(catalogue, $, (message) => jobs.ask(message)),
    linesView: new LinesView($("lines"), $("lines-note"),
                             (first, values, blob) => jobs.ask({ kind: "lines", options: page.shownRun().options, first, values, blob })),
  });
  Object.assign(page, { views: new Views(page), replay: new Replay(page), mapControl: new MapControl(page),
                        batches: new Batches(page), address: new Address(page),
                        presenting: new Presenting(page, (search, push) => apply(search, push)),
                        requests: new Requests(page, startFor) });
  page.atlas = new AtlasView(page);
  page.live = new LiveSlider(page);
  page.view3d = new View3d(page);
  const { fields, views, mapControl, map, presenting, requests } = page;
  const tasks = { run: (push) => requests.run(push), multistart: (push) => requests.multistart(push),
                  sweep: (push) => requests.sweep(push), atlas: (push) => page.atlas.request(push) };

  // Shows what an address asks for and does its task; a history entry of
  // its own unless push is false.
  function apply(search, push) {
    const asked = fromQuery(search, catalogue, startFor);
    Object.assign(state, { settings: asked.settings, replay: asked.replay, show: asked.show, atlas: asked.atlas });
    presenting.show(asked);
    fields.write(state.settings);
    page.live.fill();
    page.atlas.write(asked.atlas);
    mapControl.showLandscape();
    if (asked.view.chosen) {
      state.view.chosen = true;
      map.setView(...asked.view.centre);
      mapControl.viewChanged();
    }
    const task = tasks[asked.task];
    if (task) {
      task(push);
    } else {
      jobs.cancel();
      views.setBusy(false);
      views.clearOutcome("not run");
      state.task = null;
    }
  }

  // The map and the plots as figures for slides.
  page.slides = new Slides(page);
  // A request of a person's own leaves the exercise behind.
  const submit = (id, task) => $(id).addEventListener("submit", (event) => {
    event.preventDefault();
    presenting.showLesson(null);
    task();
  });
  submit("parameters", () => requests.run());
  submit("multistart-form", () => requests.multistart());
  submit("sweep-form", () => requests.sweep());
  submit("atlas-form", () => page.atlas.request());
  $("program").addEventListener("click", () => requests.runProgram());
  // Each exercise opens its address as a link would, as its step of the
  // tour, and says what to look at.
  $("exercise-buttons").replaceChildren(...EXERCISES.map((exercise) => {
    const button = document.createElement("button");
    Object.assign(button, { type: "button", textContent: exercise.title });
    button.dataset.exercise = exercise.id;
    button.addEventListener("click", () => presenting.goToStep("tour", LESSONS.tour.steps.findIndex((s) => s.id === exercise.id) + 1));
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
    presenting.showLesson(null);
  });
  $("stop").addEventListener("click", () => requests.stop());
  $("show").addEventListener("change", async () => {
    state.show.at = Number($("show").value);
    await views.showRun(Math.min(state.replay.at, page.shownRun().count() - 1));
    page.scheduleUrl();
  });
  $("method").addEventListener("change", () => fields.methodChosen());
  const landscapeChanged = () => {
    const leaving = mapControl.shown;
    fields.showUsed();
    // A start left at the old landscape's default moves to the new one's.
    if (leaving !== null && $("start").value.trim() === startFor(leaving)) {
      $("start").value = startFor(fields.read());
    }
    mapControl.showLandscape();
    presenting.showLesson(null);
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
  page.live.fill();
  page.atlas.write(state.atlas);
  const askedLesson = state.lesson; // before a lesson file not yet read is found missing
  presenting.show(state, false);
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
    if (askedLesson !== null && state.task === null) {
      presenting.whenRead(askedLesson.name).then((read) => read && askedLesson.step <= LESSONS[askedLesson.name].steps.length
        && presenting.goToStep(askedLesson.name, askedLesson.step, false));
    } else {
      tasks[state.task]?.(false);
    }
  });
}
