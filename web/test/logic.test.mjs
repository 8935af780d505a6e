// The page's pure logic and its address, under Node.js without a browser:
// the starts, explore's options, the α grid, the grouping of a multi-start's
// ends, the state's address read back, each run's label and each method's
// update written out. The catalogue is the module's.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { before, describe, test } from "node:test";
import { readCatalogue } from "../catalogue.js";
import { evaluate, linesAt } from "../formulas.js";
import { grouped, parseNumber, parsePair } from "../numbers.js";
import { alphaGrid, comparedParameters, comparedValues, defaultStart, groupEnds, landscapeOf, multistartStarts, optionsFor, parseBox, parseCompared, runLabel,
         splitCompared, startText, withOverrides } from "../logic.js";
import { Session } from "../session.js";
import { fromQuery, initialState, toQuery } from "../state.js";
import { methodCases } from "./cases.mjs";
import { CATALOGUE, WEB_DIR } from "./setup.mjs";

let catalogue;
let session;
before(async () => {
  session = new Session(await createRequire(import.meta.url)(join(WEB_DIR, "adam.js"))());
  catalogue = readCatalogue(session.catalogue());
});

// The page reads its fields without the module; the module's strtod (musl's,
// as explore's is glibc's) is the judge. Non-finite results all count as
// "not a finite number", so only their finiteness is compared.
test("the page reads numbers as the module's strtod does", () => {
  const texts = ["0.0001", "1e-3", "1E+2", ".5", "5.", "-0", "+7", "1e5", "0.1e-310", "2.4703282292062328e-324",
                 "2.4703282292062327e-324", "1.7976931348623158e308", "1.7976931348623159e308", "0x1.8p-3", "0X1P+1",
                 "0x1F", "0x.8", "-0x1.79a7d47af34fap-2", "0x1p-1074", "0x1p-1075", "0x1.8p-1075", "0x3p-1076",
                 "0x1.00000000000008p0", "0x1.00000000000018p0", "0x1.fffffffffffff8p1023", " 1", "inf", "-Infinity",
                 "nan", "NaN(1)", "", "-", ".", "e5", "1e", "0x", "0x.p1", "1,5", "1 2", "0b1", "0o7", "1_0", "abc"];
  for (const text of texts) {
    const page = parseNumber(text);
    const module = session.parse(text);
    if (Number.isFinite(module) || Number.isFinite(page)) {
      assert.ok(Object.is(page, module), `'${text}': the page reads ${page}, the module ${module}`);
    }
  }
});

test("a point as a person types it: a comma or spaces between, the page's own minus sign", () => {
  for (const [text, point] of [["0.1 -0.1", [0.1, -0.1]], ["\u22120.5, 0.2", [-0.5, 0.2]], ["20,0", [20, 0]], [" 1 ,  2 ", [1, 2]]]) {
    assert.deepEqual(parsePair(text), point, text);
  }
  for (const text of ["0.5", "1, 2, 3", "", "1,,2"]) {
    assert.equal(parsePair(text), null, text);
  }
});

// The groupings written by hand, as English prints counts.
test("a count with its thousands grouped", () => {
  for (const [n, text] of [[0, "0"], [999, "999"], [1000, "1,000"], [20000, "20,000"], [123456, "123,456"],
                           [1000000, "1,000,000"], [1234567, "1,234,567"]]) {
    assert.equal(grouped(n), text, String(n));
  }
});

// Each line of each method's update, as the page writes it out, redone in
// doubles with the run's own numbers (the module's trace rows, read back
// from their 17 digits, and the module's pow) gives the module's value bit
// for bit: the formulas shown are the code's, grouping and all.
describe("each method's update written out is the code's", () => {
  // Every method of the catalogue, plain, with each flag, varied (cases.mjs)
  // and with a schedule: a schedule's α is the run's column, the previous
  // iteration's as {alpha'}.
  const varied = { "weight-decay": "0.5", "momentum-decay": "0.1", "eta-plus": "3", "step-max": "0.2", "t0": "3",
                   "lambd": "0.5", "dampening": "0.5", "momentum": "0.5", "lr-decay": "0.5", "initial-accumulator": "0.25" };
  const cases = methodCases(CATALOGUE, varied).map(({ method, options }) => [method, options]);
  for (const row of CATALOGUE.methods) {
    const lrDecay = row.parameters.some((p) => p.name === "lr-decay") ? ["--lr-decay", "0.5"] : [];
    cases.push([row.name, ["--schedule", "cosine:5"]], [row.name, [...lrDecay, "--schedule", "step:2,0.5"]],
               [row.name, ["--schedule", "exponential:0.5"]]);
  }
  for (const [method, flags] of cases) {
    test(`${method} ${flags.join(" ")}`, () => {
      assert.equal(session.configure(["--method", method, "--problem", "elliptic", "--start", "0.5,-0.25", "--alpha", "0.05",
                                      ...flags]), null);
      // Eight iterations: RAdam's rectification switches on at the sixth
      // (fewer where the run converges first, as L-BFGS's does).
      session.solve({ first: 0, last: 8 });
      const { columns, rows } = session.state();
      const held = session.settings();
      const cell = (k, name, i) => Number(rows[k][2 * columns.indexOf(name) + i]);
      const last = Math.min(8, rows.length - 1);
      assert.ok(last >= 1, "an iteration to write out");
      for (let k = 1; k <= last; k++) {
        // A column's value is the iteration's own; a parameter without one is held.
        const heldOnly = (name) => name in held && !columns.includes(name);
        const lines = linesAt(catalogue.methods[method], k, (name) => (heldOnly(name) ? held[name] : cell(k, name, 0)) !== 0);
        assert.ok(lines.some(({ quantity }) => quantity === "x"), "a line makes the new point");
        for (const i of [0, 1]) {
          // The state before the first update is its start, 0.
          const value = (name, before) => (name === "t" ? k : heldOnly(name) ? held[name]
            : before && k === 1 && name !== "x" ? 0 : cell(before ? k - 1 : k, name, i));
          for (const line of lines) {
            assert.equal(evaluate(line.formula, value, (a, b) => session.pow(a, b)), cell(k, line.quantity, i),
                         `${method} at iteration ${k}, coordinate ${i}: ${line.quantity} = ${line.formula}`);
          }
        }
      }
    });
  }
});

describe("the catalogue as the page reads it", () => {
  test("its methods, landscapes and defaults are the classes' own", () => {
    // The module's methods are explore's, in its order, the program's Adam first.
    assert.deepEqual(Object.keys(catalogue.methods), CATALOGUE.methods.map((m) => m.name));
    assert.equal(Object.keys(catalogue.methods)[0], "adam");
    // The classes' landscapes, then a typed function's (the default formula is Rastrigin's).
    assert.deepEqual(Object.keys(catalogue.landscapes), ["rastrigin", "elliptic", "rosenbrock", "himmelblau", "beale", "function"]);
    // The headers' defaults, as the fields show them.
    assert.deepEqual(catalogue.defaults, { method: "adam", problem: "rastrigin", function: "x^2 + y^2 - cos(18*x) - cos(18*y)",
                                           box: "-1,1,-1,1", alpha: "0.0001", beta1: "0.9", beta2: "0.99",
                                           epsilon: "0.01", momentum: "0.9", decay: "0.99", "weight-decay": "0",
                                           tolerance: "0.001", noise: "0", seed: "0", schedule: "constant", limit: "100000",
                                           "momentum-decay": "0.004", "eta-minus": "0.5", "eta-plus": "1.2",
                                           "step-min": "0.000001", "step-max": "50", lambd: "0.0001", power: "0.75",
                                           t0: "1000000", dampening: "0", "lr-decay": "0", "initial-accumulator": "0",
                                           // Schedule-Free's warm-up and weights, L-BFGS's torch.optim.LBFGS defaults.
                                           "warmup-steps": "0", r: "0", "weight-lr-power": "2", "max-iter": "20",
                                           "max-eval": "0", "tolerance-grad": "1e-7", "tolerance-change": "1e-9",
                                           "history-size": "100" });
    assert.deepEqual(catalogue.flags, ["amsgrad", "nesterov", "centered", "decay-at-z", "decouple", "strong-wolfe"]);
    // A method's own defaults: AdamW's are torch.optim.AdamW's signature's
    // (lr=1e-3, betas=(0.9, 0.999), eps=1e-8, weight_decay=1e-2).
    assert.deepEqual(catalogue.methods.adamw.defaults, { alpha: "0.001", beta1: "0.9", beta2: "0.999", epsilon: "1e-8",
                                                         "weight-decay": "0.01" });
    assert.deepEqual(catalogue.methods.adamw.flags, ["amsgrad"]);
    // torch.optim.Adam's (lr=1e-3, betas=(0.9, 0.999), eps=1e-8, weight_decay=0).
    assert.deepEqual(catalogue.methods["torch-adam"].defaults, { alpha: "0.001", beta1: "0.9", beta2: "0.999",
                                                                 epsilon: "1e-8", "weight-decay": "0" });
    assert.deepEqual(catalogue.methods["torch-adam"].flags, ["amsgrad"]);
    assert.deepEqual(catalogue.methods.adam.state, ["m", "v", "mhat", "vhat", "sqrtvhat", "vmax"]);
    assert.deepEqual(catalogue.landscapes.rosenbrock.left, [-2, -1]);
    assert.deepEqual(catalogue.landscapes.rosenbrock.right, [2, 3]);
  });
});

// The hex floats that tests/reference/glibc_rand.py's transcription of
// srand(100) and two draws gives: the program's start.
const fromHex = (text) => {
  const [, sign, digits, fraction, exponent] = /^(-?)0x([0-9a-f]+)\.([0-9a-f]*)p([-+]?[0-9]+)$/.exec(text);
  const value = parseInt(digits + fraction, 16) * 2 ** (Number(exponent) - 4 * fraction.length);
  return sign ? -value : value;
};
const programStart = ["-0x1.79a7d47af34fap-2", "-0x1.b86f97ab70df2p-2"].map(fromHex);

describe("starts", () => {
  test("the default start on Rastrigin is the program's, and multistart's first", () => {
    assert.deepEqual(defaultStart(catalogue.landscapes.rastrigin), programStart);
    const starts = multistartStarts(catalogue.landscapes.rastrigin, 3);
    assert.deepEqual(starts[0], programStart);
    assert.equal(starts.length, 3);
    assert.notDeepEqual(starts[1], starts[0]);
  });
  test("another box scales the same draws: x = (right - left) * u + left", () => {
    const u = (programStart[0] - -1.0) / 2.0; // exact: a power-of-two scaling and a shift in range
    assert.equal(defaultStart(catalogue.landscapes.elliptic)[0], 10.0 * u + -5.0);
  });
});

test("explore's options name the method's own parameters, a flag only when set, the start in hex", () => {
  const values = { problem: "elliptic", flags: { nesterov: true }, limit: 300, start: [0.5, -1], seed: "7",
                   text: { alpha: "0.01", momentum: "0.5", beta1: "0.9", tolerance: "0.001", noise: "0.25", dampening: "0",
                           "weight-decay": "0" } };
  assert.equal(optionsFor(catalogue, "momentum", values).join(" "),
               "--method momentum --problem elliptic --start 0x1.0000000000000p-1,-0x1.0000000000000p0 --alpha 0.01 --momentum 0.5 --nesterov --dampening 0 --weight-decay 0 --tolerance 0.001 --limit 300 --noise 0.25 --seed 7");
  assert.equal(optionsFor(catalogue, "gd", values, [0, 0]).join(" "),
               "--method gd --problem elliptic --start 0x0p+0,0x0p+0 --alpha 0.01 --weight-decay 0 --tolerance 0.001 --limit 300 --noise 0.25 --seed 7");
  // A typed function is one word, spaces and all, and carries its box.
  assert.deepEqual(optionsFor(catalogue, "gd", { ...values, problem: "function", function: "x^2 + y", box: "-2,2,-1,3" }).slice(0, 7),
                   ["--method", "gd", "--function", "x^2 + y", "--box", "-2,2,-1,3", "--start"]);
});

describe("the α sweep's grid", () => {
  test("eight values a decade, three digits, exact decades; equal bounds give one α", () => {
    const grid = alphaGrid(1e-5, 1);
    assert.equal(grid.length, 41);
    // 10^(k/8) for k = -40, -39, -38, ..., 0: 1e-5, 1.33e-5, 1.78e-5, ..., 0.75, 1.
    assert.deepEqual(grid.slice(0, 3), [1e-5, 1.33e-5, 1.78e-5]);
    assert.deepEqual(grid.slice(-2), [0.75, 1]);
    assert.deepEqual(alphaGrid(0.5, 0.5), [0.5]);
    assert.deepEqual(alphaGrid(0.1, 0.2), [0.1, 0.133, 0.178]);
  });
});

test("a multi-start's converged ends grouped into minima, the global one marked", () => {
  const converged = (x, y, f) => ({ reason: "converged", best: [x, y, f] });
  const outcomes = [converged(0.35, 0, -1.88), converged(1e-6, 0, -2), { reason: "iteration limit", best: [0, 0, -2] },
                    converged(0.001, 0.002, -1.99999), { error: "refused" }, undefined];
  const { groups, member } = groupEnds(catalogue.landscapes.rastrigin, outcomes);
  // Within 0.02 (a hundredth of the box's width 2) of each other: the two
  // near the origin form one group, first by value.
  assert.deepEqual(groups.map((g) => [g.count, g.global]), [[2, true], [1, false]]);
  assert.deepEqual(member, [1, 0, -1, 0, -1, -1]);
});

// Compared runs as a teacher types them, each case written by hand.
test("a compared run is a method, alone or with parameters of its own", () => {
  assert.deepEqual(splitCompared("gd(alpha=0.3), gd(alpha=0.45;momentum=0.5),adam"),
                   ["gd(alpha=0.3)", "gd(alpha=0.45;momentum=0.5)", "adam"]);
  for (const [text, read] of [
    ["gd", { method: "gd", overrides: {} }],
    ["gd(alpha=0.3)", { method: "gd", overrides: { alpha: "0.3" } }],
    [" momentum( alpha = 1e-2 ; nesterov=1 ) ", { method: "momentum", overrides: { alpha: "1e-2", nesterov: "1" } }],
    ["adam()", { method: "adam", overrides: {} }],
    ["adam(noise=20;seeds=10)", { method: "adam", overrides: { noise: "20", seeds: "10" } }],
  ]) {
    assert.deepEqual(parseCompared(text, catalogue), read, text);
  }
  for (const [text, error] of [["newton", /not a method/], ["gd(beta1=0.5)", /Gradient descent has no parameter 'beta1'/i],
                               ["gd(alpha)", /not NAME=VALUE/], ["gd(alpha=x)", /give a finite number/],
                               ["momentum(nesterov=2)", /give 1 or 0/], ["gd(alpha=0.3", /not a method/],
                               ["adam(seeds=1)", /seeds=1: give a whole number from 2 to 20/], ["adam(seeds=21)", /from 2 to 20/],
                               ["adam(seeds=2.5)", /from 2 to 20/]]) {
    assert.match(parseCompared(text, catalogue).error ?? "", error, text);
  }
  assert.equal(runLabel(catalogue, "gd", { alpha: "0.3" }), `${catalogue.methods.gd.label} (α = 0.3)`);
  const values = { text: { alpha: "0.1" }, number: { alpha: 0.1 }, flags: { nesterov: false } };
  assert.deepEqual(withOverrides(values, { alpha: "0.3", nesterov: "1" }),
                   { text: { alpha: "0.3" }, number: { alpha: 0.3 }, flags: { nesterov: true } });
});

// A compared run of another method than the form's runs with its own
// defaults (explore --help's: AdamW's α = 0.001, λ = 0.01), never the form's
// fields; one of the form's method takes the fields; each with its own
// parameters put in.
test("a compared method's values: its own defaults, or the fields for the form's own method", () => {
  const form = { method: "momentum", text: { alpha: "0.5", "weight-decay": "0", momentum: "0.9", dampening: "0" },
                 number: { alpha: 0.5, "weight-decay": 0, momentum: 0.9, dampening: 0 },
                 flags: Object.fromEntries(catalogue.flags.map((f) => [f, f === "nesterov"])) }; // every flag's box, as the form reads them
  const adamw = comparedValues(catalogue, form, "adamw", {});
  assert.deepEqual([adamw.number.alpha, adamw.number["weight-decay"], adamw.number.beta2, adamw.flags.amsgrad], [0.001, 0.01, 0.999, false]);
  assert.equal(comparedValues(catalogue, form, "adamw", { "weight-decay": "0.1" }).number["weight-decay"], 0.1);
  assert.equal(comparedValues(catalogue, form, "adamw", { amsgrad: "1" }).flags.amsgrad, true);
  assert.equal(comparedValues(catalogue, form, "momentum", { alpha: "0.3" }).number.alpha, 0.3);
  assert.equal(comparedValues(catalogue, form, "momentum", {}).number.alpha, 0.5);
  assert.equal(comparedParameters(catalogue, "gd", comparedValues(catalogue, form, "gd", {}), {}), "α = 0.0001 and λ = 0 its defaults");
});

describe("the address", () => {
  const defaultStartText = (settings) => startText(defaultStart(landscapeOf(catalogue, settings)));
  test("a state's address reads back as that state", () => {
    const state = initialState(catalogue);
    Object.assign(state.settings, { method: "momentum", problem: "beale", start: "1, 2", compare: ["adam", "gd"],
                                    limit: "300", starts: "50" });
    state.settings.text.alpha = "0x1p-3";
    state.settings.flags.nesterov = true;
    state.task = "run";
    state.runs = [{}];
    state.replay.at = 12;
    state.view.centre = [0.5, -0.25, 2];
    Object.assign(state, { lesson: { name: "tour", step: 3 }, present: true, contours: true, digits: 4 });
    const back = fromQuery(toQuery(state, catalogue), catalogue, defaultStartText);
    assert.deepEqual(back.settings, state.settings);
    assert.equal(back.task, "run");
    assert.equal(back.replay.pending, 12);
    assert.deepEqual(back.view, { centre: [0.5, -0.25, 2], chosen: true });
    assert.deepEqual(back.lesson, { name: "tour", step: 3 });
    assert.equal(back.present, true);
    assert.equal(back.contours, true);
    assert.equal(back.digits, 4);
  });
  test("a formula without problem=function selects it; preset=torch sets PyTorch's Adam", () => {
    const typed = fromQuery("?function=x%5E2", catalogue, defaultStartText);
    assert.equal(typed.settings.problem, "function");
    assert.equal(typed.settings.function, "x^2");
    assert.equal(fromQuery("?function=x%5E2&problem=beale", catalogue, defaultStartText).settings.problem, "beale");
    // torch.optim.Adam's defaults: lr=1e-3, betas=(0.9, 0.999), eps=1e-8 (its documentation).
    const torch = fromQuery("?method=gd&preset=torch", catalogue, defaultStartText);
    assert.equal(torch.settings.method, "adam");
    assert.deepEqual([torch.settings.text.alpha, torch.settings.text.beta1, torch.settings.text.beta2, torch.settings.text.epsilon],
                     ["0.001", "0.9", "0.999", "1e-8"]);
    assert.equal(fromQuery("?lesson=a%20b&step=1", catalogue, defaultStartText).lesson, null);
    assert.equal(fromQuery("?lesson=tour&step=0", catalogue, defaultStartText).lesson, null);
    assert.equal(fromQuery("?digits=18", catalogue, defaultStartText).digits, null);
    // Compared runs with parameters of their own, and the run shown by its place.
    const compared = fromQuery("?method=gd&compare=gd(alpha%3D0.3),newton,gd(alpha%3D0.45)&show=2", catalogue, defaultStartText);
    assert.deepEqual(compared.settings.compare, ["gd(alpha=0.3)", "gd(alpha=0.45)"]);
    assert.equal(compared.show.pending, "2");
  });
  test("a typed function and its box are in the address; its start is drawn in its box", () => {
    const state = initialState(catalogue);
    Object.assign(state.settings, { problem: "function", function: "x^2 - y^2 + y^4/4", box: "-2,2,-2,2" });
    const query = toQuery(state, catalogue);
    assert.match(query, /[?&]function=x%5E2\+-\+y%5E2\+%2B\+y%5E4%2F4(&|$)/);
    const back = fromQuery(query, catalogue, defaultStartText);
    assert.equal(back.settings.function, "x^2 - y^2 + y^4/4");
    assert.equal(back.settings.box, "-2,2,-2,2");
    // The [-1, 1] draw scaled to [-2, 2]: exact, a power-of-two scaling.
    assert.equal(back.settings.start, startText(programStart.map((v) => 2 * v)));
    // Another landscape's address does not carry the function.
    state.settings.problem = "beale";
    assert.doesNotMatch(toQuery(state, catalogue), /function=/);
  });
  test("a box is four finite numbers, each minimum below its maximum", () => {
    assert.deepEqual(parseBox("-2,2,0x1p-1,1e1"), [-2, 2, 0.5, 10]);
    for (const text of ["-1,1,-1", "1,-1,-1,1", "0,0,-1,1", "-1,1,-1,inf", "-1,1,-1,1,2", "a,1,-1,1"]) {
      assert.equal(parseBox(text), null, text);
    }
  });
  test("a multi-start and an α sweep are tasks of the address", () => {
    const state = initialState(catalogue);
    state.settings.start = "0, 0";
    state.task = "multistart";
    assert.match(toQuery(state, catalogue), /[?&]run=multistart(&|$)/);
    assert.equal(fromQuery(toQuery(state, catalogue), catalogue, defaultStartText).task, "multistart");
    state.task = "sweep";
    state.settings.sweep = ["0.001", "0.1"];
    const swept = fromQuery(toQuery(state, catalogue), catalogue, defaultStartText);
    assert.equal(swept.task, "sweep");
    assert.deepEqual(swept.settings.sweep, ["0.001", "0.1"]);
  });
  test("unknown names and a missing start fall back; run=program is the program's run", () => {
    const odd = fromQuery("?method=newton&problem=sphere&alpha=0.5", catalogue, defaultStartText);
    assert.equal(odd.settings.method, "adam");
    assert.equal(odd.settings.problem, "rastrigin");
    assert.equal(odd.settings.text.alpha, "0.5");
    assert.equal(odd.settings.start, defaultStartText({ problem: "rastrigin" }));
    assert.equal(odd.task, null);
    const program = fromQuery("?run=program&alpha=0.5&problem=beale", catalogue, defaultStartText);
    assert.equal(program.task, "run");
    assert.equal(program.settings.text.alpha, "0.0001");
    assert.equal(program.settings.problem, "rastrigin");
  });
});

// Every method told apart by everyone: no two methods share both colour and
// line style, and any two colours stay apart (CIE76 ΔE of at least 15)
// for normal vision and as people with protanopia, deuteranopia and
// tritanopia see them. The simulation is Machado, Oliveira and Fernandes
// (2009) at severity 1, applied to linear sRGB; Lab is CIE 1976 with D65's
// white: a transcription of the published matrices and formulas, not the
// page's code.
describe("the methods' colours and line styles", () => {
  const VISION = {
    normal: [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
    protanopia: [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
    deuteranopia: [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.01182, 0.04294, 0.968881]],
    tritanopia: [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.3039]],
  };
  const linear = (c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  const lab = ([r, g, b]) => {
    const [x, y, z] = [(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, 0.2126 * r + 0.7152 * g + 0.0722 * b,
                       (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883];
    const f = (t) => (t > 0.008856 ? Math.cbrt(t) : 7.787 * t + 16 / 116);
    return [116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))];
  };
  const seen = (hex, m) => {
    const rgb = [1, 3, 5].map((i) => linear(parseInt(hex.slice(i, i + 2), 16) / 255));
    return lab(m.map((row) => Math.min(1, Math.max(0, row.reduce((s, w, k) => s + w * rgb[k], 0)))));
  };

  test("no two methods alike in colour and line style", () => {
    const styles = Object.keys(catalogue.methods).map((m) => `${catalogue.colours[m]} ${catalogue.dashes[m].join(" ")}`);
    assert.equal(new Set(styles).size, styles.length, styles.join(", "));
  });

  test("any two colours apart in every vision", () => {
    const colours = [...new Set(Object.values(catalogue.colours))];
    for (const [vision, m] of Object.entries(VISION)) {
      for (let i = 0; i < colours.length; i++) {
        for (let j = i + 1; j < colours.length; j++) {
          const d = Math.hypot(...seen(colours[i], m).map((v, k) => v - seen(colours[j], m)[k]));
          assert.ok(d >= 15, `${vision}: ${colours[i]} and ${colours[j]} are ${d.toFixed(1)} apart`);
        }
      }
    }
  });
});
