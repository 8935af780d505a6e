// The run's fields: the settings written to them and read back as texts,
// checked at once into the numbers a run takes (read as explore's strtod
// reads them, numbers.js), and a note beside each field. A typed function
// is read by the module (ask: the helper worker), which derives its
// gradient, shown under the field, or says where it cannot be read.
import { landscapeOf, parseBox, parseCompared, splitCompared } from "./logic.js";
import { grouped, parseNumber, parsePair, plainText } from "./numbers.js";

// The largest limit the page accepts: a million iterations keep 40 MB of
// path and steps a run, and every view of them stays responsive.
export const MOST_ITERATIONS = 1000000;
export const MOST_STARTS = 1000;

export class Fields {
  constructor(catalogue, $, ask) {
    Object.assign(this, { catalogue, $, ask, typed: null });
  }

  // The landscape the fields choose now.
  landscape() {
    const { $ } = this;
    return landscapeOf(this.catalogue, { problem: $("problem").value, function: $("function").value, box: $("box").value });
  }

  // The module's reading of a typed function ({ gradient, python } or
  // { error, position }, see session.js), the latest one kept; shown under
  // the field while it still holds that text.
  async readFunction(formula) {
    if (this.typed?.formula !== formula) {
      this.typed = { formula, answer: this.ask({ kind: "function", formula }) };
    }
    const answer = await this.typed.answer;
    if (this.$("function").value === formula) {
      this.showFunction(answer, false);
    }
    return answer;
  }

  // The derived gradient, or the error with its column; with mark, the
  // character where reading stopped is selected in the field.
  showFunction(answer, mark) {
    const { $ } = this;
    $("function-error").hidden = !answer.error;
    $("function-error").textContent = answer.error ?? "";
    this.note("function", answer.error ? "cannot be read, and nothing runs:" : "", answer.error ? "error" : "");
    $("gradient").textContent = answer.error ? "" : answer.gradient
      .map((g, i) => `∂f/∂${"xy"[i]} = ${g ?? "(a formula longer than a million characters)"}`).join("\n");
    if (answer.error && mark) {
      const input = $("function");
      // The module counts UTF-8 bytes; the field counts UTF-16 units.
      const at = new TextDecoder().decode(new TextEncoder().encode(input.value).slice(0, answer.position)).length;
      input.focus();
      input.setSelectionRange(at, Math.min(at + 1, input.value.length));
    }
  }

  // The compared runs' texts: the methods ticked, then those typed with
  // parameters of their own.
  compared() {
    return [...[...document.querySelectorAll('input[name="compare"]:checked')].map((box) => box.value),
            ...splitCompared(this.$("compare-with").value)];
  }

  write(settings) {
    const { $ } = this;
    $("method").value = settings.method;
    this.chosen = settings.method;
    $("problem").value = settings.problem;
    $("function").value = settings.function;
    $("box").value = settings.box;
    $("start").value = settings.start;
    for (const [n, text] of Object.entries(settings.text)) {
      $(n).value = text;
    }
    for (const [f, on] of Object.entries(settings.flags)) {
      $(f).checked = on;
    }
    $("limit").value = settings.limit;
    $("seed").value = settings.seed;
    $("schedule").value = settings.schedule;
    $("starts").value = settings.starts;
    [$("sweep-from").value, $("sweep-to").value] = settings.sweep;
    document.querySelectorAll('input[name="compare"]').forEach((box) => {
      box.checked = settings.compare.includes(box.value);
    });
    $("compare-with").value = settings.compare.filter((text) => text.includes("(")).join(", ");
    this.showUsed();
  }

  read() {
    const { $, catalogue } = this;
    const method = $("method").value;
    return {
      method, problem: $("problem").value, function: $("function").value, box: plainText($("box").value),
      start: plainText($("start").value),
      compare: this.compared().filter((m) => m !== method),
      text: Object.fromEntries(catalogue.numbers.map((n) => [n, plainText($(n).value)])),
      flags: Object.fromEntries(catalogue.flags.map((f) => [f, $(f).checked])),
      limit: plainText($("limit").value), seed: $("seed").value.trim(),
      schedule: plainText($("schedule").value), starts: $("starts").value.trim(),
      sweep: [plainText($("sweep-from").value), plainText($("sweep-to").value)],
    };
  }

  note(id, text, kind) {
    const element = this.$(`${id}-note`);
    element.textContent = text;
    element.className = `note ${kind || ""}`;
    this.$(id).setAttribute("aria-invalid", kind === "error" ? "true" : "false");
  }

  // After the method menu changed: each field of the new method that still
  // holds the previous method's default for it (or, where that method has
  // none, the first default of its name) takes the new method's own, so
  // that a method with PyTorch's α = 0.001 starts there and a value typed stays.
  methodChosen() {
    const { $, catalogue } = this;
    const previous = catalogue.methods[this.chosen] ?? catalogue.methods[catalogue.defaults.method];
    this.chosen = $("method").value;
    for (const [n, value] of Object.entries(catalogue.methods[this.chosen].defaults)) {
      if (plainText($(n).value) === (previous.defaults[n] ?? catalogue.defaults[n])) {
        $(n).value = value;
      }
    }
    this.showUsed();
  }

  // The parameters whose fields a run reads: the chosen method's (a compared
  // run of another method takes its own defaults, see comparedValues).
  used(method) {
    return new Set(this.catalogue.methods[method].parameters);
  }

  // Shows the fields of the chosen method.
  showUsed() {
    const used = this.used(this.$("method").value);
    for (const field of document.querySelectorAll(".field[data-for]")) {
      field.hidden = !used.has(field.dataset.for);
    }
    for (const field of document.querySelectorAll(".field[data-problem]")) {
      field.hidden = this.$("problem").value !== field.dataset.problem;
    }
  }

  // The settings checked: the values a run takes, or null after a note
  // beside each bad field.
  check(settings, withStart) {
    let good = true;
    const fail = (id, text) => {
      this.note(id, text, "error");
      good = false;
    };
    const used = this.used(settings.method);
    const numbers = this.catalogue.numbers.filter((p) => used.has(p) || p === "tolerance" || p === "noise");
    for (const id of [...this.catalogue.numbers, "limit", "seed", "schedule", "start", "starts", "box", "compare-with"]) {
      this.note(id, "");
    }
    // Each compared run, with the parameters it has of its own.
    const compared = settings.compare.map((text) => parseCompared(text, this.catalogue));
    const bad = compared.find((c) => c.error);
    if (bad) {
      fail("compare-with", `${bad.error}; write runs as gd(alpha=0.3), momentum(alpha=0.1;momentum=0.5)`);
    }
    const parsed = numbers.map((n) => parseNumber(settings.text[n]));
    const values = { method: settings.method, problem: settings.problem, compare: compared.filter((c) => !c.error),
                     flags: settings.flags, text: {}, number: {}, landscape: landscapeOf(this.catalogue, settings) };
    if (settings.problem === "function") {
      Object.assign(values, { function: settings.function, box: settings.box });
      if (parseBox(settings.box) === null) {
        fail("box", "give XMIN,XMAX,YMIN,YMAX: four finite numbers, each minimum below its maximum");
      }
    }
    numbers.forEach((id, i) => {
      const text = settings.text[id];
      const value = parsed[i];
      if (text === "") {
        fail(id, "empty: give a number");
      } else if (!Number.isFinite(value)) {
        // A decimal comma, as many countries write one, is the likeliest slip.
        fail(id, /^\s*[+-]?\d*,\d+\s*$/.test(text) ? `not a finite number: write decimals with a point, ${text.trim().replace(",", ".")}`
          : "not a finite number");
      } else if (id === "noise" && !(value >= 0)) {
        fail(id, "below 0: give 0 (no noise) or more");
      } else if ((id === "beta1" || id === "beta2") && value >= 1) {
        this.note(id, `${id === "beta1" ? "β₁" : "β₂"} ≥ 1: 1 − βᵗ is not positive, so the bias correction divides by zero or flips the sign`, "warn");
      }
      values.text[id] = text;
      values.number[id] = value;
    });
    // A whole number in any form strtod reads (1e5 too); explore gets its digits.
    const limit = parseNumber(settings.limit);
    if (settings.limit === "") {
      fail("limit", "empty: give a whole number");
    } else if (!Number.isInteger(limit)) {
      fail("limit", "not a whole number: give digits, or a form such as 1e5");
    } else if (limit > MOST_ITERATIONS) {
      fail("limit", `out of range: at most ${grouped(MOST_ITERATIONS)} on this page`);
    }
    values.limit = limit;
    // The noise's seed: explore's whole numbers from 0 to 2^64 - 1, as digits
    // (compared as text: a BigInt's first use holds the thread).
    const digits = settings.seed.replace(/^0+(?=[0-9])/, "");
    const largest = "18446744073709551615";
    if (!/^[0-9]+$/.test(digits) || digits.length > largest.length || (digits.length === largest.length && digits > largest)) {
      fail("seed", "give a whole number from 0 to 18446744073709551615");
    }
    values.seed = settings.seed;
    // The schedule is read by the module, as explore reads it; it says what
    // it refuses.
    if (settings.schedule === "") {
      fail("schedule", "empty: give constant, or a schedule such as cosine:1000");
    }
    values.schedule = settings.schedule;
    if (withStart) {
      // Any two finite numbers, as explore takes them.
      const start = parsePair(settings.start);
      if (settings.start === "") {
        fail("start", "empty: give x, y or click the map");
      } else if (start === null || !start.every(Number.isFinite)) {
        fail("start", "give two finite numbers x, y with a comma or a space between, such as 0.5, -0.25");
      }
      values.start = start;
    }
    return good ? values : null;
  }

  // Says beside each field whose value the setter ignored what the run used.
  // Marks each field whose value the run did not take (not positive: the
  // default instead); returns what it said, as phrases.
  showIgnored(values, held) {
    const { catalogue } = this;
    const numbers = catalogue.methods[values.method].parameters.filter((p) => !catalogue.parameters[p].flag);
    const said = [];
    for (const p of [...numbers, "tolerance"]) {
      if (held[p] !== values.number[p]) {
        this.note(p, `ignored: not positive; the run used ${held[p]}`, "ignored");
        said.push(`The run used ${p === "tolerance" ? "the tolerance" : catalogue.parameters[p]?.symbol ?? p} = ${held[p]}: `
                  + `${values.text[p]} is not positive`);
      }
    }
    if (held.limit !== values.limit) {
      this.note("limit", `ignored: not positive; the run used ${held.limit}`, "ignored");
      said.push(`The run used the iteration limit ${held.limit}: ${values.limit} is not positive`);
    }
    return said;
  }
}
