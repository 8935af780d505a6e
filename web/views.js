// What the page shows of a run: its progress as it grows, its outcome, the
// legend, the explanation of a run that broke down, the plots with the
// replay's cursor, the lines and the PyTorch script.
import { context as scaled, sizeOf } from "./hidpi.js";
import { comparedParameters, exactness, fledRuns, landscapeOptions } from "./logic.js";
import { grouped, readable } from "./numbers.js";
import { drawStepPlot, drawValuePlot } from "./plots.js";
import noiseTranscription from "./noise-python.js";
import portableMaths from "./portable-maths-python.js";
import { pytorchScript } from "./pytorch.js";
import { nextTask } from "./tasks.js";

export const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

export class Views {
  constructor(page) {
    Object.assign(this, { page, plots: { value: null, steps: null }, redrawing: false, plotTimer: 0 });
  }

  setBusy(busy) {
    this.page.$("stop").setAttribute("aria-disabled", busy ? "false" : "true");
  }

  // Empties every outcome of the run before, so nothing stale stays on
  // screen: the runs, the basin map's points, legends and summaries.
  clearOutcome(reason) {
    const { page } = this;
    const $ = page.$;
    for (const id of ["iterations", "final-point", "final-value", "timing", "progress", "explanation", "summary",
                      "sweep-summary", "value-note", "pytorch-note", "view-note", "steps-note", "play-gif-note"]) {
      $(id).textContent = "";
    }
    $("reason").textContent = reason;
    this.ignored = [];
    $("legend").replaceChildren();
    $("exactness").replaceChildren();
    $("state").replaceChildren();
    $("pytorch").textContent = "";
    $("download").setAttribute("aria-disabled", "true");
    page.linesView.clear();
    page.state.runs = [];
    page.state.bandRuns = [];
    page.map.paths = [];
    page.map.points = [];
    page.map.marks = page.landscape().minima;
    this.plots = { value: null, steps: null };
    // Setting a canvas's width clears it, and unlike clearRect does not
    // create the drawing context of a canvas never drawn on.
    for (const id of ["convergence", "steps", "convergence-cursor", "steps-cursor"]) {
      const canvas = $(id);
      canvas.width = canvas.width;
    }
    // What each plot will show, where it will be, until it is drawn.
    $("convergence-empty").hidden = false;
    $("steps-empty").hidden = false;
    $("sweep-plot").hidden = true;
    $("sweep-details").hidden = true;
    $("convergence").parentElement.hidden = false;
    $("value-heading").textContent = "Value against iteration";
    page.replay.clear();
    page.replay.setSlider(0);
    page.mapControl.drawOverlay();
  }

  // The map brought up to date in a task of its own, at most ten times a
  // second while messages arrive, so that the page has time for them.
  redrawSoon() {
    if (!this.redrawing) {
      this.redrawing = true;
      setTimeout(() => {
        this.redrawing = false;
        this.page.map.refresh();
      }, 100);
    }
  }

  // A reply of the runner for the running job.
  onRunMessage(message) {
    const { page } = this;
    const { runs } = page.state;
    const bands = page.state.bandRuns ?? [];
    // The legend's runs, then the bands' other seeds.
    const run = runs[message.index] ?? bands[message.index - runs.length];
    if (message.kind === "error") {
      run.error = message.error;
      if (!run.of) { // a band's seed refused is said in its legend line
        page.$("reason").textContent = `refused: ${message.error}`;
      }
      return;
    }
    if (message.kind === "done") {
      page.jobs.job.ended = true;
      this.finish();
      return;
    }
    run.append(message.from, message.path, message.steps, message.rates);
    run.finished = message.kind === "run";
    if (!run.of) {
      page.mapControl.followPaths(run);
    }
    this.redrawSoon();
    const total = runs.length + bands.length;
    const which = total > 1 ? `${run.label}, run ${message.index + 1} of ${total}: ` : "";
    page.$("progress").textContent = `${which}iteration ${grouped(message.iteration)} reached`;
    if (message.kind === "run") {
      run.outcome = message.outcome;
      run.settings = message.settings;
      page.jobs.job.heap = Math.max(page.jobs.job.heap ?? 0, message.heap);
    }
    if (message.kind === "progress" && performance.now() - this.plotTimer > 1000) {
      this.plotTimer = performance.now();
      setTimeout(() => this.drawPlots(), 0);
    }
  }

  // The chosen method's run has ended (or was stopped): its outcome,
  // replay, lines and script.
  async finish(stopped = false) {
    const { page } = this;
    const $ = page.$;
    const run = page.state.runs[0];
    const values = page.state.current.values;
    const n = run.count() - 1;
    const { started, heap } = page.jobs.job;
    page.jobs.cancel();
    this.setBusy(false);
    if (run.error) {
      return;
    }
    if (n < 0) {
      $("reason").textContent = "stopped by you before the start was computed: nothing to show";
      this.showLegend();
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
      this.ignored = page.fields.showIgnored(values, run.settings);
    }
    $("progress").textContent = stopped ? "stopped by you: each run not finished keeps what was computed up to then" : "";
    // The map shows the whole of the paths, unless a person chose its view.
    if (!page.state.view.chosen) {
      page.mapControl.fitPaths();
    }
    page.mapControl.sayWhereRunsLeft();
    await nextTask();
    this.explain(run, values);
    this.remark(run, values);
    this.checkCurvature(run, values);
    this.showExactness(values);
    await nextTask();
    if (run !== page.state.runs[0]) {
      return; // a newer request replaced this run
    }
    // The run the address asks to show, if it is one of these.
    // (by its method, or by its place: 0 the chosen method's run, 1... the compared ones)
    const { pending } = page.state.show;
    const asked = page.state.runs.findIndex((r, i) => (r.method === pending || String(i) === pending) && r.count() > 0);
    page.state.show = { at: Math.max(0, asked), pending: null };
    if (await this.showRun(page.state.replay.pending ?? page.shownRun().count() - 1)) {
      page.state.replay.pending = null;
      page.view3d.draw();
      this.showTiming(started, heap);
      page.scheduleUrl();
    }
  }

  // The shown run (page.shownRun(): the chosen method's unless another is
  // chosen as "the run shown") in the replay, its lines, its state, its
  // steps and its PyTorch script, at iteration at; the legend says which
  // run it is. False if a newer request replaced the runs meanwhile.
  async showRun(at) {
    const { page } = this;
    const { $ } = page;
    const runs = page.state.runs;
    const run = page.shownRun();
    const values = page.state.current.values;
    $("show-field").hidden = runs.length < 2;
    $("show").replaceChildren(...runs.map((r, i) => new Option(r.label, String(i),
                                                                 false, i === page.state.show.at)));
    this.showLegend();
    page.replay.setSlider(run.count() - 1);
    page.replay.set(at);
    let script = "";
    let note = "";
    try {
      script = run.settings ? pytorchScript({ method: run.method, problem: values.problem, start: run.point(0),
                                              function: values.function, python: values.python,
                                              settings: { ...run.settings, ...(run.values ?? values).flags },
                                              noise: (run.values ?? values).number.noise, seed: (run.values ?? values).seed,
                                              schedule: (run.values ?? values).schedule },
                                            { twin: portableMaths, noise: noiseTranscription }, page.catalogue.methods) : "";
      note = script === "" ? "" : this.pytorchNote(run.method);
    } catch (error) {
      // A method with no PyTorch counterpart: no script, and the note says why.
      note = error.message;
    }
    $("pytorch").textContent = script;
    $("pytorch-note").textContent = note;
    await nextTask();
    await this.drawPlots();
    await nextTask();
    await page.linesView.show(run.count() - 1, page.state.replay.at, (i) => run.f(i));
    await page.map.refresh();
    if (runs !== page.state.runs) {
      return false;
    }
    $("download").setAttribute("aria-disabled", "false");
    return true;
  }

  showTiming(started, heap) {
    const memory = heap ? `; the module's memory: ${Math.round(heap / 2 ** 20)} MB` : "";
    this.page.$("timing").textContent = `${Math.round(performance.now() - started)} ms from the request to the drawn outcome${memory}`;
  }

  // The note under the script: how its lines compare with the page's, the
  // method's row's words where they are not byte for byte.
  pytorchNote(method) {
    const common = "Run it with python3 and PyTorch (Debian's python3-torch). It prints this page's progress lines: "
      + "the script carries adamopt's portable maths, so f and its gradient are the page's to the last bit";
    const row = this.page.catalogue.methods[method];
    if (row.torch.note) {
      return `${common}${row.torch.note.replaceAll("{torch}", row.torch.optimiser.split(".").at(-1))}`;
    }
    return `${common}, and PyTorch's ${row.label} rounds each operation as adamopt does: the lines are the page's byte for byte (the page's test checks them for every method but Adam, on three landscapes and typed functions).`;
  }

  // A word on a run whose value stopped being finite, said from what
  // happened: the first such iteration, whether the value is infinite or
  // not a number, and Adam's β that explains it.
  explain(run, values) {
    const first = run.notFinite < 0 ? run.count() - 1 : run.notFinite;
    if (run.outcome?.reason !== "not a number" && run.notFinite < 0) {
      return;
    }
    const what = Number.isNaN(run.f(first)) ? "not a number" : "infinite";
    let why = "the steps grew until the point or the value overflowed";
    const adam = values.method === "adam";
    for (const [name, symbol, moment, corrected] of [["beta1", "β₁", "m", "m̂"], ["beta2", "β₂", "v", "v̂"]]) {
      const beta = values.number[name];
      if (adam && beta === 1 && first === 1) {
        why = `with ${symbol} = 1 the bias correction 1 − ${symbol}ᵗ is 0 and ${moment} stays 0, so ${corrected} = 0 / 0 is not a number from the first step`;
        break;
      }
      if (adam && beta > 1) {
        why = `with ${symbol} = ${beta} > 1 the moment ${moment} is multiplied by ${beta} each step, whatever the gradient, until it overflows; from there the point and the value cannot stay finite`;
        break;
      }
    }
    this.page.$("explanation").textContent = `The value is ${what} from iteration ${first} on: ${why}. The plots leave out what is not finite.`;
  }

  // What a learner could misread in an outcome: a value of a field that the
  // run did not take, and a convergence at once (the stopping rule sees a
  // flat landscape, which a plateau is too).
  remark(run, values) {
    const said = [...(run.outcome ? this.ignored ?? [] : [])];
    const n = run.count() - 1;
    if (run.outcome?.reason === "converged" && n <= 2) {
      said.push(`Converged after ${plural(n, "iteration", "iterations")}: the stopping rule saw the root mean square of the `
                + `gradient below the tolerance, ${run.settings?.tolerance ?? values.number.tolerance}, at the point reached; `
                + "that says the landscape is flat there, as it is on a plateau, not that the point is a minimum");
    }
    if (said.length) {
      const before = this.page.$("explanation").textContent;
      const words = said.map((s) => `${s}.`).join(" ");
      this.page.$("explanation").textContent = before ? `${before} ${words}` : words;
    }
  }

  // A converged run whose end is not a minimum (gradient descent from (1, 0)
  // on x² − y² stops on the saddle): f at the end and at a thousandth of the
  // box's size on either side of it, across, up and along both diagonals,
  // computed by the module; where f curves down on both sides, the page
  // says so. The stopping rule sees only a small gradient.
  async checkCurvature(run, values) {
    const { page } = this;
    if (run.outcome?.reason !== "converged") {
      return;
    }
    const [x, y] = run.point(run.count() - 1);
    const { left: [l0, l1], right: [r0, r1] } = page.landscape();
    const d = 1e-3 * Math.max(r0 - l0, r1 - l1);
    const view = { x0: x - 1.5 * d, x1: x + 1.5 * d, y0: y - 1.5 * d, y1: y + 1.5 * d };
    const grid = await page.jobs.ask({ kind: "grid", options: landscapeOptions(values), view, columns: 3, rows: 3 }).catch(() => null);
    if (run !== page.state.runs[0] || grid?.kind !== "grid" || !grid.values.every(Number.isFinite)) {
      return;
    }
    const f = (c, r) => grid.values[r * 3 + c];
    const centre = f(1, 1);
    const down = [[f(0, 1), f(2, 1), "in x"], [f(1, 0), f(1, 2), "in y"], [f(0, 0), f(2, 2), "along a diagonal"],
                  [f(2, 0), f(0, 2), "along the other diagonal"]]
      .filter(([a, b]) => a < centre && b < centre && a + b - 2 * centre < -1e-12 * Math.max(1, Math.abs(centre)))
      .map(([, , where]) => where);
    if (down.length > 0) {
      const before = page.$("explanation").textContent;
      const words = `The run converged where f curves down ${down[0]}: f is lower on both sides of its end, `
        + `${Number(d.toPrecision(3))} away. The end is a saddle or a ridge, not a minimum; the stopping rule sees only a gradient `
        + "below the tolerance. Start off the axis to see the run leave it.";
      page.$("explanation").textContent = before ? `${before} ${words}` : words;
    }
  }

  // Per run, whether its bytes are the native program's, and why.
  showExactness(values) {
    const { page } = this;
    page.$("exactness").replaceChildren(...page.state.runs.map((r) => {
      const { native, why } = exactness(page.catalogue, r.method, r.values ?? values);
      const item = document.createElement("li");
      item.textContent = `${r.label}: `
        + `${native ? "the native program's bytes" : "explore --maths portable's bytes, which may differ from a plain explore in the last digits"}: ${why}.`;
      return item;
    }));
  }

  showLegend() {
    const { page } = this;
    const items = page.state.runs.map((run) => {
      const item = document.createElement("li");
      item.style.setProperty("--swatch", run.colour);
      item.classList.toggle("dashed", (run.dash ?? []).length > 0);
      const n = run.count() - 1;
      const outcome = run.error ? `refused: ${run.error}`
        : run.outcome ? `${run.outcome.reason}, f = ${readable(run.outcome.text[2], page.state.digits)}` : "stopped";
      const shown = page.state.runs.length > 1 && run === page.shownRun() ? " · shown in the replay, the lines and the script" : "";
      // A run stopped before the worker sent its start has no iteration at all.
      const done = n < 0 ? "stopped before it started" : `${plural(n, "iteration", "iterations")}, ${outcome}`;
      // A compared run of another method says what it ran with.
      const main = page.state.current?.values;
      const said = main && run !== page.state.runs[0] && run.method !== main.method && run.values
        ? comparedParameters(page.catalogue, run.method, run.values, run.overrides ?? {}, (v) => readable(v, page.state.digits)) : "";
      const own = said === "" ? "" : ` (${said})`;
      item.textContent = `${run.label}: ${run.error && n < 0 ? outcome : done}${own}${this.bandWords(run)}${shown}`;
      return item;
    });
    page.$("legend").replaceChildren(...items);
  }

  // What a run over several seeds adds to its legend line: its band, and
  // the spread of where its seeds ended.
  bandWords(run) {
    if (!run.band) {
      return "";
    }
    const all = [run, ...run.band];
    // Each seed's final value as the module wrote it, ordered by its number.
    const finite = all.filter((r) => r.outcome && Number.isFinite(Number(r.outcome.text[2]))).map((r) => r.outcome.text[2])
      .sort((a, b) => Number(a) - Number(b));
    const digits = this.page.state.digits;
    const ended = all.filter((r) => r.outcome).length;
    const refused = all.filter((r) => r.error);
    const others = all.length - finite.length - refused.length;
    const spread = (ended === 0 ? "" : finite.length === 0 ? "; no seed's final f is finite"
      : `; final f from ${readable(finite[0], digits)} to ${readable(finite.at(-1), digits)}`
        + (others > 0 ? ` (${plural(others, "seed", "seeds")} not finite or not ended)` : ""))
      + (refused.length === 0 ? "" : `; seed ${refused.map((r) => r.values.seed).join(", ")} refused: ${refused[0].error}`);
    return ` · a band over ${all.length} seeds, ${run.values.seed} to ${run.band.at(-1).seed}: the lowest to the highest f `
      + `at each iteration, each seed's path thin${spread}`;
  }

  // The value plot of every run on a canvas (the page's, or a figure's).
  drawValue(canvas) {
    const { runs } = this.page.state;
    return drawValuePlot(canvas, runs, this.page.landscape().minimum, fledRuns(runs, this.page.landscape()));
  }

  // The step plot of the shown run on a canvas.
  drawSteps(canvas) {
    const run = this.page.shownRun();
    return drawStepPlot(canvas, run, run.settings?.alpha ?? this.page.state.current.values.number.alpha);
  }

  // The two plots, each in a task of its own.
  async drawPlots() {
    const { page } = this;
    const run = page.shownRun();
    if (!run || run.count() === 0) {
      return;
    }
    const { frame, notFinite, above } = this.drawValue(page.$("convergence"));
    this.plots.value = { frame };
    page.$("convergence-empty").hidden = true;
    const runs = page.state.runs;
    const said = runs.map((r, i) => {
      const who = runs.length > 1 ? `${r.label}: ` : "";
      const top = above[i] >= 0 ? `${who}above the plot's top from iteration ${above[i]} on (the axis is fitted to the runs that stayed near the box)` : "";
      const nan = notFinite[i] >= 0 ? `${top ? "; n" : `${who}${who ? "n" : "N"}`}ot finite from iteration ${notFinite[i]} on: not drawn` : "";
      return top || nan ? `${top}${nan}.` : "";
    }).filter(Boolean);
    // Where f's minimum is not known, the axis is f less the lowest value
    // reached: a run still falling at its end touches 0 there, which is not
    // convergence.
    if (page.landscape().minimum === null) {
      said.unshift("f's least value is not known: the plot is f − m, m the lowest f the runs reached.");
      for (const r of runs) {
        const n = r.count() - 1;
        const lowestAt = n > 0 && r.outcome?.reason !== "converged" && Number.isFinite(r.f(n)) && r.f(n) < r.f(n - 1);
        if (lowestAt && r.summary.f[0].subarray(0, r.blocks).every((v) => !(v < r.f(n)))) {
          said.push(`${runs.length > 1 ? `${r.label}: its` : "The"} value is still falling at its last iteration, its lowest: `
                    + "the plot reaches 0 there because m is that value, not because the run converged.");
        }
      }
    }
    page.$("value-note").textContent = said.join(" ");
    await nextTask();
    if (run !== page.shownRun()) {
      return;
    }
    this.plots.steps = { frame: this.drawSteps(page.$("steps")) };
    page.$("steps-empty").hidden = true;
    const { step0, step1, alpha } = run.zeros;
    const zeros = [[step0, "x's step"], [step1, "y's step"], [alpha, "α"]].filter(([n]) => n > 0)
      .map(([n, what]) => `${what} is 0 at ${plural(n, "iteration", "iterations")}`);
    page.$("steps-note").textContent = zeros.length ? `${zeros.join(", ")}: not drawn, a log axis has no 0.` : "";
    this.drawCursors();
  }

  // The replay's cursor on each plot, drawn on the canvas laid over it.
  drawCursors() {
    for (const [id, plot] of [["convergence", this.plots.value], ["steps", this.plots.steps]]) {
      const overlay = this.page.$(`${id}-cursor`);
      const context = scaled(overlay);
      context.clearRect(0, 0, ...sizeOf(overlay));
      plot?.frame.cursor(this.page.state.replay.at, context);
    }
  }
}
