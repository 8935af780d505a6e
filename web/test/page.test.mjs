// The explorer page in headless Chromium (browser.mjs): the program's run,
// the fields, the learner's cases, multi-starts, the replay, comparisons,
// sweeps, and a page that cannot compute.
//
// Expected values come from the native programs (explore, explore --trace,
// multistart), from PyTorch running the page's script, and from the
// expected file.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, test } from "node:test";
import { close, consoleErrors, explored, open, report, settled, shared, text, view } from "./browser.mjs";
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
  for (const options of comparable) {
    test(`explore ${options.join(" ")} and the page print the same run`, async () => {
      const query = new URLSearchParams({ run: "1" });
      for (let i = 0; i < options.length; i += 2) {
        query.set(options[i].slice(2), options[i + 1]);
      }
      const page = await open(`?${query}`);
      const run = await settled(page);
      const native = explore(options);
      assert.equal(run.lines, native.lines);
      assert.equal(run.reason, native.reason);
      assert.equal(run.finalValue, native.finalValue);
      await close(page, options.join(" "));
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

// The learner's cases: each was a defect, each row shows it mended.
describe("the learner's cases", () => {
  test("α = 0.5 at the largest limit: responsive, the lines kept compactly and downloaded whole", async () => {
    const page = await open("?alpha=0.5&limit=1000000");
    const started = Date.now();
    await page.click("#run");
    const run = await settled(page);
    const wall = Date.now() - started;
    assert.equal(run.reason, "iteration limit");
    assert.equal(run.iterations, "1000000");
    const shown = Number(/^(\d+) ms from the request to the drawn outcome/.exec(await text(page, "timing"))[1]);
    assert.ok(shown > 0 && shown <= wall, `the time shown, ${shown} ms, is within the ${wall} ms the test waited`);
    assert.match(await text(page, "lines-note"), /Lines 999001 to 1000000 of 1000000/);
    const window = await text(page, "lines");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const all = readFileSync(await download.path(), "utf8");
    assert.equal(all.split("\n").length - 1, 1000000);
    assert.ok(all.endsWith(window), "the window holds the download's last lines");
    // A chaotic run (glibc's and musl's maths part at line 322): the page's
    // portable maths give explore --maths portable's million lines.
    assert.equal(all, explore(["--alpha", "0.5", "--limit", "1000000"]).lines);
    // The page's JavaScript heap and the array buffers it holds (the run's
    // path and steps live there), after a collection.
    const client = await page.context().newCDPSession(page);
    await client.send("HeapProfiler.collectGarbage");
    const usage = await client.send("Runtime.getHeapUsage");
    const heap = (usage.usedSize + (usage.backingStorageSize ?? 0)) / 2 ** 20;
    const module = Number(/module's memory: (\d+) MB/.exec(await text(page, "timing"))[1]);
    assert.ok(heap < 256 && module < 256, `memory: page heap ${heap} MB, module ${module} MB`);
    const longest = await close(page, "α = 0.5, limit 1,000,000");
    report.push(`α = 0.5, 1,000,000 iterations: ${shown} ms to the drawn outcome; longest main-thread task ${longest} ms`
                + ` (0: none over 50 ms); page heap and buffers ${heap.toFixed(1)} MB after the download, the run's module ${module} MB`);
  });

  test("α = 10, as a student tries it: explore --maths portable's 100,000 lines and end", async () => {
    const page = await open("?alpha=10&run=1");
    const run = await settled(page);
    const native = explore(["--alpha", "10"]);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    assert.equal(readFileSync(await download.path(), "utf8"), native.lines);
    assert.equal(run.finalValue, native.finalValue);
    await close(page, "α = 10");
  });

  test("α = 0.0000005, limit 1,000,000: converges at 167,662 with a drawn plot and every control back", async () => {
    const page = await open("?alpha=0.0000005&limit=1000000&run=1");
    const run = await settled(page);
    assert.equal(run.reason, "converged");
    assert.equal(run.iterations, "167662");
    assert.equal(await text(page, "value-note"), "");
    assert.equal(await page.getAttribute("#stop", "aria-disabled"), "true");
    assert.equal(await page.getAttribute("#download", "aria-disabled"), "false");
    await close(page, "167,662");
  });

  // How often the progress is shown is a time, measured by the benchmark
  // (bench.mjs); here, that it is shown as the runs go.
  test("progress shown as the runs go, and Stop keeps what was computed", async () => {
    const page = await open("?run=program");
    await settled(page);
    await page.fill("#alpha", "0.5");
    await page.fill("#limit", "1000000");
    for (const method of ["gd", "momentum", "rmsprop", "adagrad"]) {
      await page.check(`input[name="compare"][value="${method}"]`);
    }
    await page.evaluate(() => {
      window.changes = [];
      new MutationObserver(() => window.changes.push([performance.now(), document.getElementById("progress").textContent]))
        .observe(document.getElementById("progress"), { childList: true, characterData: true, subtree: true });
    });
    await page.click("#run");
    assert.equal(await text(page, "final-value"), "", "nothing of the run before stays on screen");
    await settled(page);
    const changes = await page.evaluate(() => window.changes);
    const gaps = changes.slice(1).map(([t], i) => t - changes[i][0]);
    assert.ok(gaps.length >= 5, `progress shown ${changes.length} times: ${changes.map(([, words]) => words).join(" | ")}`);
    report.push(`five runs of 1,000,000 iterations: progress shown every ${Math.round(Math.max(...gaps))} ms at most`);
    assert.equal((await page.$$eval("#legend li", (items) => items.map((i) => i.textContent))).length, 5);

    // Stopped while the chosen method's run goes on: the part computed is
    // kept, replayed and written, and nothing of the finished run stays.
    await page.uncheck('input[name="compare"][value="gd"]');
    await page.click("#run");
    await page.waitForFunction(() => /reached/.test(document.getElementById("progress").textContent));
    await page.click("#stop");
    const reason = await text(page, "reason");
    const k = Number(/stopped by you at iteration (\d+)/.exec(reason)?.[1]);
    assert.ok(k > 0 && k < 1000000, reason);
    await settled(page);
    assert.equal(await text(page, "iterations"), String(k));
    assert.equal(await text(page, "position"), `iteration ${k} of ${k}`);
    assert.match(await text(page, "legend"), /^Adam: \d+ iterations, stopped/);
    assert.match(await text(page, "lines-note"), new RegExp(`of ${k},`));
    await close(page, "Stop");
  });

  test("β₁ = 1: the NaN is explained and left out of the plot", async () => {
    const page = await open("?beta1=1&run=1");
    const run = await settled(page);
    assert.equal(run.reason, "not a number");
    assert.match(await text(page, "beta1-note"), /β₁ ≥ 1/);
    assert.match(await text(page, "explanation"), /not a number from iteration 1 on: with β₁ = 1 the bias correction/);
    assert.match(await text(page, "value-note"), /Not finite from iteration 1 on/);
    // β₁ = 1.5 is another story, told from what happened: m grows by 1.5 a
    // step until it overflows, long after the first step.
    await page.fill("#beta1", "1.5");
    await page.fill("#limit", "3000");
    await page.click("#run");
    await page.waitForFunction(() => document.getElementById("explanation").textContent.includes("1.5"));
    const said = await text(page, "explanation");
    assert.match(said, /from iteration [0-9]{4} on: with β₁ = 1.5 > 1 the moment m is multiplied by 1.5 each step/);
    assert.doesNotMatch(said, /first step/);
    await close(page, "β₁ = 1");
  });

  test("a path that leaves the square is followed by the view", async () => {
    const page = await open("?alpha=0.34&run=1");
    await settled(page);
    const [x, y] = (await text(page, "final-point")).split(", ").map(Number);
    assert.ok(Math.abs(x) > 2, `the run ends at (${x}, ${y})`);
    const [cx, cy, half] = await view(page);
    assert.ok(Math.abs(x - cx) <= half && Math.abs(y - cy) <= half, `(${x}, ${y}) in the view ${[cx, cy, half]}`);
    await close(page, "α = 0.34");
  });

  test("the page says only what holds", async () => {
    const page = await open("");
    const words = (await text(page, "honesty")).replace(/\s+/g, " ");
    assert.doesNotMatch(words, /every line below is what the program computes/);
    assert.match(words, /each run is explore --maths portable's bytes, on any machine and in any browser/);
    assert.match(words, /can differ from the plain native explore in the last digits/);
    // What the page is for comes first, before any word on maths libraries.
    assert.equal(await page.evaluate(() => document.querySelector("header p:not([hidden])").id), "purpose");
    const longest = await close(page, "words");
    report.push(`the page's load alone: longest main-thread task ${longest} ms`);
  });

  test("a phone: no horizontal scroll at 390 px, the map whole", async () => {
    const page = await open("?run=program", { width: 390, height: 844 });
    await settled(page);
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390));
    const map = await page.locator("#map").boundingBox();
    assert.ok(map.x >= 0 && map.x + map.width <= 390, `the map spans ${map.x} to ${map.x + map.width}`);
    for (const id of ["run", "stop", "multistart", "play"]) {
      const box = await page.locator(`#${id}`).boundingBox();
      assert.ok(box.x + box.width <= 390, `#${id} on screen`);
    }
    // The state's caption and its second column are in view, not scrolled out of their box.
    await page.waitForSelector("#state td");
    for (const selector of ["#state caption", "#state tr[data-column] td:last-child"]) {
      const box = await page.locator(selector).first().boundingBox();
      assert.ok(box.x >= 0 && box.x + box.width <= 390, `${selector} spans ${box.x} to ${box.x + box.width}`);
    }
    await close(page, "390 px");
  });

  test("keyboard: the map takes arrows and Enter, focus stays, Enter in starts runs the multi-start", async () => {
    const page = await open("?starts=3");
    await page.focus("#map");
    for (const key of ["ArrowRight", "ArrowRight", "ArrowUp"]) {
      await page.keyboard.press(key);
    }
    assert.match(await text(page, "cursor-note"), /cursor at/);
    await page.keyboard.press("Enter");
    await settled(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), "map");
    assert.equal(await text(page, "reason"), "converged");
    await page.focus("#run");
    await page.keyboard.press("Enter");
    await settled(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), "run");
    await page.focus("#starts");
    await page.keyboard.press("Enter");
    await settled(page);
    assert.match(await text(page, "summary"), /^3 starts: /);
    assert.equal(await page.evaluate(() => document.activeElement.id), "starts");
    assert.equal(await page.getAttribute("#reason", "aria-live"), "polite");
    await close(page, "keyboard");
  });

  test("dark mode is honoured", async () => {
    const page = await open("", { colorScheme: "dark" });
    const [r, g, b] = (await page.evaluate(() => getComputedStyle(document.body).backgroundColor)).match(/\d+/g).map(Number);
    assert.ok(r + g + b < 150, `background rgb(${r}, ${g}, ${b})`);
    await close(page, "dark");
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
  for (const [query, options, below, minimum] of cases) {
    test(`${query}: the summary counts what multistart's table shows`, async () => {
      const page = await open(query);
      await page.click("#multistart");
      await settled(page);
      const runs = multistartRuns(options);
      const converged = runs.filter((r) => r.reason === "converged");
      const global = converged.filter((r) => r.value < below).length;
      assert.equal(await text(page, "summary"),
                   `${plural(runs.length, "start", "starts")}: ${plural(converged.length, "run", "runs")} converged, `
                   + `${global} of them at the global minimum ${minimum}; `
                   + `${plural(runs.length - converged.length, "run", "runs")} did not converge (grey)`);
      await close(page, query);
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
  for (const [query, k] of cases) {
    test(`${query}: the state is explore --trace's row ${k}`, async () => {
      const page = await open(query);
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
      await close(page, query);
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
  ];
  for (const query of cases) {
    test(`${query}: explore's lines, outcome and the landscape's minima`, async () => {
      const page = await open(query);
      const run = await settled(page);
      const native = explore([...explored(query), "--maths", "portable"]);
      assert.equal(run.lines, native.lines);
      assert.equal(run.reason, native.reason);
      assert.equal(run.finalValue, native.finalValue);
      assert.ok((await text(page, "landscape-title")).length > 0);
      assert.equal(await page.evaluate(() => document.querySelectorAll("#legend li").length), 1);
      await close(page, query);
    });
  }

  // A compared method takes the shown method's fields for the parameters they
  // share (α here) and its own defaults for the rest (momentum's μ = 0.9,
  // RMSProp's momentum 0).
  test("compared methods run from the same start, each in the legend with explore's outcome", async () => {
    const query = "?problem=elliptic&method=gd&alpha=0.4&compare=momentum,rmsprop,adagrad&run=1";
    const page = await open(query);
    await settled(page);
    const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
    const labels = { gd: "gradient descent", momentum: "momentum", rmsprop: "RMSProp", adagrad: "AdaGrad" };
    assert.equal(legend.length, 4);
    ["gd", "momentum", "rmsprop", "adagrad"].forEach((method, i) => {
      const native = explore(["--problem", "elliptic", "--method", method, "--alpha", "0.4"]);
      // The first is the run shown in the replay, the lines and the script.
      const shown = i === 0 ? " · shown in the replay, the lines and the script" : "";
      assert.equal(legend[i], `${labels[method]}: ${native.iterations} iterations, ${native.reason}, f = ${native.finalValue}${shown}`);
    });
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
