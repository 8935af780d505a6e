// The replay of the shown run (the chosen method's, or a compared one's):
// the slider, Play and the steps,
// the point and its step on the map, the cursors on the plots, the lines'
// highlight and the state table (explore --trace's row of the iteration,
// recomputed from the start by the helper worker), and the update written
// out with the iteration's numbers (formulas.js).
import { showUpdate } from "./formulas.js";
import { logIterations } from "./logic.js";
import { readable } from "./numbers.js";

// Play's next iteration after position, of last, at a speed (1 the normal,
// the end reached in 600 frames): on a logarithmic clock (logarithmic) the
// iteration times the same factor each frame, one more at least, else the
// same stride each frame.
export function playStep(position, last, logarithmic, speed) {
  return logarithmic ? Math.max(position + speed, (position + 1) * (last + 1) ** (speed / 600) - 1)
    : position + Math.max(1, Math.ceil(last / 600)) * speed;
}

export class Replay {
  constructor(page) {
    Object.assign(this, { page, playing: 0, wanted: null, busy: false, clock: 0 });
    const $ = page.$;
    $("slider").addEventListener("input", () => this.set(Number($("slider").value)));
    $("back").addEventListener("click", () => this.set(page.state.replay.at - 1));
    $("forward").addEventListener("click", () => this.set(page.state.replay.at + 1));
    $("play").addEventListener("click", () => this.toggle());
    $("formulas-coordinate").addEventListener("change", () => this.shown && this.showState(...this.shown));
  }

  setSlider(max) {
    const slider = this.page.$("slider");
    slider.max = String(max);
    slider.value = String(Math.min(this.page.state.replay.at, max));
  }

  // The iterations of the longest run (every run's marker moves with the
  // replay, and stays at its end once its run has ended).
  longest() {
    return Math.max(0, ...this.page.state.runs.map((run) => run.count() - 1));
  }

  // Shows iteration k: the shown run's (at most its last), and every other
  // run's (at most the longest run's last).
  set(k) {
    const { page } = this;
    const run = page.shownRun();
    if (!run || run.count() === 0) {
      return;
    }
    const at = Math.max(0, Math.min(run.count() - 1, Math.round(k)));
    page.state.replay.at = at;
    this.clock = Math.max(at, Math.min(this.longest(), Math.round(k)));
    page.$("slider").value = String(at);
    page.$("position").textContent = `iteration ${at} of ${run.count() - 1}`
      + (this.clock > at ? `; the other runs at iteration ${this.clock}` : "");
    if (page.map.upTo !== null) {
      page.map.drawUpTo(this.clock); // Play's paths follow the replay until Play has reached the end
    }
    page.mapControl.drawOverlay();
    page.views.drawCursors();
    page.linesView.highlight(at);
    this.requestState(at);
    page.scheduleUrl();
  }

  // The state at k; only the latest wish is asked for once the helper is
  // free.
  async requestState(k) {
    const { page } = this;
    this.wanted = k;
    if (this.busy || page.state.current === null) {
      return;
    }
    this.busy = true;
    try {
      while (this.wanted !== null) {
        const at = this.wanted;
        this.wanted = null;
        // This iteration's row, and the one before for the update written out.
        const answer = await page.jobs.ask({ kind: "state", options: page.shownRun().options, first: Math.max(0, at - 1), last: at });
        if (answer.kind === "state" && at === page.state.replay.at) {
          this.showState(at, answer);
        }
      }
    } catch {
      // The helper failed; the page says so (Jobs' onFailure).
    } finally {
      this.busy = false;
    }
  }

  showState(k, { columns, rows, held }) {
    const { page } = this;
    this.shown = [k, { columns, rows, held }];
    const current = rows.at(-1);
    showUpdate(page, k, { columns, current, previous: rows.length > 1 ? rows[0] : null, held });
    const caption = document.createElement("caption");
    const [x, y] = page.shownRun().point(k).map((v) => readable(String(v), page.state.digits));
    caption.textContent = k === 0 ? `iteration 0: the start (${x}, ${y}); no step yet`
                                  : `iteration ${k}: the point (${x}, ${y}) after the step; the state that took it there`;
    const head = document.createElement("tr");
    head.innerHTML = "<th scope=\"col\">quantity</th><th scope=\"col\">coordinate 0</th><th scope=\"col\">coordinate 1</th>";
    // A column that only a flag that is off computes (vₘₐₓ without AMSGrad)
    // is left out: it would read 0, which the run never computed.
    const method = page.catalogue.methods[page.shownRun().method];
    const on = (name) => Number(name in held && !columns.includes(name) ? held[name] : current[2 * columns.indexOf(name)]) !== 0;
    const flagOff = (when) => when.split(" ").some((c) => {
      const name = c.startsWith("no-") ? c.slice(3) : c;
      return method.flags.includes(name) && on(name) === c.startsWith("no-");
    });
    const unused = (name) => {
      const lines = method.update.filter((line) => line.quantity === name);
      return lines.length > 0 && lines.every((line) => flagOff(line.when));
    };
    const body = columns.map((name, c) => [name, c]).filter(([name]) => !unused(name)).map(([name, c]) => {
      const row = document.createElement("tr");
      row.dataset.column = name;
      const label = document.createElement("th");
      label.scope = "row";
      // A column named for a parameter (α under a schedule) by its symbol.
      label.textContent = page.catalogue.symbols[name] ?? page.catalogue.parameters[name]?.symbol ?? name;
      row.append(label, ...[0, 1].map((i) => {
        const cell = document.createElement("td");
        cell.textContent = k === 0 ? "—" : readable(current[2 * c + i], page.state.digits);
        return cell;
      }));
      return row;
    });
    page.$("state").replaceChildren(caption, head, ...body);
  }

  // Nothing replayed: no position, no state, no update written out (the
  // outcome it showed was cleared).
  clear() {
    this.stop();
    this.shown = null;
    this.wanted = null;
    this.page.state.replay.at = 0;
    this.clock = 0;
    this.page.map.upTo = null;
    this.page.$("position").textContent = "iteration 0 of 0";
    this.page.$("formulas").replaceChildren();
  }

  stop() {
    clearInterval(this.playing);
    this.playing = 0;
    this.page.$("play").textContent = "Play";
  }

  // Play moves every run's marker at once, the longest run's end reached in
  // about 24 s at the normal speed (600 frames of 40 ms), a quarter as fast
  // or four times as fast at the others; an iteration a frame at most, for
  // a short run, at normal speed. Runs of very different lengths (see
  // logIterations) are played on the value plot's logarithmic clock: each
  // frame multiplies the iteration by the same factor (and adds one at
  // least), so that Adam's 1,239 iterations take more than half the time
  // beside one of 100,000, not a third of a second. Play starts from the
  // beginning when the shown run is at its end. Each path is drawn as Play
  // reaches it (a run that has ended stays whole), until Play has reached the
  // longest run's end; a move of the slider meanwhile draws them up to there.
  toggle() {
    if (this.playing) {
      this.stop();
      return;
    }
    const run = this.page.shownRun();
    const last = this.longest();
    if (!run || last < 1) {
      return;
    }
    if ((this.clock ?? 0) >= last || this.page.state.replay.at >= run.count() - 1) {
      this.set(0);
    }
    const logarithmic = logIterations(this.page.state.runs.map((r) => r.count() - 1));
    let position = this.clock ?? 0;
    this.page.map.drawUpTo(this.clock);
    this.page.$("play").textContent = "Pause";
    this.playing = setInterval(() => {
      const speed = Number(this.page.$("speed").value || 1);
      // From where the slider was put, if it was moved meanwhile.
      position = Math.abs(position - this.clock) < 1 ? position : this.clock;
      position = playStep(position, last, logarithmic, speed);
      this.set(Math.min(last, position));
      if (this.clock >= last) {
        this.stop();
        this.page.map.drawUpTo(null);
      }
    }, 40);
  }
}
