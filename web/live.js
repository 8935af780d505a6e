// The live slider: one of the chosen method's numeric parameters (from the
// catalogue) on a slider that reruns the run and redraws it as it moves, as
// in distill's "Why momentum really works". A parameter whose default lies
// in [0.5, 1) (a decay: β₁, β₂, μ, ρ) slides linearly from 0 to 0.999; any
// other logarithmically over four decades about its default (α: 1e-6 to 1).
// Each move replaces the history entry of the run; the fields hold the value.
import { numberText } from "./scales.js";

const STEPS = 1000; // the slider's positions

// The slider's scale for a default: its value at position k and back.
export function liveScale(fallback) {
  const d = Number(fallback);
  if (d >= 0.5 && d < 1) {
    return { at: (k) => Number(((0.999 * k) / STEPS).toPrecision(3)), position: (v) => Math.round((v / 0.999) * STEPS) };
  }
  const [low, high] = d > 0 ? [Math.log10(d) - 2, Math.max(0, Math.log10(d) + 2)] : [-6, 0];
  return { at: (k) => Number((10 ** (low + ((high - low) * k) / STEPS)).toPrecision(3)),
           position: (v) => Math.round(((Math.log10(v) - low) / (high - low)) * STEPS) };
}

export class LiveSlider {
  constructor(page) {
    this.page = page;
    const { $ } = page;
    $("live").max = String(STEPS);
    $("live-parameter").addEventListener("change", () => this.place());
    // Once the method's defaults are in the fields.
    $("method").addEventListener("change", () => queueMicrotask(() => this.fill()));
    $("live").addEventListener("input", () => {
      const name = $("live-parameter").value;
      const value = this.scale().at(Number($("live").value));
      $(name).value = String(value);
      $("live-value").textContent = `${page.catalogue.parameters[name].symbol || name} = ${numberText(value, 3)}`;
      page.presenting.showLesson(null);
      page.requests.run(false);
    });
    this.fill();
  }

  scale() {
    const { page } = this;
    const name = page.$("live-parameter").value;
    return liveScale(page.catalogue.methods[page.$("method").value].defaults[name]);
  }

  // The menu of the method's numeric parameters, α first.
  fill() {
    const { page } = this;
    const method = page.catalogue.methods[page.$("method").value];
    const names = method.parameters.filter((p) => !page.catalogue.parameters[p].flag);
    const before = page.$("live-parameter").value;
    page.$("live-parameter").replaceChildren(...names.map((n) => new Option(`${page.catalogue.parameters[n].symbol || n}`, n)));
    page.$("live-parameter").value = names.includes(before) ? before : names[0];
    this.place();
  }

  // The slider where the field's value is.
  place() {
    const { page } = this;
    const name = page.$("live-parameter").value;
    const value = Number(page.$(name).value);
    page.$("live").value = String(Number.isFinite(value) && value > 0 ? Math.min(STEPS, Math.max(0, this.scale().position(value))) : 0);
    page.$("live-value").textContent = "";
  }
}
