// The explorer page in headless Chromium (browser.mjs): the learner's
// cases, each a defect once, each row showing it mended.
//
// Expected values come from the native explore (explore --maths portable
// among them).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, test } from "node:test";
import { close, consoleErrors, open, report, settled, text, view } from "./browser.mjs";
import { explore } from "./setup.mjs";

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
    // Stop is clicked in the page as soon as the run's progress is shown,
    // so that the click cannot arrive after the run has ended on a busy
    // machine.
    await page.uncheck('input[name="compare"][value="gd"]');
    await page.evaluate(() => {
      const progress = document.getElementById("progress");
      new MutationObserver((_, observer) => {
        if (/^Adam, run 1 of 4: iteration .* reached$/.test(progress.textContent)) {
          observer.disconnect();
          document.getElementById("stop").click();
        }
      }).observe(progress, { childList: true, characterData: true, subtree: true });
    });
    await page.click("#run");
    await page.waitForFunction(() => /stopped by you/.test(document.getElementById("reason").textContent));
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
    const page = await open("?run=program&iteration=500", { width: 390, height: 844 });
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
    // Run within reach under the map, not after every field; each state value on one line, never wrapped mid-number.
    const run = await page.locator("#run").boundingBox();
    assert.ok(run.y - (map.y + map.height) < 600, `Run is ${run.y - (map.y + map.height)} px below the map`);
    const cells = await page.$$eval("#state tr[data-column] td", (list) => list.map((td) => {
      const range = document.createRange();
      range.selectNodeContents(td);
      return { text: td.textContent, lines: new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size };
    }));
    for (const cell of cells) {
      assert.equal(cell.lines, 1, `${cell.text} on ${cell.lines} lines`);
    }
    // No number of many digits anywhere on the page (the update written out, the legend, the outcome) wrapped inside it.
    await page.waitForFunction(() => document.querySelectorAll("#formulas .update-line").length > 0);
    const split = await page.evaluate(() => {
      const found = [];
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (const m of node.textContent.matchAll(/-?\d+\.\d{6,}(e-?\d+)?/g)) {
          const range = document.createRange();
          range.setStart(node, m.index);
          range.setEnd(node, m.index + m[0].length);
          if (new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1) {
            found.push(m[0]);
          }
        }
      }
      return found;
    });
    assert.deepEqual(split, [], "numbers wrapped inside");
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

test("the pages logged no console error", () => {
  assert.deepEqual(consoleErrors, []);
});
