// The page's PyTorch script in headless Chromium (browser.mjs) and Debian's
// python3-torch: for every method on two landscapes and typed functions, the
// script's lines against explore's. Expected values come from the native
// explore, from PyTorch running the page's script, and from the expected file.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { close, consoleErrors, explored, open, settled, text, visit } from "./browser.mjs";
import { readCatalogue } from "../catalogue.js";
import { pytorchScript } from "../pytorch.js";
import { caseQuery, methodCases } from "./cases.mjs";
import { CATALOGUE, EXPECTED, explore, python } from "./setup.mjs";

describe("the PyTorch script", () => {
  // Each row: the page's query (its limit keeps the run short); the script's
  // lines must be explore's. Every method whose row says its script prints
  // the page's lines, from the catalogue (cases.mjs); the others (Adam) are
  // checked on the program's run, where PyTorch's grouping of their update
  // gives the same lines.
  const varied = { "weight-decay": "0.1", "t0": "5", "dampening": "0.5", "momentum": "0.5", "lr-decay": "0.01",
                   "initial-accumulator": "0.5" };
  const same = methodCases(CATALOGUE, varied).filter(({ method }) =>
    CATALOGUE.methods.find((row) => row.name === method).torch.sameLines);
  const cases = [];
  for (const [problem, alpha] of [["rastrigin", "0.0001"], ["elliptic", "0.01"]]) {
    for (const method of same.map(caseQuery)) {
      cases.push(`?problem=${problem}&alpha=${alpha}&${method}&limit=300&run=1`);
    }
  }
  cases.push("?run=program");
  // Noisy gradients: the script carries the page's generator (python/noise.py).
  cases.push("?problem=elliptic&method=adamw&alpha=0.01&noise=0.5&seed=3&limit=300&run=1");
  cases.push("?problem=rastrigin&method=gd&noise=2&seed=18446744073709551615&limit=300&run=1");
  // Schedules: torch's own scheduler, its cosine the portable one (as the
  // page's and explore --maths portable's).
  cases.push("?problem=elliptic&method=gd&alpha=0.1&schedule=cosine:50,0.01&limit=300&run=1");
  cases.push("?problem=rastrigin&method=momentum&schedule=linear:0.1,1,20&limit=300&run=1");
  cases.push("?problem=elliptic&method=rmsprop&alpha=0.01&schedule=step:30,0.5&limit=300&run=1");
  cases.push("?problem=elliptic&method=adamw&alpha=0.05&schedule=cosine:40,0.001&limit=300&run=1");
  cases.push("?problem=rastrigin&method=nadam&schedule=step:10,0.5&limit=300&run=1");
  cases.push("?problem=elliptic&method=rprop&schedule=linear:0.5,1,20&limit=300&run=1");
  // torch's other schedulers: a plateau on the objective (gradient descent
  // at α = 0.5 swings y for ever until a cut), one-cycle held after its
  // cycle, the composites, cyclic's powers and cosines by the portable maths.
  cases.push("?problem=elliptic&method=gd&alpha=0.5&schedule=plateau:0.5,5&limit=300&run=1");
  cases.push("?problem=elliptic&method=momentum&alpha=0.05&schedule=onecycle:250,0.3,linear&limit=300&run=1");
  cases.push("?problem=rastrigin&method=adamw&alpha=0.01&schedule=onecycle:300&limit=300&run=1");
  cases.push("?problem=elliptic&method=adamw&alpha=0.05&schedule=sequential:[linear:0.1,1,20],20,[cosine:280]&limit=300&run=1");
  cases.push("?problem=rastrigin&method=gd&alpha=0.002&schedule=chained:[restarts:20,2,0.0001],[multistep:50,100,100,0.7]&limit=300&run=1");
  cases.push("?problem=elliptic&method=rmsprop&alpha=0.01&schedule=cyclic:0.05,20,30,exp_range,0.99&limit=300&run=1");
  cases.push("?problem=elliptic&method=gd&alpha=0.01&schedule=cyclic:0.3,10,10,triangular2&limit=300&run=1");
  cases.push("?problem=elliptic&method=gd&alpha=0.2&schedule=polynomial:250,1.5&limit=300&run=1");
  cases.push("?problem=rastrigin&method=nadam&schedule=sequential:[constant:0.25,10],10,[multiplicative:0.99],100,[restarts:30,1,0.00001]&limit=300&run=1");
  // A noisy Adam: PyTorch's Adam groups its update differently from the
  // program's, and on this run the lines still agree.
  cases.push("?problem=rastrigin&method=adam&noise=0.5&seed=5&limit=300&run=1");
  // A run whose value becomes NaN at iteration 5: C prints its sign (-nan).
  cases.push("?problem=beale&method=gd&alpha=0.01&run=1");
  // A typed function with maths functions and a power (the script's
  // portable twin computes them as the page does) and the operations Python
  // raises on (its helpers give C's values).
  const typed = new URLSearchParams({ problem: "function",
                                      function: "x^2 + 3*y^2 - x*y/(1 + abs(x)) + sqrt(x^2 + y^2 + 1) + sin(3*x)*exp(y/4) + abs(y)^1.5",
                                      box: "-2,2,-2,2", limit: "300", alpha: "0.01", run: "1" });
  for (const row of CATALOGUE.methods.filter((m) => m.torch.sameLines)) {
    typed.set("method", row.name);
    cases.push(`?${typed}`);
  }
  test("the page's PyTorch script prints explore's lines, for every method on two landscapes and a typed function", async () => {
    // Three pages, each loaded once and given every third case through its
    // address, which it applies as it does on Back and Forward (a page's load
    // costs far more than its run of 300 iterations).
    assert.ok(same.length > CATALOGUE.methods.length, "the catalogue's methods and their variants");
    const scripts = [];
    await Promise.all([0, 1, 2].map(async (lane) => {
      const page = await open(cases[lane]);
      for (let i = lane; i < cases.length; i += 3) {
        if (i !== lane) {
          await visit(page, cases[i]);
        }
        await settled(page);
        scripts[i] = { query: cases[i], script: await text(page, "pytorch"), note: await text(page, "pytorch-note") };
      }
      await close(page, `the scripts from ${cases[lane]} on`);
    }));
    // One interpreter runs every script as its own __main__, each with its
    // output captured (torch is imported once, by the first script, after it
    // has set ATEN_CPU_CAPABILITY as each script does).
    const driver = `import contextlib, io, json, sys
outputs = []
for script in json.load(sys.stdin):
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        exec(compile(script, "run.py", "exec"), {"__name__": "__main__"})
    outputs.append(out.getvalue())
json.dump(outputs, sys.__stdout__)
`;
    const ran = await python(driver, JSON.stringify(scripts.map(({ script }) => script)));
    assert.equal(ran.status, 0, ran.stderr);
    const outputs = JSON.parse(ran.stdout);
    scripts.forEach(({ query, script }, i) => {
      assert.match(script, /os\.environ\["ATEN_CPU_CAPABILITY"\] = "default"\n\nimport torch/);
      const maths = query.includes("schedule=") ? ["--maths", "portable"] : [];
      const native = query === "?run=program" ? EXPECTED : explore([...explored(query), ...maths]).lines;
      assert.equal(outputs[i], native, query);
    });
    assert.match(scripts.at(-1).note, /carries adamopt's portable maths, so f and its gradient are the page's to the last bit, .* the lines are the page's byte for byte/);
    const page = await open("?problem=elliptic&alpha=0.01&limit=50&run=1");
    await settled(page);
    assert.match(await text(page, "pytorch-note"), /for the program's run, which the page's test checks, and can differ/);
    await close(page, "Adam's note");
  });

});

// A method the catalogue gives no PyTorch counterpart, or that it does not
// know, is an error in words: never another optimiser's script.
test("the script of a method with no PyTorch counterpart is an error that says so", () => {
  const { methods } = readCatalogue(CATALOGUE);
  const first = CATALOGUE.methods[0];
  const settings = { ...Object.fromEntries(first.parameters.map((p) => [p.name, p.default])), tolerance: 0.001, limit: 10 };
  const run = { method: first.name, problem: "elliptic", start: [0.5, 0.5], settings, noise: 0 };
  const texts = { twin: "", noise: "" };
  assert.match(pytorchScript(run, texts, methods), new RegExp(`optimiser = ${first.torch.optimiser.replaceAll(".", "\\.")}\\(`));
  assert.throws(() => pytorchScript({ ...run, method: "no-such-method" }, texts, methods),
                { message: "the catalogue gives the method 'no-such-method' no PyTorch counterpart, so the page writes no script for it" });
  const bare = { ...methods, [first.name]: { ...methods[first.name], torch: { ...first.torch, optimiser: "" } } };
  assert.throws(() => pytorchScript(run, texts, bare),
                { message: `the catalogue gives ${first.label} no PyTorch counterpart, so the page writes no script for it` });
});

test("the pages logged no console error", () => {
  assert.deepEqual(consoleErrors, []);
});
