// The explorer page in headless Chromium (browser.mjs): the program's run,
// the fields, multi-starts, the replay, comparisons, sweeps, and a page that
// cannot compute.
//
// Expected values come from the native programs (explore, explore --trace,
// multistart), from PyTorch running the page's script, and from the
// expected file.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, describe, test } from "node:test";
import { close, consoleErrors, explored, onePage, open, report, settled, shared, text, view } from "./browser.mjs";
import { EXPECTED, explore, multistartRuns } from "./setup.mjs";

describe("the program's run and the proved runs", () => {
  test("run=program prints the expected file byte for byte, in #lines and in the download", async () => {
    const page = await open("?run=program");
    const run = await settled(page);
    assert.equal(run.reason, "converged");
    assert.equal(run.lines, EXPECTED);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    assert.equal(readFileSync(await download.path(), "utf8"), EXPECTED);
    report.push(`the program's run in headless Chromium: ${await text(page, "timing")}`);
    const longest = await close(page, "run=program");
    report.push(`the program's run, load included: longest main-thread task ${longest} ms`);
  });

  // Runs that every faithfully rounded libm prints alike (comparable-runs.txt
  // says how that is proved): the page's portable maths and explore's give
  // them alike. Each line is explore's options; the page gets the same values
  // through its query.
  const comparable = readFileSync(new URL("comparable-runs.txt", import.meta.url), "utf8")
    .split("\n")
    .filter((line) => line.startsWith("--"))
    .map((line) => line.split(/\s+/));
  const comparablePage = onePage("the comparable runs");
  after(() => comparablePage.close());
  for (const options of comparable) {
    test(`explore ${options.join(" ")} and the page print the same run`, async () => {
      const query = new URLSearchParams({ run: "1" });
      for (let i = 0; i < options.length; i += 2) {
        query.set(options[i].slice(2), options[i + 1]);
      }
      const page = await comparablePage.at(`?${query}`);
      const run = await settled(page);
      const native = explore(options);
      assert.equal(run.lines, native.lines);
      assert.equal(run.reason, native.reason);
      assert.equal(run.finalValue, native.finalValue);
    });
  }
});

describe("fields", () => {
  test("changing alpha changes the run, and alpha = 0 is ignored visibly", async () => {
    const page = await open("?run=program");
    const first = await settled(page);
    for (const [alpha, same] of [["0.01", false], ["0", true]]) {
      await page.fill("#alpha", alpha);
      await page.click("#run");
      const run = await settled(page);
      assert.equal(run.lines === first.lines, same, `alpha = ${alpha}`);
    }
    assert.match(await text(page, "alpha-note"), /ignored: not positive; the run used 0\.0001/);
    // Said where the run is reported too, not only beside the field.
    assert.match(await text(page, "explanation"), /The run used α = 0\.0001: 0 is not positive\./);
    await close(page, "alpha");
  });

  test("another method brings its own defaults into the fields it shares, and a value typed stays", async () => {
    const page = await open("");
    const values = () => page.$$eval("#alpha, #beta1, #beta2, #epsilon", (fields) => fields.map((f) => f.value));
    // AdamW's defaults are torch.optim.AdamW's signature's; Adam's the header's.
    await page.selectOption("#method", "adamw");
    assert.deepEqual(await values(), ["0.001", "0.9", "0.999", "1e-8"]);
    assert.equal(await page.inputValue("#weight-decay"), "0.01");
    assert.equal(await page.isVisible("#weight-decay"), true);
    await page.fill("#alpha", "0.05");
    await page.selectOption("#method", "adam");
    assert.deepEqual(await values(), ["0.05", "0.9", "0.99", "0.01"]);
    // Adam's own decay (0), not AdamW's; NAdam's momentum decay is not Adam's.
    assert.equal(await page.inputValue("#weight-decay"), "0");
    assert.equal(await page.isVisible("#momentum-decay"), false);
    // An address that leaves a parameter out gets its method's default.
    await page.goto(`${new URL(page.url()).origin}/?method=adamw&beta1=0.8`);
    await page.waitForSelector("#map:not([aria-busy=true])");
    assert.deepEqual(await values(), ["0.001", "0.8", "0.999", "1e-8"]);
    await close(page, "defaults");
  });

  test("the forms a person types: the page's minus sign, a space between x and y, 1e2 as a limit, a start outside the box", async () => {
    const page = await open("");
    await page.fill("#start", "\u22120.5 20");
    await page.fill("#limit", "1e2");
    await page.click("#run");
    const run = await settled(page);
    assert.equal(run.lines, explore(["--start", "-0.5,20", "--limit", "100"]).lines);
    await close(page, "a person's forms");
  });

  test("bad input gets a message beside its field and nothing runs", async () => {
    const cases = [
      ["#alpha", "", /empty/],
      ["#beta1", "abc", /not a finite number$/],
      ["#alpha", "1,5", /not a finite number: write decimals with a point, 1\.5/],
      ["#limit", "1000001", /out of range: at most 1,000,000/],
      ["#start", "0.5", /two finite numbers x, y with a comma or a space between/],
      ["#start", "1, 2, 3", /two finite numbers/],
      ["#limit", "1.5e1.5", /not a whole number: give digits, or a form such as 1e5/],
      ["#noise", "-0.5", /below 0: give 0 \(no noise\) or more/],
      ["#seed", "1.5", /a whole number from 0 to 18446744073709551615/],
      ["#seed", "18446744073709551616", /a whole number from 0 to 18446744073709551615/],
    ];
    const page = await open("");
    for (const [field, value, message] of cases) {
      const good = await page.inputValue(field);
      await page.fill(field, value);
      await page.click("#run");
      assert.match(await page.textContent(`${field}-note`), message, `${field} = '${value}'`);
      assert.equal(await page.getAttribute(field, "aria-invalid"), "true");
      assert.equal(await text(page, "reason"), "not run");
      assert.equal(await text(page, "lines"), "");
      await page.fill(field, good);
    }
    await close(page, "bad input");
  });
});

describe("multi-start as a basin map", () => {
  // Expected counts from multistart's table over the same starts: converged,
  // converged below the global minimum's threshold, and the rest.
  const cases = [
    ["?starts=50", ["--starts", "50"], -1.99, "-2"],
    ["?alpha=0.5&limit=1000&starts=200", ["--starts", "200", "--alpha", "0.5", "--limit", "1000"], -1.99, "-2"],
    ["?starts=1", ["--starts", "1"], -1.99, "-2"],
    ["?problem=himmelblau&method=gd&alpha=0.01&starts=40", ["--starts", "40", "--problem", "himmelblau", "--method", "gd", "--alpha", "0.01"], 0.01, "0"],
  ];
  const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;
  const summaryPage = onePage("the multi-start summaries");
  after(() => summaryPage.close());
  for (const [query, options, below, minimum] of cases) {
    test(`${query}: the summary counts what multistart's table shows`, async () => {
      const page = await summaryPage.at(query);
      await page.click("#multistart");
      await settled(page);
      const runs = multistartRuns(options);
      const converged = runs.filter((r) => r.reason === "converged");
      const global = converged.filter((r) => r.value < below).length;
      assert.equal(await text(page, "summary"),
                   `${plural(runs.length, "start", "starts")}: ${plural(converged.length, "run", "runs")} converged, `
                   + `${global} of them at the global minimum ${minimum}; `
                   + `${plural(runs.length - converged.length, "run", "runs")} did not converge (grey)`);
    });
  }

  test("many minima: the most visited in colours of their own, the rest in one line of the legend", async () => {
    const page = await open("?starts=200&run=multistart");
    await settled(page);
    const items = await page.$$eval("#legend li", (list) => list.map((li) => [li.textContent, li.style.getPropertyValue("--swatch")]));
    // Rastrigin's square holds dozens of minima; the global one and ten others have colours, then one line.
    assert.equal(items.length, 12);
    assert.match(items.at(-1)[0], /^other minima \(\d+\), visited less: \d+ starts$/);
    assert.equal(new Set(items.map(([, colour]) => colour)).size, 12);
    await close(page, "many minima");
  });
});

describe("replay and state", () => {
  // The state's cells against the row explore --trace prints for the same
  // iteration, and √v̂ against the square root of its v̂.
  const cases = [
    ["?run=program&iteration=500", 500],
    ["?run=program&iteration=1", 1],
    ["?problem=elliptic&method=momentum&nesterov=1&alpha=0.01&limit=300&iteration=40&run=1", 40],
    ["?problem=rosenbrock&method=rmsprop&alpha=0.001&limit=300&iteration=299&run=1", 299],
    ["?problem=beale&method=adagrad&alpha=0.01&limit=300&iteration=7&run=1", 7],
    ["?problem=elliptic&method=adamw&amsgrad=1&alpha=0.05&limit=300&iteration=120&run=1", 120],
  ];
  const statePage = onePage("the states");
  after(() => statePage.close());
  for (const [query, k] of cases) {
    test(`${query}: the state is explore --trace's row ${k}`, async () => {
      const page = await statePage.at(query);
      await settled(page);
      await page.waitForFunction((at) => document.querySelector("#state caption")?.textContent.startsWith(`iteration ${at}:`), k);
      const row = explore(explored(query), true).rows[k - 1];
      const cells = await page.$$eval("#state tr[data-column]", (rows) => rows.map((r) => [r.dataset.column, ...[...r.querySelectorAll("td")].map((d) => d.textContent)]));
      assert.ok(cells.length >= 2);
      for (const [name, first, second] of cells) {
        if (name === "sqrtvhat") {
          assert.deepEqual([Number(first), Number(second)], [Math.sqrt(Number(row.vhat0)), Math.sqrt(Number(row.vhat1))]);
        } else if (!(`${name}0` in row)) {
          // A column the page alone shows (Adam's vₘₐₓ, RMSProp's a and b):
          // the update written out holds it to the code (logic.test.mjs).
          assert.ok(["vmax", "gradaverage", "buffer"].includes(name), `${name} is neither traced nor known to be the page's own`);
        } else {
          assert.deepEqual([first, second], [row[`${name}0`], row[`${name}1`]], name);
        }
      }
      const marked = await page.evaluate(() => CSS.highlights.get("current-line") && [...CSS.highlights.get("current-line")][0].toString());
      assert.equal(marked, explore(explored(query)).lines.split("\n")[k - 1]);
    });
  }

  test("play, pause, a step each way and the slider by keyboard", async () => {
    const page = await open("?run=program&iteration=500");
    await settled(page);
    await page.click("#forward");
    assert.equal(await text(page, "position"), "iteration 501 of 1239");
    await page.click("#back");
    await page.click("#back");
    assert.equal(await text(page, "position"), "iteration 499 of 1239");
    await page.focus("#slider");
    await page.keyboard.press("ArrowRight");
    assert.equal(await text(page, "position"), "iteration 500 of 1239");
    await page.click("#play");
    await page.waitForTimeout(400);
    await page.click("#play");
    const at = Number(/iteration (\d+)/.exec(await text(page, "position"))[1]);
    assert.ok(at > 500, `played on to ${at}`);
    assert.equal(await page.textContent("#play"), "Play");
    await close(page, "player");
  });
});

describe("methods, landscapes, comparison and sweep", () => {
  // The page computes with the portable maths, so its runs are explore
  // --maths portable's byte for byte (off Rastrigin, gradient descent,
  // momentum, RMSProp, AdaGrad, Adadelta and Rprop call no maths library at
  // all; AdamW, NAdam, ASGD and Adam call pow, and each takes its own
  // defaults where the address names none).
  const cases = [
    "?problem=elliptic&method=gd&alpha=0.4&run=1",
    "?problem=rosenbrock&method=momentum&alpha=0.001&run=1",
    "?problem=himmelblau&method=rmsprop&alpha=0.01&run=1",
    "?problem=beale&method=gd&alpha=0.01&run=1",
    "?problem=beale&method=adagrad&alpha=0.01&limit=2000&run=1",
    "?problem=rosenbrock&method=adamw&amsgrad=1&alpha=0.01&weight-decay=0.1&limit=3000&run=1",
    "?problem=elliptic&method=adamw&alpha=0.05&schedule=cosine:200,0.001&limit=1000&run=1",
    // The later methods, each with a schedule or noise, and the first five's options.
    "?problem=rosenbrock&method=nadam&alpha=0.01&schedule=step:100,0.5&limit=2000&run=1",
    "?problem=elliptic&method=adadelta&noise=0.5&seed=9&limit=1000&run=1",
    "?problem=himmelblau&method=rprop&schedule=linear:0.5,1,10&run=1",
    "?problem=beale&method=asgd&alpha=0.001&t0=50&noise=0.1&schedule=exponential:0.999&limit=1000&run=1",
    "?problem=elliptic&method=rmsprop&centered=1&momentum=0.5&alpha=0.01&weight-decay=0.1&run=1",
    "?problem=rosenbrock&method=adagrad&alpha=0.1&lr-decay=0.001&initial-accumulator=0.1&limit=3000&run=1",
    "?problem=elliptic&method=momentum&dampening=0.5&alpha=0.01&run=1",
    "?problem=rastrigin&method=adam&amsgrad=1&weight-decay=0.01&limit=2000&run=1",
    // torch's other schedulers: a plateau on the objective, a warm-up then
    // warm restarts, a cycle, and a step size that overflows to infinity
    // after two iterations (the run ends not a number, the page says so).
    "?problem=elliptic&method=gd&alpha=0.5&schedule=plateau:0.5,5&limit=500&run=1",
    "?problem=rosenbrock&method=adam&alpha=0.05&schedule=sequential:[linear:0.1,1,50],50,[restarts:200,2,0.0001]&limit=2000&run=1",
    "?problem=himmelblau&method=momentum&alpha=0.001&schedule=cyclic:0.01,25,25,triangular2&limit=1000&run=1",
    "?problem=elliptic&method=gd&alpha=0.1&schedule=multiplicative:1e300&run=1",
  ];
  const runPage = onePage("the methods' runs");
  after(() => runPage.close());
  for (const query of cases) {
    test(`${query}: explore's lines, outcome and the landscape's minima`, async () => {
      const page = await runPage.at(query);
      const run = await settled(page);
      const native = explore([...explored(query), "--maths", "portable"]);
      assert.equal(run.lines, native.lines);
      assert.equal(run.reason, native.reason);
      assert.equal(run.finalValue, native.finalValue);
      assert.ok((await text(page, "landscape-title")).length > 0);
      assert.equal(await page.evaluate(() => document.querySelectorAll("#legend li").length), 1);
    });
  }

  // A compared method of another method runs with its own defaults (as
  // explore without its parameters does), never the shown method's fields,
  // and its legend says them.
  test("compared methods run from the same start, each in the legend with explore's outcome", async () => {
    const query = "?problem=elliptic&method=gd&alpha=0.4&compare=momentum,rmsprop,adagrad&run=1";
    const page = await open(query);
    await settled(page);
    const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
    const labels = { gd: "gradient descent", momentum: "momentum", rmsprop: "RMSProp", adagrad: "AdaGrad" };
    assert.equal(legend.length, 4);
    ["gd", "momentum", "rmsprop", "adagrad"].forEach((method, i) => {
      const native = explore(["--problem", "elliptic", "--method", method, ...(i === 0 ? ["--alpha", "0.4"] : [])]);
      // The first is the run shown in the replay, the lines and the script.
      const shown = i === 0 ? " · shown in the replay, the lines and the script" : "";
      const outcome = `${labels[method]}: ${native.iterations} iterations, ${native.reason}, f = ${native.finalValue}`;
      if (i === 0) {
        assert.equal(legend[i], `${outcome}${shown}`);
      } else {
        assert.ok(legend[i].startsWith(outcome), legend[i]);
        // Each compared run says what it ran with: its defaults (α = 0.0001, explore's --help).
        assert.match(legend[i].slice(outcome.length), / \(α = 0\.0001, .+ its defaults\)$/);
      }
    });
    assert.match(legend[1], /μ = 0\.9/);
    await close(page, "compare");
  });

  test("the α sweep: each α's outcome is explore's", async () => {
    const page = await open("?problem=elliptic&method=gd");
    await page.fill("#sweep-from", "0.1");
    await page.fill("#sweep-to", "1");
    await page.click("#sweep");
    await settled(page);
    const rows = await page.$$eval("#sweep-table tr", (trs) => trs.slice(1).map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent)));
    assert.equal(rows.length, 9);
    for (const [alpha, iterations, value, reason] of rows) {
      const native = explore(["--problem", "elliptic", "--method", "gd", "--alpha", alpha]);
      assert.deepEqual([iterations, value, reason], [String(native.iterations), native.finalValue, native.reason], `α = ${alpha}`);
    }
    assert.match(await text(page, "sweep-summary"), /^9 values of α: \d+ runs? converged, \d+ did not$/);
    // The sweep takes the value plot's place, and gives it back to the next run.
    const shown = () => page.evaluate(() => ["convergence", "sweep-plot"].map((id) => document.getElementById(id).checkVisibility()));
    assert.deepEqual(await shown(), [false, true]);
    await page.click("#run");
    await settled(page);
    assert.deepEqual(await shown(), [true, false]);
    await close(page, "sweep");
  });

  test("zoom and pan: buttons, wheel, drag, keys and fit", async () => {
    const page = await open("?run=program");
    await settled(page);
    // A run's map fits its paths (no one chose the view); "Whole box" brings the box back.
    const fitted = await view(page);
    assert.ok(fitted[2] < 0.1, `the program's path fills the view (half width ${fitted[2]})`);
    await page.click("#reset-view");
    const [, , whole] = await view(page);
    assert.equal(whole, 0.55 * 2);
    await page.click("#zoom-in");
    assert.equal((await view(page))[2], whole / 2);
    await page.click("#zoom-out");
    assert.equal((await view(page))[2], whole);
    const box = await page.locator("#map").boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, -100);
    assert.ok((await view(page))[2] < whole, "the wheel zooms in");
    const [cx] = await view(page);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 60, box.y + box.height / 2, { steps: 5 });
    await page.mouse.up();
    assert.ok((await view(page))[0] < cx, "dragging right moves the view left");
    await page.focus("#map");
    await page.keyboard.press("0");
    assert.equal((await view(page))[2], whole);
    await page.keyboard.press("+");
    assert.equal((await view(page))[2], whole / 2);
    await page.click("#fit");
    const [fx, fy, half] = await view(page);
    assert.ok(half < 0.1, `the program's path fills the view (half width ${half})`);
    assert.ok(Math.abs(fx + 0.36) < half && Math.abs(fy + 0.39) < half);
    await close(page, "zoom");
  });
});

describe("a page that cannot compute says so", () => {
  // Each file the worker needs, blocked: the page says what failed, and a
  // request for a run ends in that message, never in "running…" for ever.
  for (const file of ["worker.js", "adam.js", "session.js"]) {
    test(`${file} blocked`, async () => {
      const page = await shared.browser.newPage();
      await page.route(`**/${file}`, (route) => route.abort());
      await page.goto(`${shared.site.url}?run=program`);
      await page.waitForFunction(() => !document.getElementById("page-error").hidden, null, { timeout: 30000 });
      assert.match(await text(page, "page-error"), /^The page cannot compute: .*worker\.js, session\.js and adam\.js/);
      assert.notEqual(await text(page, "reason"), "running…");
      await page.close();
    });
  }
});

test("the pages logged no console error", () => {
  assert.deepEqual(consoleErrors, []);
});
