// The page's pure logic, without the page: the starts explore and
// multistart draw, explore's options for a run, the α sweep's grid and the
// grouping of a multi-start's ends into minima. Tested under Node.js
// (web/test/logic.test.mjs).
import { functionLandscape } from "./catalogue.js";
import { GlibcRand } from "./glibc_rand.js";
import { parseNumber } from "./numbers.js";
import { hexFloat, mathsLibraryCalls } from "./pytorch.js";

// A typed function's box from its text "XMIN,XMAX,YMIN,YMAX" (numbers as
// explore reads them), or null: four finite numbers, each minimum below its
// maximum (explore also takes a box of no width; the map needs a width).
export function parseBox(text) {
  const box = text.split(",").map(parseNumber);
  return box.length === 4 && box.every(Number.isFinite) && box[0] < box[1] && box[2] < box[3] ? box : null;
}

// The landscape that settings choose: the catalogue's row, or the typed
// function's on its box ([-1, 1]^2 while the box's text is not one).
export const landscapeOf = (catalogue, settings) => settings.problem === "function"
  ? functionLandscape(settings.function, parseBox(settings.box) ?? [-1, 1, -1, 1])
  : catalogue.landscapes[settings.problem];

// explore's options that name the landscape: --problem, or --function and
// --box.
export const landscapeOptions = (values) => values.problem === "function"
  ? ["--function", values.function, "--box", values.box]
  : ["--problem", values.problem];

// The start explore takes when none is given: the first Problem::getSample
// after srand(100) in the landscape's box, with glibc's rand (the module's
// own rand is musl's).
export const defaultStart = (landscape) => new GlibcRand(100).sample(landscape.left, landscape.right);

// count starts drawn as multistart draws them: getSample after srand(100).
export function multistartStarts(landscape, count) {
  const random = new GlibcRand(100);
  return Array.from({ length: count }, () => random.sample(landscape.left, landscape.right));
}

export const startText = (point) => point.map((v) => String(v)).join(", ");

// explore's options (its argv's words) for method with these values (see
// fields.js): the landscape, the method's own parameters, the tolerance,
// the limit, and the start as exact hex floats.
export function optionsFor(catalogue, method, values, start = values.start) {
  const words = ["--method", method, ...landscapeOptions(values), "--start", `${hexFloat(start[0])},${hexFloat(start[1])}`];
  for (const p of catalogue.methods[method].parameters) {
    if (catalogue.parameters[p].flag) {
      words.push(...(values.flags[p] ? [`--${p}`] : []));
    } else {
      words.push(`--${p}`, values.text[p]);
    }
  }
  words.push("--tolerance", values.text.tolerance, "--limit", String(values.limit), "--noise", values.text.noise,
             "--seed", values.seed, ...(values.schedule && values.schedule !== "constant" ? ["--schedule", values.schedule] : []));
  return words;
}

// The settings of a run that a compared run may have of its own beside its
// method's parameters, with their symbols: its step-size schedule (explore's
// --schedule), the noise's σ and its seed.
export const RUN_SETTINGS = { schedule: "schedule", noise: "σ", seed: "seed", seeds: "seeds" };

// A noisy run over several seeds (seeds=N: its seed and the N − 1 after it)
// is drawn as a band; at most this many seeds.
export const MOST_SEEDS = 20;

// A compared run as the address and the field write it: a method's name,
// alone or with its own parameters or run settings, "gd(alpha=0.3;momentum=0.5)",
// "adam(schedule=cosine:2000)", "adam(noise=20;seed=3)", over several
// seeds drawn as a band "adam(noise=20;seeds=10)". Returns
// { method, overrides } (overrides: each parameter's text, "1" or "0" for a
// flag), or { error } saying what is wrong.
export function parseCompared(text, catalogue) {
  const match = /^\s*([a-z0-9_-]+)\s*(?:\((.*)\))?\s*$/.exec(text);
  if (!match || !(match[1] in catalogue.methods)) {
    return { error: `'${text.trim()}' is not a method, or a method with (NAME=VALUE;...) after it` };
  }
  const method = match[1];
  const overrides = {};
  for (const pair of (match[2] ?? "").split(";").filter((p) => p.trim() !== "")) {
    const [name, value, ...rest] = pair.split("=").map((t) => t.trim());
    if (rest.length > 0 || value === undefined || value === "") {
      return { error: `'${pair.trim()}' is not NAME=VALUE` };
    }
    if (name === "schedule" || name === "seed") {
      // Read and refused, if need be, by the module as explore reads them.
      overrides[name] = value;
      continue;
    }
    if (name === "seeds") {
      if (!/^[0-9]+$/.test(value) || !(Number(value) >= 2 && Number(value) <= MOST_SEEDS)) {
        return { error: `seeds=${value}: give a whole number from 2 to ${MOST_SEEDS}` };
      }
      overrides[name] = value;
      continue;
    }
    if (name === "noise") {
      if (!Number.isFinite(parseNumber(value))) {
        return { error: `noise=${value}: give a finite number` };
      }
      overrides[name] = value;
      continue;
    }
    if (!catalogue.methods[method].parameters.includes(name)) {
      return { error: `${catalogue.methods[method].label} has no parameter '${name}' (a compared run may also set schedule, noise, seed and seeds)` };
    }
    if (catalogue.parameters[name].flag ? !["0", "1"].includes(value) : !Number.isFinite(parseNumber(value))) {
      return { error: `${name}=${value}: give ${catalogue.parameters[name].flag ? "1 or 0" : "a finite number"}` };
    }
    overrides[name] = value;
  }
  return { method, overrides };
}

// The compared runs' texts, "gd(alpha=0.3), gd(alpha=0.45)": split at the
// commas outside parentheses.
export const splitCompared = (text) => (text.match(/[^,(]+(\([^)]*\))?[^,]*/g) ?? []).map((t) => t.trim()).filter(Boolean);

// The values of a run of method compared with the form's method. A run of
// the form's own method takes the form's fields (it is the same method at
// other settings, which its overrides say); a run of another method takes
// its method's own defaults (flags off) for every parameter, never a field
// of the form's method, which the two may share but mean for another
// method: a decoupled decay beside momentum takes its own λ = 0.01, not
// momentum's 0.
// Its own parameters (overrides) are put in last.
export function comparedValues(catalogue, values, method, overrides) {
  const own = method === values.method ? {} : Object.fromEntries(catalogue.methods[method].parameters
    .map((p) => [p, catalogue.parameters[p].flag ? "0" : catalogue.methods[method].defaults[p]]));
  return withOverrides(values, { ...own, ...overrides });
}

// The values of a compared run: the form's, with its own parameters put in.
export function withOverrides(values, overrides) {
  const text = { ...values.text };
  const number = { ...values.number };
  const flags = { ...values.flags };
  const own = {};
  for (const [name, value] of Object.entries(overrides)) {
    if (name === "schedule" || name === "seed") {
      own[name] = value;
    } else if (name === "seeds") {
      // (The band's count: see requests.js.)
    } else if (name in flags) {
      flags[name] = value === "1";
    } else {
      text[name] = value;
      number[name] = parseNumber(value);
    }
  }
  return { ...values, text, number, flags, ...own };
}

// What a compared run of another method than the form's ran with, in
// words: each of its parameters that its label does not give (overrides),
// with its value, said to be its method's defaults, so that nothing is
// unsaid: "α = 0.0001, μ = 0.9 and λ = 0 its defaults".
export function comparedParameters(catalogue, method, values, overrides, text = (v) => v) {
  const words = (p) => {
    const { symbol, flag } = catalogue.parameters[p];
    return flag ? `${symbol || p} ${values.flags[p] ? "on" : "off"}` : `${symbol || p} = ${text(values.text[p])}`;
  };
  const rest = catalogue.methods[method].parameters.filter((p) => !(p in overrides));
  const and = (list) => (list.length < 2 ? list.join("") : `${list.slice(0, -1).join(", ")} and ${list.at(-1)}`);
  return rest.length === 0 ? "" : `${and(rest.map(words))} ${rest.length === 1 ? "its default" : "its defaults"}`;
}

// A run's label: its method's, with the parameters it has of its own.
export const runLabel = (catalogue, method, overrides = {}) => {
  const own = Object.entries(overrides).map(([n, v]) => `${RUN_SETTINGS[n] ?? (catalogue.parameters[n].symbol || n)} = ${v}`);
  return own.length === 0 ? catalogue.methods[method].label : `${catalogue.methods[method].label} (${own.join(", ")})`;
};

// Is this the program's fixed run: Adam on the first landscape with every
// default, from the program's start?
function isProgramRun(catalogue, method, values) {
  const { defaults } = catalogue;
  const start = defaultStart(catalogue.landscapes[defaults.problem]);
  const numbers = [...catalogue.methods[method].parameters.filter((p) => !catalogue.parameters[p].flag), "tolerance", "noise"];
  return method === defaults.method && values.problem === defaults.problem && values.limit === Number(defaults.limit)
    && numbers.every((p) => values.number[p] === Number(defaults[p]))
    && values.start[0] === start[0] && values.start[1] === start[1];
}

// Every run of the page computes with the portable maths, so it is
// explore --maths portable's bytes on every machine. Whether it is also the
// plain native explore's bytes, and why, from what it computes: the
// program's run is (every faithfully rounded maths library prints it alike,
// as the tests prove), and so is a run whose method and landscape call no
// maths function (+, −, ×, ÷ and √ round alike on every IEEE 754 machine);
// any other may differ where the system's maths library rounds a call
// differently. A typed function computes with the portable maths natively
// too, so its calls never make a difference.
export function exactness(catalogue, method, values) {
  if (isProgramRun(catalogue, method, values)) {
    return { native: true, why: "the program's run, which every faithfully rounded maths library prints alike" };
  }
  const { landscape } = values;
  const typed = values.problem === "function";
  const calls = [[catalogue.methods[method].label, catalogue.methods[method].mathsLibrary],
                 [landscape.label, typed ? "" : landscape.mathsLibrary]]
    .filter(([, names]) => names !== "");
  if (calls.length === 0) {
    const portable = typed ? mathsLibraryCalls(values.python) : "";
    return { native: true, why: portable === ""
      ? "it uses only +, −, ×, ÷ and √, which every IEEE 754 machine rounds alike"
      : `your function's ${portable} come from the portable maths natively too, and the rest is +, −, ×, ÷ and √, which every IEEE 754 machine rounds alike` };
  }
  const what = calls.map(([who, names]) => `${who} calls ${names}`).join(" and ");
  return { native: false, why: `${what}, computed with the portable maths (the same bytes on every machine), which the system's maths library of a plain explore may round differently` };
}

// The α sweep's values from `from` to `to`: eight a decade, at 10^(k/8)
// rounded to three significant digits (each an α one can type), exact
// powers of ten where they fall. Equal bounds give that one α.
export function alphaGrid(from, to) {
  if (from === to) {
    return [from];
  }
  const alphas = [];
  for (let k = Math.ceil(8 * Math.log10(from) - 1e-9); k <= 8 * Math.log10(to) + 1e-9; k++) {
    alphas.push(Number((10 ** (k / 8)).toPrecision(3)));
  }
  return alphas;
}

// The minima a multi-start found: each converged run's end is grouped with
// the ends within a hundredth of the box's width, the groups ordered by
// value. Returns the groups ({ x, y, f, count, global }) and, per start, its
// group's index or -1 (not converged, refused or not run).
export function groupEnds(landscape, outcomes) {
  const [l0, l1] = landscape.left;
  const [r0, r1] = landscape.right;
  const tolerance = 0.01 * Math.max(r0 - l0, r1 - l1);
  const groups = [];
  const member = outcomes.map((o) => {
    if (!o || o.error || o.reason !== "converged") {
      return null;
    }
    let group = groups.find((g) => Math.hypot(g.x - o.best[0], g.y - o.best[1]) <= tolerance);
    if (!group) {
      group = { x: o.best[0], y: o.best[1], f: o.best[2], count: 0, global: o.best[2] < landscape.reachedBelow };
      groups.push(group);
    }
    group.count++;
    return group;
  });
  groups.sort((a, b) => a.f - b.f);
  return { groups, member: member.map((g) => (g ? groups.indexOf(g) : -1)) };
}

// Which runs fled: a run whose value stopped being finite, or whose path
// went farther from the landscape's box than a thousand times its size,
// while another run stayed near it. A view or an axis fitted to a fled run
// (±4.5e307) would show nothing of the others, so they are fitted to the
// runs that stayed, and the page says where each fled one left. If every
// run fled, none counts as fled: the view follows them all.
export function fledRuns(runs, { left: [l0, l1], right: [r0, r1] }) {
  const reach = 1000 * Math.max(r0 - l0, r1 - l1);
  const [cx, cy] = [l0 / 2 + r0 / 2, l1 / 2 + r1 / 2];
  const fled = runs.map(({ bounds: [lx, hx, ly, hy], notFinite }) => notFinite >= 0
    || !(cx - lx <= reach && hx - cx <= reach && cy - ly <= reach && hy - cy <= reach));
  return fled.every(Boolean) ? fled.map(() => false) : fled;
}

// The first iteration of a run whose point is outside the view (or not
// finite), or -1 if it never leaves.
export function leftViewAt(run, { x0, x1, y0, y1 }) {
  for (let i = 0; i < run.count(); i++) {
    const [x, y] = run.point(i);
    if (!(x >= x0 && x <= x1 && y >= y0 && y <= y1)) {
      return i;
    }
  }
  return -1;
}

// Whether runs of these lengths (iterations, the positive ones) share a
// logarithmic iteration axis: the longest at least 100 and more than ten
// times the shortest (1,239 iterations beside 100,000). The value
// plot's axis and Play's pace follow it alike.
export function logIterations(lengths) {
  const positive = lengths.filter((n) => n > 0);
  const last = Math.max(1, ...positive);
  return last >= 100 && last > 10 * Math.min(...positive);
}
