// Your own function on the explorer page, in headless Chromium
// (browser.mjs): expected values come from the native explore and from the
// expected file.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { close, consoleErrors, explored, open, settled, text } from "./browser.mjs";
import { EXPECTED, explore } from "./setup.mjs";

describe("your function", () => {
  test("the typed Rastrigin from its default start is the program's run", async () => {
    const page = await open("?problem=function&run=1");
    const run = await settled(page);
    assert.equal(run.lines, EXPECTED);
    assert.equal(await text(page, "gradient"), "∂f/∂x = 2*x - -sin(18*x)*18\n∂f/∂y = 2*y - -sin(18*y)*18");
    await close(page, "the typed Rastrigin");
  });

  test("a run that converges at once on a plateau says what the stopping rule saw", async () => {
    // exp(1000 x) at x = -0.5: the gradient, 1000 e^-500, is far below the tolerance.
    const query = new URLSearchParams({ problem: "function", function: "exp(x*1000)", method: "gd", start: "-0.5,0", run: "1" });
    const page = await open(`?${query}`);
    const run = await settled(page);
    const native = explore(explored(query.toString()));
    assert.equal(run.reason, native.reason);
    assert.equal(run.iterations, String(native.iterations));
    assert.match(await text(page, "explanation"), new RegExp(`^Converged after ${native.iterations} iterations?: the stopping rule `
      + "saw the root mean square of the gradient below the tolerance, 0\\.001, .*not that the point is a minimum\\.$"));
    await close(page, "a plateau");
  });

  test("a typed function runs as explore runs it, compared and replayed, and its link restores it", async () => {
    // The saddle of docs/functions.md, from beside the axis.
    const query = new URLSearchParams({ problem: "function", function: "x^2 - y^2 + y^4/4", box: "-2,2,-2,2", method: "gd",
                                        alpha: "0.1", tolerance: "1e-9", start: "1,1e-6", compare: "adam", iteration: "60", run: "1" });
    const page = await open(`?${query}`);
    const run = await settled(page);
    const native = explore(explored(query.toString()), true);
    assert.equal(run.lines, native.lines);
    assert.equal(run.finalValue, native.finalValue);
    assert.equal((await page.$$("#legend li")).length, 2);
    await page.waitForFunction(() => document.querySelector("#state caption")?.textContent.startsWith("iteration 60:"));
    assert.equal(await page.textContent("#state tr[data-column=gradient] td"), native.rows[59].gradient0);
    // The caption comes with the view's background, which a worker computes after the run.
    await page.waitForFunction(() => document.getElementById("map").getAttribute("aria-busy") === "false");
    assert.match(await text(page, "scale-note"), /lowest value of f on the map's grid \(this function's minimum is not known\)/);
    await page.waitForTimeout(300);
    const link = new URLSearchParams((await page.getAttribute("#permalink", "href")).slice(1));
    assert.equal(link.get("function"), "x^2 - y^2 + y^4/4");
    assert.equal(link.get("box"), "-2,2,-2,2");
    const again = await open(`?${link}`);
    assert.equal((await settled(again)).lines, run.lines);
    assert.equal(await again.inputValue("#function"), "x^2 - y^2 + y^4/4");
    await close(again, "a typed function's link");
    await close(page, "a typed function");
  });

  test("a formula that cannot be read has its column marked, and nothing runs", async () => {
    const page = await open("?problem=function&function=x%5E2 %2B 2y&method=gd");
    await page.click("#run");
    await page.waitForFunction(() => !document.getElementById("function-error").hidden);
    assert.equal(await text(page, "function-error"), "column 8: an operator is missing: write 2*y, not 2y\n  x^2 + 2y\n         ^\n");
    assert.equal(await page.getAttribute("#function", "aria-invalid"), "true");
    assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.getElementById("function").selectionStart]),
                     ["function", 7]);
    assert.equal(await text(page, "reason"), "not run");
    assert.equal(await text(page, "lines"), "");
    // Mended as it is typed: the error goes and the gradient shows.
    await page.fill("#function", "x^2 + 2*y");
    await page.waitForFunction(() => document.getElementById("function-error").hidden);
    assert.equal(await text(page, "gradient"), "∂f/∂x = 2*x\n∂f/∂y = 2");
    await close(page, "a bad formula");
  });

  test("a multi-start counts the distinct minima, and an α sweep runs", async () => {
    const query = "?problem=function&function=(x%5E2 - 1)%5E2 %2B y%5E2&box=-2,2,-2,2&method=gd&alpha=0.05&starts=40";
    const page = await open(`${query}&run=multistart`);
    await settled(page);
    // Two minima, (±1, 0); every start converges to one of them.
    assert.match(await text(page, "summary"), /^40 starts: 40 runs converged, at 2 distinct minima/);
    await page.fill("#sweep-from", "0.01");
    await page.fill("#sweep-to", "0.1");
    await page.click("#sweep");
    await settled(page);
    assert.match(await text(page, "sweep-summary"), /^9 values of α: /);
    await close(page, "batches on a typed function");
  });
});

test("the pages logged no console error", () => {
  assert.deepEqual(consoleErrors, []);
});
