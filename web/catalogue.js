// The methods and landscapes the page knows, as the module hands them over
// (catalogue-data.js, which the build writes from the module): their one
// list is the catalogue in app/catalogue.cpp, and this is the page's view of
// it. buildControls makes
// the menus, a field per parameter and a check box per method from it, so
// that the page's HTML names no method or landscape.
export function readCatalogue(json) {
  const methods = {};
  const parameters = {}; // by name, in the order the methods first name them
  const symbols = { x: "x", gradient: "g", step: "step" };
  for (const m of json.methods) {
    methods[m.name] = { label: m.label, colour: m.colour, line: m.line, mathsLibrary: m.mathsLibrary, update: m.update,
                        torch: m.torch,
                        // Where it takes its gradient: a state column ("y", Schedule-Free's), "" the point.
                        gradientAt: m.gradientAt, evaluates: m.evaluates,
                        parameters: m.parameters.map((p) => p.name), state: m.state.map((c) => c.name),
                        flags: m.parameters.filter((p) => p.flag).map((p) => p.name),
                        // Its own defaults: methods differ (one takes PyTorch's α = 0.001).
                        defaults: Object.fromEntries(m.parameters.filter((p) => !p.flag).map((p) => [p.name, String(p.default)])) };
    for (const p of m.parameters) {
      parameters[p.name] ??= { ...p, methods: [] };
      parameters[p.name].methods.push(m.name);
    }
    for (const c of m.state) {
      symbols[c.name] = c.symbol;
    }
  }
  const landscapes = Object.fromEntries(json.landscapes.map((l) => [l.name, l]));
  landscapes.function = functionLandscape("", [-1, 1, -1, 1]);
  const defaults = { method: json.methods[0].name, problem: json.landscapes[0].name,
                     function: "x^2 + y^2 - cos(18*x) - cos(18*y)", box: "-1,1,-1,1" };
  for (const p of Object.values(parameters).filter((q) => !q.flag)) {
    defaults[p.name] = String(p.default);
  }
  defaults.tolerance = String(json.tolerance);
  // No noise: the plain run.
  defaults.noise = "0";
  defaults.seed = "0";
  // A constant step size.
  defaults.schedule = "constant";
  defaults.limit = String(json.limit);
  const all = Object.values(parameters);
  return {
    methods, landscapes, parameters, symbols, defaults,
    // The numeric parameters, the tolerance and the noise's σ; the flags (check boxes).
    numbers: [...all.filter((p) => !p.flag).map((p) => p.name), "tolerance", "noise"],
    flags: all.filter((p) => p.flag).map((p) => p.name),
    colours: Object.fromEntries(json.methods.map((m) => [m.name, m.colour])),
    // Each method's line style: dash and gap lengths in pixels, [] solid.
    dashes: Object.fromEntries(json.methods.map((m) => [m.name, (m.dash ?? "").split(" ").filter(Boolean).map(Number)])),
  };
}

// A typed function on its box [x0, x1] x [y0, y1], as a row of the
// catalogue: its minimum is not known, so no run is said to reach it, and
// its map's colours are scaled to the values on the map's own grid.
export function functionLandscape(formula, [x0, x1, y0, y1]) {
  return { name: "function", label: "your function", title: `f(x, y) = ${formula}`, left: [x0, y0], right: [x1, y1],
           minimum: null, reachedBelow: -Infinity, minima: [], colour: { scale: "grid" } };
}

// The label a parameter's field carries: "α, step size".
export const parameterLabel = (p) => (p.symbol ? `${p.symbol}, ${p.meaning}` : p.meaning);

function option(value, text) {
  const element = document.createElement("option");
  element.value = value;
  element.textContent = text;
  return element;
}

// Fills the method and landscape menus, the parameters' fields (in place of
// #parameter-fields) and the comparison's check boxes.
export function buildControls(catalogue, $) {
  $("method").replaceChildren(...Object.entries(catalogue.methods).map(([name, m]) => option(name, m.label)));
  $("problem").replaceChildren(...Object.entries(catalogue.landscapes).map(([name, l]) => option(name, l.label)));
  const fields = Object.values(catalogue.parameters).map((p) => {
    const field = document.createElement("div");
    field.className = "field";
    field.dataset.for = p.name;
    const label = document.createElement("label");
    label.htmlFor = p.name;
    label.textContent = parameterLabel(p);
    const input = document.createElement("input");
    input.id = input.name = p.name;
    if (p.flag) {
      input.type = "checkbox";
    } else {
      input.autocomplete = "off";
    }
    const note = document.createElement("span");
    note.className = "note";
    note.id = `${p.name}-note`;
    field.append(label, input, note);
    return field;
  });
  $("parameter-fields").replaceWith(...fields);
  const boxes = Object.entries(catalogue.methods).map(([name, m]) => {
    const label = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.name = "compare";
    box.value = name;
    label.append(box, ` ${m.label}`);
    return label;
  });
  $("compare").append(...boxes);
}
