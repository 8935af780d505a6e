// The page's state in one object, and its address. The settings are the
// fields' texts as typed; the rest is what the page has computed and shows:
//   settings  method, problem, function and box (a typed function's texts),
//             start, compare (runs beside: a method, or a method with
//             parameters of its own, "gd(alpha=0.3)"), text
//             (each number's text, tolerance and the noise's σ included),
//             flags, limit, seed (the noise's), schedule (the step size's,
//             as explore's --schedule), starts (the multi-start's
//             count), sweep ([from, to] texts)
//   task      what the address re-runs: null, "run", "multistart", "sweep",
//             "atlas"
//   atlas     the atlas's axes, size and limit, as their fields hold them
//   view      the map's centre and half width, and whether a person chose it
//   runs      the latest run's RunData, the chosen method's first
//   current   the latest single run's checked values, or null
//   replay    the replayed iteration, and one asked by the address
//   show      which run the replay, lines and script show (an index into
//             runs), and the run the address asks for (a method, or a place:
//             0 the chosen method's, 1... the compared ones in order)
//   lesson    the lesson and its step shown ({ name, step }, step from 1), or null
//   present   whether the page is shown for presenting
//   contours  whether the map draws its contour lines
//   arrows    whether the map draws the gradient's arrow field
//   digits    the significant digits the state, update and legend show, or
//             null for all
// (A multi-start's or a sweep's outcomes are its job's until they are shown:
// the address re-runs them.)
// toQuery and fromQuery are pure (web/test/logic.test.mjs tests them).
import { isLessonFile } from "./lessons.js";
import { parseCompared, splitCompared } from "./logic.js";

// Sets of parameters a button (and preset=NAME in an address) puts in the
// fields: PyTorch's Adam defaults (torch.optim.Adam: lr, betas, eps), the
// usual ones, beside this program's own.
export const PRESETS = {
  torch: { method: "adam", text: { alpha: "0.001", beta1: "0.9", beta2: "0.999", epsilon: "1e-8" } },
};

export function initialState(catalogue) {
  const { defaults } = catalogue;
  return {
    settings: {
      method: defaults.method, problem: defaults.problem, function: defaults.function, box: defaults.box,
      start: "", compare: [],
      text: Object.fromEntries(catalogue.numbers.map((n) => [n, defaults[n]])),
      flags: Object.fromEntries(catalogue.flags.map((f) => [f, false])),
      limit: defaults.limit, seed: defaults.seed, schedule: defaults.schedule, starts: "200", sweep: ["0.00001", "1"],
    },
    task: null,
    atlas: { x: "", y: "", size: "96x64", limit: "1000" },
    view: { centre: null, chosen: false },
    runs: [],
    current: null,
    replay: { at: 0, pending: null },
    show: { at: 0, pending: null },
    lesson: null,
    refused: [], // the compared runs the address named wrongly: { text, error }
    present: false,
    contours: false,
    arrows: false,
    digits: null,
  };
}

// The address of the state: every setting, the task (run=1, run=multistart,
// run=sweep with sweep=FROM,TO, or run=atlas with ax=NAME:FROM:TO[:log],
// ay=..., size=WxH and alimit=N), the replay's iteration and the view.
export function toQuery(state, catalogue) {
  const { settings } = state;
  const query = new URLSearchParams();
  query.set("method", settings.method);
  query.set("problem", settings.problem);
  if (settings.problem === "function") {
    query.set("function", settings.function);
    query.set("box", settings.box);
  }
  query.set("start", settings.start);
  for (const n of catalogue.numbers) {
    query.set(n, settings.text[n]);
  }
  query.set("limit", settings.limit);
  query.set("seed", settings.seed);
  query.set("schedule", settings.schedule);
  query.set("starts", settings.starts);
  for (const f of catalogue.flags.filter((g) => settings.flags[g])) {
    query.set(f, "1");
  }
  if (settings.compare.length > 0) {
    query.set("compare", settings.compare.join(","));
  }
  if (state.task === "sweep") {
    query.set("sweep", settings.sweep.join(","));
  }
  if (state.task === "atlas") {
    query.set("ax", state.atlas.x);
    query.set("ay", state.atlas.y);
    query.set("size", state.atlas.size);
    query.set("alimit", state.atlas.limit);
  }
  if (state.task === "run" && state.runs.length > 0) {
    query.set("iteration", String(state.replay.at));
  }
  // The run shown below: by its method where that names one run, else by its place.
  if (state.task === "run" && state.show.at > 0 && state.show.at < state.runs.length) {
    const { method } = state.runs[state.show.at];
    query.set("show", state.runs.filter((r) => r.method === method).length === 1 ? method : String(state.show.at));
  }
  if (state.task !== null) {
    query.set("run", state.task === "run" ? "1" : state.task);
  }
  if (state.lesson !== null) {
    query.set("lesson", state.lesson.name);
    query.set("step", String(state.lesson.step));
  }
  if (state.present) {
    query.set("present", "1");
  }
  if (state.contours) {
    query.set("contours", "1");
  }
  if (state.arrows) {
    query.set("arrows", "1");
  }
  if (state.digits !== null) {
    query.set("digits", String(state.digits));
  }
  if (state.view.centre !== null) {
    query.set("view", state.view.centre.map((v) => Number(v.toPrecision(6))).join(","));
  }
  return `?${query}`;
}

// The state an address asks for; what it leaves out, or names wrongly
// (an unknown method), stays as initialState has it. defaultStart(settings)
// gives the start's text when the address has none. "run=program" is the
// program's fixed run: the defaults, the first landscape's start.
export function fromQuery(search, catalogue, defaultStart) {
  const query = new URLSearchParams(search);
  const state = initialState(catalogue);
  const { settings } = state;
  const run = query.get("run");
  if (run !== "program") {
    settings.method = query.get("method") in catalogue.methods ? query.get("method") : settings.method;
    settings.problem = query.get("problem") in catalogue.landscapes ? query.get("problem") : settings.problem;
    // A formula in the address is the landscape to show, whether or not it says problem=function.
    if (query.has("function") && !query.has("problem")) {
      settings.problem = "function";
    }
    settings.function = query.get("function") ?? settings.function;
    settings.box = query.get("box") ?? settings.box;
    // A parameter the address leaves out takes its method's own default.
    for (const n of catalogue.numbers) {
      settings.text[n] = query.get(n) ?? catalogue.methods[settings.method].defaults[n] ?? settings.text[n];
    }
    for (const f of catalogue.flags) {
      settings.flags[f] = query.get(f) === "1";
    }
    settings.limit = query.get("limit") ?? settings.limit;
    settings.seed = query.get("seed") ?? settings.seed;
    settings.schedule = query.get("schedule") ?? settings.schedule;
    // A compared run the address names wrongly is left out, and said.
    const compared = splitCompared(query.get("compare") ?? "").map((text) => ({ text, ...parseCompared(text, catalogue) }));
    settings.compare = compared.filter((c) => !c.error).map((c) => c.text);
    state.refused = compared.filter((c) => c.error).map(({ text, error }) => ({ text, error }));
    settings.start = query.get("start") ?? "";
    const preset = PRESETS[query.get("preset")];
    if (preset) {
      settings.method = preset.method;
      Object.assign(settings.text, preset.text);
    }
  }
  settings.start ||= defaultStart(settings);
  settings.starts = query.get("starts") ?? settings.starts;
  const sweep = (query.get("sweep") ?? "").split(",");
  if (sweep.length === 2) {
    settings.sweep = sweep;
  }
  state.task = { 1: "run", program: "run", multistart: "multistart", sweep: "sweep", atlas: "atlas" }[run] ?? null;
  for (const [key, name] of [["ax", "x"], ["ay", "y"], ["size", "size"], ["alimit", "limit"]]) {
    state.atlas[name] = query.get(key) ?? state.atlas[name];
  }
  const show = query.get("show") ?? "";
  state.show.pending = show in catalogue.methods || /^[0-9]+$/.test(show) ? show : null;
  if (/^[0-9]+$/.test(query.get("iteration") ?? "")) {
    state.replay.pending = Number(query.get("iteration"));
  }
  state.contours = query.get("contours") === "1";
  state.arrows = query.get("arrows") === "1";
  const digits = Number(query.get("digits"));
  state.digits = Number.isInteger(digits) && digits >= 1 && digits <= 17 ? digits : null;
  const [lesson, step] = [query.get("lesson") ?? "", query.get("step") ?? "1"];
  state.lesson = (/^[a-z0-9-]+$/.test(lesson) || isLessonFile(lesson)) && /^[1-9][0-9]*$/.test(step) ? { name: lesson, step: Number(step) } : null;
  state.present = query.get("present") === "1";
  const view = (query.get("view") ?? "").split(",").map(Number);
  if (view.length === 3 && view.every(Number.isFinite) && view[2] > 0) {
    state.view = { centre: view, chosen: true };
  }
  return state;
}
