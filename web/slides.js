// Figures for slides: the map and each plot saved as a PNG or an SVG (at 2
// or 3 times the size with a slide's legend), a figure alone on the whole
// screen, and Play recorded as an animated GIF (gif.js).
import { themeColour } from "./draw.js";
import { pngFigure, save, scaledPng, SvgCanvas, svgFigure } from "./figure.js";
import { GifWriter, paletteOf } from "./gif.js";
import { sizeOf } from "./hidpi.js";
import { logIterations, runLabel } from "./logic.js";
import { readable } from "./numbers.js";
import { playStep } from "./replay.js";
import { nextTask } from "./tasks.js";
import { plural } from "./views.js";

// Play recorded: this many frames on Play's clock, each shown for FRAME_DELAY
// hundredths of a second, then the whole paths for END_DELAY.
const GIF_FRAMES = 120;
const FRAME_DELAY = 8;
const END_DELAY = 300;

// Each figure's canvases: the drawing and what is laid over it.
const CANVASES = { map: ["map-paths", "map"], value: ["convergence", "convergence-cursor"], steps: ["steps", "steps-cursor"] };

export class Slides {
  constructor(page) {
    Object.assign(this, { page, recording: false });
    const { $ } = page;
    for (const button of document.querySelectorAll("[data-figure]")) {
      button.addEventListener("click", () => this.saveFigure(button.dataset.figure, button.dataset.format,
                                                              button.parentElement.querySelector(".note")));
    }
    for (const button of document.querySelectorAll("[data-alone]")) {
      button.addEventListener("click", () => this.showAlone(button.dataset.alone, button.parentElement.querySelector(".note")));
    }
    $("alone").addEventListener("click", () => this.leaveAlone());
    // Escape leaves the figure alone before anything else it would do.
    window.addEventListener("keydown", (event) => {
      if (event.key === "Escape" && !$("alone").hidden) {
        event.stopImmediatePropagation();
        this.leaveAlone();
      }
    }, true);
    window.addEventListener("resize", () => this.alone && this.drawAlone());
    // Leaving full screen (the browser's own Escape) leaves the figure too.
    document.addEventListener("fullscreenchange", () => !document.fullscreenElement && this.alone && this.leaveAlone());
    $("play-gif").addEventListener("click", () => this.recordPlay());
  }

  // A slide's legend: each run's name with what differs from the others
  // and its outcome, every number in at most 4 significant digits.
  slideLegend() {
    const { page } = this;
    const four = (v) => readable(String(v), 4);
    return page.state.runs.map((run) => {
      const parts = Object.fromEntries(Object.entries(run.labelParts ?? {}).map(([k, v]) => [k, four(v)]));
      const n = run.count() - 1;
      const outcome = run.outcome ? `${plural(n, "iteration", "iterations")}, ${run.outcome.reason}, f = ${four(run.outcome.text[2])}`
        : n < 0 ? "stopped before it started" : `stopped at iteration ${n}`;
      return { colour: run.colour, dash: run.dash, text: `${runLabel(page.catalogue, run.method, parts)}: ${outcome}` };
    });
  }

  // The map or a plot (kind: "map", "value" or "steps") saved as a PNG or
  // an SVG (format; note: where to say why not), with the runs' legend below (the shown run's alone for
  // the step plot) and, for the map, what its colours mean. "png2" and
  // "png3" are a slide's figure: the SVG at 2 or 3 times the size, with
  // the slide's legend (see slideLegend).
  async saveFigure(kind, format, note) {
    const { page } = this;
    const run = page.shownRun();
    if (kind !== "map" && (!run || run.count() === 0)) {
      note.textContent = "Nothing to save yet: run first.";
      return;
    }
    note.textContent = "";
    const words = [...page.$("legend").children].map((item) => item.textContent);
    const scale = { png2: 2, png3: 3 }[format] ?? 1;
    const lines = scale > 1 ? this.slideLegend() : page.state.runs.map((r, i) => ({ colour: r.colour, dash: r.dash, text: words[i] ?? r.label }));
    const legend = lines.filter((_, i) => kind !== "steps" || page.state.runs[i] === run);
    if (kind === "map" && page.$("scale-note").textContent && scale === 1) {
      legend.push({ colour: null, text: page.$("scale-note").textContent });
    }
    const background = { bg: themeColour("--bg"), fg: themeColour("--fg") };
    const ids = CANVASES[kind];
    const name = scale > 1 ? `adamopt-${kind}@${scale}x.png` : `adamopt-${kind}.${format}`;
    if (format === "png") {
      save(name, await pngFigure(ids.map((id) => page.$(id)), legend, background));
      return;
    }
    const svg = await this.figureSvg(kind, legend, background);
    if (scale > 1) {
      const png = await scaledPng(svg, scale);
      save(name, png);
      note.textContent = `Saved ${name}, ${scale} times the figure's size, its legend: ${legend.map((l) => l.text).join(" · ")}`;
      return;
    }
    save(name, new Blob([svg], { type: "image/svg+xml" }));
  }

  // A figure drawn again as an SVG (see figure.js), the legend below.
  async figureSvg(kind, legend, background) {
    const { page } = this;
    const [width, height] = sizeOf(page.$(CANVASES[kind][0]));
    const [base, over] = ["a", "b"].map((prefix) => new SvgCanvas(width, height, prefix));
    if (kind === "map") {
      await page.map.drawInto(base, over);
    } else {
      const drawn = kind === "value" ? page.views.drawValue(base).frame : page.views.drawSteps(base);
      drawn.cursor(page.state.replay.at, over.getContext("2d"));
    }
    return svgFigure([base, over], legend, background);
  }

  // One figure alone on the screen, for a class: the map or a plot as it is
  // now, with the slide's legend, drawn (from its SVG, so never stretched)
  // as large as the screen holds at the screen's pixel ratio, full screen
  // where the browser allows; Escape or a click leaves.
  async showAlone(kind, note) {
    const { page } = this;
    const run = page.shownRun();
    if (kind !== "map" && (!run || run.count() === 0)) {
      note.textContent = "Nothing to show yet: run first.";
      return;
    }
    note.textContent = "";
    const legend = this.slideLegend().filter((_, i) => kind !== "steps" || page.state.runs[i] === run);
    const svg = await this.figureSvg(kind, legend, { bg: themeColour("--bg"), fg: themeColour("--fg") });
    const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
    const image = new Image();
    image.src = url;
    await image.decode();
    URL.revokeObjectURL(url);
    const alone = { kind, image };
    this.alone = alone;
    page.$("alone").hidden = false;
    page.$("alone").dataset.figure = kind;
    this.drawAlone();
    page.$("alone").focus();
    try {
      await page.$("alone").requestFullscreen?.();
    } catch {
      // Not allowed here: the figure fills the window instead.
    }
    if (this.alone !== alone && document.fullscreenElement) {
      document.exitFullscreen().catch(() => {}); // left meanwhile
    }
  }

  drawAlone() {
    const { image } = this.alone;
    const canvas = this.page.$("alone-canvas");
    const room = [innerWidth - 16, innerHeight - this.page.$("alone-note").offsetHeight - 24];
    const scale = Math.max(0.1, Math.min(room[0] / image.naturalWidth, room[1] / image.naturalHeight));
    const [width, height] = [Math.floor(image.naturalWidth * scale), Math.floor(image.naturalHeight * scale)];
    const ratio = Math.min(3, Math.max(1, devicePixelRatio || 1));
    Object.assign(canvas.style, { width: `${width}px`, height: `${height}px` });
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    canvas.getContext("2d").drawImage(image, 0, 0, canvas.width, canvas.height);
  }

  leaveAlone() {
    this.page.$("alone").hidden = true;
    this.alone = null;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    }
  }

  // Play recorded as an animated GIF of the map: GIF_FRAMES frames on Play's
  // clock (each path drawn as Play reaches it, every run's marker), then the
  // whole paths, the palette taken from the whole picture with every run's
  // colour in it; each frame encoded in a task of its own, the page's
  // progress said; saved as adamopt-play.gif. Pressed again, it stops.
  async recordPlay() {
    const { page } = this;
    const { $ } = page;
    const note = $("play-gif-note");
    if (this.recording) {
      this.recording = false;
      return;
    }
    const run = page.shownRun();
    const last = page.replay.longest();
    if (!run || last < 1) {
      note.textContent = "Nothing to play yet: run first.";
      return;
    }
    page.replay.stop();
    this.recording = true;
    $("play-gif").textContent = "Stop recording";
    const { canvas, overlayCanvas } = page.map;
    const [width, height] = sizeOf(canvas);
    const frame = document.createElement("canvas");
    Object.assign(frame, { width, height });
    const c = frame.getContext("2d", { willReadFrequently: true });
    const grab = () => {
      c.drawImage(canvas, 0, 0, width, height);
      c.drawImage(overlayCanvas, 0, 0, width, height);
      return c.getImageData(0, 0, width, height).data;
    };
    try {
      await page.map.drawUpTo(null);
      const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
      const colours = [...page.state.runs.map((r) => r.colour), "#ffffff", "#000000", "#00c8ff",
                       themeColour("--bg"), themeColour("--fg")].filter((h) => /^#[0-9a-f]{6}$/i.test(h)).map(rgb);
      const writer = new GifWriter(width, height, paletteOf(grab(), colours));
      const logarithmic = logIterations(page.state.runs.map((r) => r.count() - 1));
      let position = 0;
      const { runs } = page.state;
      const replaced = () => page.state.runs !== runs; // a new request meanwhile: nothing to save
      for (let k = 0; k <= GIF_FRAMES && this.recording && !replaced(); k++) {
        page.replay.set(Math.min(last, position));
        await page.map.drawUpTo(page.replay.clock);
        writer.frame(grab(), FRAME_DELAY);
        note.textContent = `recording Play: frame ${k + 1} of ${GIF_FRAMES + 2}`;
        if (page.replay.clock >= last) {
          break;
        }
        position = playStep(position, last, logarithmic, 600 / GIF_FRAMES);
        await nextTask();
      }
      if (replaced()) {
        note.textContent = "Not saved: the runs were replaced while Play was recorded.";
        return;
      }
      page.replay.set(last);
      await page.map.drawUpTo(null);
      writer.frame(grab(), END_DELAY);
      const name = "adamopt-play.gif";
      const bytes = writer.bytes();
      save(name, new Blob([bytes], { type: "image/gif" }));
      note.textContent = `Saved ${name}: ${plural(writer.frames, "frame", "frames")} of ${width}×${height} pixels, `
        + `${Math.round(bytes.length / 1024)} kB${this.recording ? "" : " (stopped by you: Play up to there, then the whole paths)"}.`;
    } finally {
      this.recording = false;
      $("play-gif").textContent = "Record Play as a GIF";
    }
  }
}
