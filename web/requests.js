// What a person asks the page to do: a run (the chosen method's, and the
// compared ones from the same start), a multi-start, an α sweep, Stop, and
// the program's fixed run. Each checks the fields first, clears the last
// outcome and records the request in the address.
import { MOST_STARTS } from "./fields.js";
import { comparedValues, optionsFor, runLabel } from "./logic.js";
import { parseNumber } from "./numbers.js";
import { RunData } from "./rundata.js";
import { initialState } from "./state.js";
import { nextTask } from "./tasks.js";


export class Requests {
  // startFor(settings): the start text of a landscape's default start.
  constructor(page, startFor) {
    Object.assign(this, { page, startFor });
  }

  // Checks the fields (a typed function read by the module first: one that
  // cannot be read has its column marked, and nothing runs), clears the
  // last outcome and records the task; the field values, or null.
  async begin(task, withStart, push) {
    const { fields, mapControl, replay, views, state } = this.page;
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
    this.page.address.remember(task, push);
    return values;
  }

  async run(push = true) {
    const values = await this.begin("run", true, push);
    if (values === null) {
      return;
    }
    await nextTask(); // the cleared outcome and the runs' start, each a task of its own
    const { catalogue, map, mapControl, views, jobs, state } = this.page;
    state.current = { values };
    state.show.at = 0;
    // The chosen method's run, then the compared ones, each with its own
    // parameters put in; a method's second run gets a colour of its own.
    const entries = [{ method: values.method, overrides: {} }, ...values.compare];
    // A method's second and later runs take the catalogue's colours that no
    // method of this comparison has, each with its method's line style (and
    // dotted, once those colours are used up).
    const taken = new Set();
    const present = new Set(entries.map((e) => catalogue.colours[e.method]));
    const spares = [...new Set(Object.values(catalogue.colours))].filter((c) => !present.has(c));
    let spare = 0;
    // The chosen method's run names its own value of each parameter that a
    // compared run of its method sets, so that "α = 0.05" stands beside
    // "α = 0.3".
    const differing = new Set(values.compare.filter((c) => c.method === values.method).flatMap((c) => Object.keys(c.overrides))
      .filter((name) => name !== "seeds"));
    const mainValue = (name) => (name === "schedule" ? values.schedule || "constant" : name === "seed" ? values.seed
      : values.text[name] ?? (values.flags[name] ? "1" : "0"));
    const mainOwn = Object.fromEntries([...differing].map((name) => [name, mainValue(name)]));
    state.runs = entries.map(({ method, overrides }, i) => {
      const own = comparedValues(catalogue, values, method, overrides);
      const again = taken.has(method);
      const colour = again && spares.length > 0 ? spares[spare % spares.length] : catalogue.colours[method];
      const dash = again && spare >= spares.length ? [2, 3] : catalogue.dashes[method];
      spare += again ? 1 : 0;
      taken.add(method);
      const run = new RunData(method, optionsFor(catalogue, method, own), colour, i === 0 ? 2.5 : 1.5, true);
      run.dash = dash;
      Object.assign(run, { label: runLabel(catalogue, method, i === 0 ? mainOwn : overrides), values: own, overrides,
                           labelParts: i === 0 ? mainOwn : overrides });
      // Over several seeds: the runs with the seeds after its own, its band
      // (see bandMembers), each run in turn after the runs of the legend.
      run.band = overrides.seeds ? bandMembers(catalogue, run, Number(overrides.seeds)) : null;
      return run;
    });
    state.bandRuns = state.runs.flatMap((run) => run.band ?? []);
    // The bands' paths thin under every other, the chosen method's run drawn
    // last, on top of the compared ones.
    map.paths = [...state.bandRuns, ...state.runs.slice(1), state.runs[0]];
    map.refresh(true);
    mapControl.drawOverlay();
    views.setBusy(true);
    jobs.start("run", { kind: "run", runs: [...state.runs, ...state.bandRuns].map((r) => r.options) },
               (message) => views.onRunMessage(message));
  }

  async multistart(push = true) {
    const { $, fields, batches } = this.page;
    const text = $("starts").value.trim();
    const count = /^[0-9]+$/.test(text) ? Number(text) : NaN;
    if (!(count >= 1 && count <= MOST_STARTS)) {
      fields.note("starts", `give a whole number from 1 to ${MOST_STARTS}`, "error");
      return;
    }
    const values = await this.begin("multistart", false, push);
    if (values !== null) {
      batches.multistart(values, count);
    }
  }

  async sweep(push = true) {
    const { $, fields, batches } = this.page;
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
    const values = await this.begin("sweep", true, push);
    if (values !== null) {
      batches.sweep(values, from, to);
    }
  }

  stop() {
    const { jobs, batches, mapControl, views, state } = this.page;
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
  runProgram() {
    const { $, catalogue, fields, presenting } = this.page;
    presenting.showLesson(null);
    const { settings } = initialState(catalogue);
    fields.write({ ...settings, start: this.startFor(settings), starts: $("starts").value,
                   sweep: [$("sweep-from").value, $("sweep-to").value] });
    this.run();
  }
}

// A run over several seeds: the count − 1 runs with the seeds after its own
// (a seed being a whole number up to 2^64 − 1, as text, counted as a
// BigInt), each its run's method, settings and colour, thin.
export function bandMembers(catalogue, run, count) {
  const first = BigInt(run.values.seed);
  return Array.from({ length: count - 1 }, (_, k) => {
    const seed = String(first + BigInt(k + 1));
    const values = { ...run.values, seed };
    const member = new RunData(run.method, optionsFor(catalogue, run.method, values), run.colour, 0.75, false);
    return Object.assign(member, { label: `${run.label}, seed ${seed}`, values, seed, dash: run.dash, of: run });
  });
}
