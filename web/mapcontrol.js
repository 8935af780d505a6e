// The map: the landscape shown, its view (zoom, pan, fit, follow, the whole
// box), the overlay of the replayed step, the keyboard cursor, and the map's
// events. A view a person chose (zoom, pan, a link) is left alone by runs.
import { backgroundFrom } from "./background.js";
import { fledRuns, landscapeOptions, leftViewAt } from "./logic.js";
import { sizeOf } from "./hidpi.js";
import { parsePair } from "./numbers.js";

// What identifies a landscape: its name, or a typed function's texts.
const landscapeKey = (s) => (s.problem === "function" ? `function ${s.box} ${s.function}` : s.problem);

export class MapControl {
  constructor(page) {
    this.page = page;
    this.shown = null; // the settings of the landscape shown
    this.backgroundTimer = 0;
    this.backgroundsAsked = 0;
    this.lastFit = 0;
    this.cursor = null; // the keyboard's cursor, or null
    this.drag = null;
    this.listen();
  }

  get map() {
    return this.page.map;
  }

  // The whole box with a margin of a tenth.
  resetView() {
    const { left: [l0, l1], right: [r0, r1] } = this.page.landscape();
    this.map.setView((l0 + r0) / 2, (l1 + r1) / 2, 0.55 * Math.max(r0 - l0, r1 - l1));
  }

  // Shows the chosen landscape (a typed function: its formula on its box).
  // Another landscape than the one shown clears every outcome of the old
  // one (paths, basin map, legend, summaries) and stops what still runs
  // for it.
  showLandscape() {
    const { page } = this;
    const settings = page.fields.read();
    if (this.shown !== null && landscapeKey(settings) === landscapeKey(this.shown)) {
      return;
    }
    if (this.shown !== null) {
      page.jobs.cancel();
      // The old landscape's settings go too, so that its start is not drawn on the new map.
      page.state.current = null;
      page.views.clearOutcome("not run");
      page.state.task = null;
    }
    page.state.view.chosen = false;
    this.shown = settings;
    this.map.background = null;
    const landscape = page.landscape();
    this.map.marks = landscape.minima;
    page.$("landscape-title").textContent = landscape.title;
    page.$("scale-note").textContent = "";
    this.resetView();
    this.viewChanged();
  }

  // The view moved: redraw at once with the old background stretched, and
  // ask for a new one when the moving stops. The map is aria-busy until the
  // view's own background is drawn (or could not be computed).
  viewChanged() {
    this.map.refresh(true);
    this.drawOverlay();
    this.sayWhereRunsLeft();
    this.map.overlayCanvas.setAttribute("aria-busy", "true");
    clearTimeout(this.backgroundTimer);
    this.backgroundTimer = setTimeout(async () => {
      const { shown } = this;
      const asked = ++this.backgroundsAsked; // only the latest request's background is shown
      const grid = await this.page.jobs.ask({ kind: "grid", options: landscapeOptions(shown), view: this.map.view,
                                              // A pixel of f a pixel of the screen (see hidpi.js).
                                              columns: Math.round(this.map.size * (this.map.canvas.ratio ?? 1)),
                                              rows: Math.round(this.map.size * (this.map.canvas.ratio ?? 1)) }).catch(() => null);
      const current = () => shown === this.shown && asked === this.backgroundsAsked;
      if (current() && grid?.kind === "grid") {
        const background = await backgroundFrom(grid, this.page.landscape());
        if (current()) {
          this.map.background = background;
          this.page.$("scale-note").textContent = background.scale.caption ?? "";
          await this.map.refresh(true);
          this.page.view3d?.refresh();
        }
      }
      if (current()) {
        this.map.overlayCanvas.setAttribute("aria-busy", "false");
      }
    }, 80);
    this.page.scheduleUrl();
  }

  // Under the map, where each finished run that fled (see fledRuns) left
  // the view, and how far it went: its path is cut there, not lost.
  sayWhereRunsLeft() {
    const { runs } = this.page.state;
    const fled = fledRuns(runs, this.page.landscape());
    const said = runs.filter((run, i) => fled[i] && run.finished).map((run) => {
      const at = leftViewAt(run, this.map.view);
      if (at < 0) {
        return null;
      }
      const [x, y] = run.point(at).map((v) => Number(v.toPrecision(4)));
      const [lx, hx, ly, hy] = run.bounds;
      const far = Number(Math.max(-lx, hx, -ly, hy).toPrecision(2));
      const end = run.notFinite >= 0 ? `, and is not finite from iteration ${run.notFinite} on` : "";
      return `${run.label} leaves this view at iteration ${at}, at (${x}, ${y}); it goes on as far as ${far} from the origin${end}.`;
    }).filter(Boolean);
    this.page.$("view-note").textContent = said.length === 0 ? ""
      : `${said.join(" ")} The view is fitted to the runs that stayed near the box; “Whole box” and − zoom out.`;
  }

  choose(change) {
    this.page.state.view.chosen = true;
    change();
    this.viewChanged();
  }

  // Fits the view to the runs' paths (and the multi-start's points), those
  // that fled left out (see fledRuns) while another stayed.
  fitPaths() {
    let bounds = [Infinity, -Infinity, Infinity, -Infinity];
    const take = ([lx, hx, ly, hy]) => {
      bounds = [Math.min(bounds[0], lx), Math.max(bounds[1], hx), Math.min(bounds[2], ly), Math.max(bounds[3], hy)];
    };
    const { runs } = this.page.state;
    const fled = fledRuns(runs, this.page.landscape());
    runs.forEach((run, i) => !fled[i] && take(run.bounds));
    this.map.points.forEach((p) => take([p.x, p.x, p.y, p.y]));
    if (bounds[0] <= bounds[1]) {
      this.map.fit(bounds);
      this.viewChanged();
    }
  }

  // Fits the view when a run's new points leave it, unless the view was
  // chosen by hand: at most once a second while the run goes on (each fit
  // redraws every path), and at its end.
  followPaths(run) {
    const { x0, x1, y0, y1 } = this.map.view;
    const [lx, hx, ly, hy] = run.bounds;
    const outside = lx <= hx && (lx < x0 || hx > x1 || ly < y0 || hy > y1);
    if (!this.page.state.view.chosen && outside && (run.finished || performance.now() - this.lastFit >= 1000)) {
      this.lastFit = performance.now();
      this.fitPaths();
    }
  }

  drawOverlay() {
    const { state } = this.page;
    const run = this.page.shownRun();
    const have = run && run.count() > 0;
    const at = state.replay.at;
    // Before a run, the start that the field holds.
    const typed = parsePair(this.page.$("start").value);
    this.map.overlay({
      start: have ? run.point(0) : state.current?.values.start ?? (typed?.every(Number.isFinite) ? typed : undefined),
      current: have && at > 0 ? run.point(at) : undefined,
      previous: have && at > 0 ? run.point(at - 1) : undefined,
      // The other runs at the replay's iteration (at their end once they have ended).
      others: have && at > 0 ? state.runs.filter((other) => other !== run && other.count() > 0)
        .map((other) => ({ point: other.point(Math.min(this.page.replay.clock, other.count() - 1)), colour: other.colour }))
        : [],
      cursor: this.cursor,
    });
  }

  // Pixel of the map canvas under a pointer event, whatever its CSS size.
  pixel(event) {
    const canvas = this.page.$("map");
    const rect = canvas.getBoundingClientRect();
    const [width, height] = sizeOf(canvas);
    return [(event.clientX - rect.left) * (width / rect.width), (event.clientY - rect.top) * (height / rect.height)];
  }

  listen() {
    const { page } = this;
    const $ = page.$;
    $("zoom-in").addEventListener("click", () => this.choose(() => this.map.zoom(0.5)));
    $("zoom-out").addEventListener("click", () => this.choose(() => this.map.zoom(2)));
    $("fit").addEventListener("click", () => {
      page.state.view.chosen = false;
      this.fitPaths();
    });
    $("reset-view").addEventListener("click", () => {
      page.state.view.chosen = false;
      this.resetView();
      this.viewChanged();
    });
    const canvas = $("map");
    canvas.addEventListener("pointerdown", (event) => {
      this.drag = { at: this.pixel(event), moved: false };
      canvas.setPointerCapture(event.pointerId);
    });
    canvas.addEventListener("pointermove", (event) => {
      if (this.drag === null) {
        return;
      }
      const [px, py] = this.pixel(event);
      const [dx, dy] = [px - this.drag.at[0], py - this.drag.at[1]];
      if (this.drag.moved || Math.hypot(dx, dy) > 4) {
        this.drag.moved = true;
        this.drag.at = [px, py];
        this.choose(() => this.map.pan(dx, dy));
      }
    });
    canvas.addEventListener("pointerup", (event) => {
      const was = this.drag;
      this.drag = null;
      const [px, py] = this.pixel(event);
      if (was && !was.moved && this.map.contains(px, py)) {
        page.startAt(this.map.toPoint(px, py));
      }
    });
    canvas.addEventListener("wheel", (event) => {
      event.preventDefault();
      this.choose(() => this.map.zoom(event.deltaY > 0 ? 1.25 : 0.8, this.map.toPoint(...this.pixel(event))));
    }, { passive: false });
    canvas.addEventListener("keydown", (event) => this.key(event));
  }

  key(event) {
    const { page } = this;
    const [cx, cy, half] = this.map.centre();
    this.cursor ??= page.state.current?.values.start ?? [cx, cy];
    const move = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] }[event.key];
    if (move && event.shiftKey) {
      this.choose(() => this.map.pan(-move[0] * 0.1 * this.map.size, move[1] * 0.1 * this.map.size));
    } else if (move) {
      this.cursor = [this.cursor[0] + move[0] * half * 0.02, this.cursor[1] + move[1] * half * 0.02];
      if (!this.map.inView(...this.cursor)) {
        this.map.setView(this.cursor[0], this.cursor[1], half);
        this.viewChanged();
      }
    } else if (event.key === "+" || event.key === "=") {
      this.choose(() => this.map.zoom(0.5, this.cursor));
    } else if (event.key === "-") {
      this.choose(() => this.map.zoom(2, this.cursor));
    } else if (event.key === "f" || event.key === "F") {
      page.state.view.chosen = false;
      this.fitPaths();
    } else if (event.key === "0") {
      page.state.view.chosen = false;
      this.resetView();
      this.viewChanged();
    } else if (event.key === "Enter" || event.key === " ") {
      page.startAt(this.cursor);
    } else {
      return;
    }
    event.preventDefault();
    page.$("cursor-note").textContent = `cursor at (${this.cursor[0].toPrecision(6)}, ${this.cursor[1].toPrecision(6)})`;
    this.drawOverlay();
  }
}
