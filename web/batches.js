// Many runs at once: the multi-start (its basin map, summary and legend) and
// the α sweep (its plot and table). Each is one job of the runner; a reply
// updates what is shown, and Stop keeps the runs done.
import { alphaGrid, groupEnds, multistartStarts, optionsFor } from "./logic.js";
import { grouped } from "./numbers.js";
import { drawSweep } from "./plots.js";
import { plural } from "./views.js";

// The colours of the minima a multi-start found: cyan for the global one,
// these for the most visited others, one more for all the rest ("other
// minima", a line of the legend together), grey for a run that did not
// converge.
const GLOBAL = "#00c8ff";
const NOT_CONVERGED = "#8a8a8a";
const PALETTE = ["#ff7f0e", "#d62728", "#9467bd", "#8c564b", "#e377c2", "#bcbd22", "#2ca02c", "#1f77b4", "#ffbb78", "#98df8a"];
const OTHERS = "#f7b6d2";

export class Batches {
  constructor(page) {
    this.page = page;
  }

  // The replies of a batch job: each run's outcome, progress within a long
  // one, then "done".
  onMessage(message) {
    const { page } = this;
    const job = page.jobs.job;
    if (message.kind === "outcome") {
      job.outcomes[message.index] = { ...message.outcome, settings: message.settings };
    } else if (message.kind === "error") {
      job.outcomes[message.index] = { error: message.error };
    }
    const done = job.outcomes.filter(Boolean).length;
    page.$("progress").textContent = `${done} of ${job.total} runs done` + (message.kind === "progress" ? `; run ${message.index + 1} at iteration ${grouped(message.iteration)}` : "");
    if (message.kind === "done") {
      job.ended = true;
      job.finish(job.outcomes);
      this.end();
    } else if (performance.now() - (job.shown ?? 0) > 250) {
      job.shown = performance.now();
      job.show?.(job.outcomes);
    }
  }

  async end() {
    const { page } = this;
    const started = page.jobs.job.started;
    page.jobs.cancel();
    page.views.setBusy(false);
    await page.map.refresh();
    page.views.showTiming(started);
  }

  // Stop: the runs done are kept.
  stop() {
    const job = this.page.jobs.job;
    job.finish(job.outcomes, true);
    this.end();
  }

  start(kind, runs, values, total) {
    const { page } = this;
    page.views.setBusy(true);
    const job = page.jobs.start(kind, { kind: "batch", runs }, (message) => this.onMessage(message));
    Object.assign(job, { values, total });
    return job;
  }

  // The multi-start: count starts drawn as multistart draws them, each run
  // silently; the map colours each start by the minimum its run ends at.
  multistart(values, count) {
    const { page } = this;
    const { landscape } = values;
    const starts = multistartStarts(landscape, count);
    page.map.points = starts.map(([x, y]) => ({ x, y, colour: "#bbbbbb" }));
    page.map.refresh(true);
    const job = this.start("multistart", starts.map((s) => optionsFor(page.catalogue, values.method, values, s)), values, count);
    job.finish = (outcomes, stopped = false) => {
      const done = outcomes.filter((o) => o && !o.error);
      const converged = done.filter((o) => o.reason === "converged");
      const { groups, member } = groupEnds(landscape, outcomes);
      const global = converged.filter((o) => o.best[2] < landscape.reachedBelow).length;
      const visited = groups.filter((g) => !g.global).sort((a, b) => b.count - a.count);
      visited.forEach((g, k) => {
        g.colour = k < PALETTE.length ? PALETTE[k] : OTHERS;
      });
      groups.filter((g) => g.global).forEach((g) => {
        g.colour = GLOBAL;
      });
      page.map.points = starts.map(([x, y], i) => ({ x, y, colour: member[i] < 0 ? NOT_CONVERGED : groups[member[i]].colour }));
      const notConverged = done.length - converged.length;
      // A typed function's global minimum is not known: the minima found are all there is to say.
      const where = landscape.minimum === null ? `at ${plural(groups.length, "distinct minimum", "distinct minima")} (ends within a hundredth of the box grouped)`
        : `${global} of them at the global minimum ${landscape.minimum}`;
      page.$("summary").textContent = `${plural(done.length, "start", "starts")}${stopped ? ` (stopped by you after ${done.length} of ${count})` : ""}: `
        + `${plural(converged.length, "run", "runs")} converged, ${where}; `
        + `${plural(notConverged, "run", "runs")} did not converge (grey)`;
      page.$("reason").textContent = stopped ? "multi-start stopped by you: the runs done are kept" : "multi-start done";
      const item = (colour, words) => {
        const li = document.createElement("li");
        li.style.setProperty("--swatch", colour);
        li.textContent = words;
        return li;
      };
      const others = groups.filter((g) => g.colour === OTHERS);
      const items = groups.filter((g) => g.colour !== OTHERS).map((g) => item(g.colour,
        `${plural(g.count, "start", "starts")} end at (${g.x.toPrecision(6)}, ${g.y.toPrecision(6)}), f = ${g.f.toPrecision(8)}`));
      if (others.length > 0) {
        const starts = others.reduce((n, g) => n + g.count, 0);
        items.push(item(OTHERS, `other minima (${others.length}), visited less: ${plural(starts, "start", "starts")}`));
      }
      page.$("legend").replaceChildren(...items);
      page.map.marks = landscape.minima;
      page.map.refresh(true);
      page.scheduleUrl();
    };
  }

  // The α sweep: the method from the start with each α of the grid.
  sweep(values, from, to) {
    const { page } = this;
    const alphas = alphaGrid(from, to);
    const text = (a) => ({ ...values, text: { ...values.text, alpha: String(a) } });
    const job = this.start("sweep", alphas.map((a) => optionsFor(page.catalogue, values.method, text(a))), values, alphas.length);
    const { minimum } = values.landscape;
    const results = (outcomes) => outcomes.map((o, i) => o && !o.error && { ...o, alpha: alphas[i] }).filter(Boolean);
    job.show = (outcomes) => this.showSweep(results(outcomes), minimum);
    job.finish = (outcomes, stopped = false) => {
      const list = results(outcomes);
      this.showSweep(list, minimum);
      const converged = list.filter((r) => r.reason === "converged");
      page.$("sweep-summary").textContent = `${plural(list.length, "value", "values")} of α${stopped ? " (stopped by you)" : ""}: `
        + `${plural(converged.length, "run", "runs")} converged, ${list.length - converged.length} did not`;
      page.$("reason").textContent = stopped ? "α sweep stopped by you: the runs done are kept" : "α sweep done";
    };
  }

  showSweep(list, minimum) {
    const { page } = this;
    if (list.length === 0) {
      return;
    }
    // The sweep takes the value plot's place (a sweep has no single run to plot).
    page.$("sweep-plot").hidden = false;
    page.$("sweep-details").hidden = false;
    page.$("convergence").parentElement.hidden = true;
    page.$("value-heading").textContent = "Final value and iterations against α";
    drawSweep(page.$("sweep-plot"), list, minimum);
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
    page.$("sweep-table").replaceChildren(head, ...rows);
  }
}
