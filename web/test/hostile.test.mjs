// Hostile runs in headless Chromium (browser.mjs): values that overflow to
// 1e308 and beyond, paths that escape by twelve decades, a box 1e300 wide, a
// comparison stopped before its later runs start. Each must settle, leave
// the page answering, and show something true: the view where the path is,
// no iteration count below zero.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { close, consoleErrors, open, settled, text, view } from "./browser.mjs";

// A page that froze fails its test at this limit, instead of holding the run.
const LIMIT = 90000;

// The page answers a script within a second: its main thread is free.
async function answering(page) {
  const started = Date.now();
  assert.equal(await page.evaluate(() => 1 + 1), 2);
  assert.ok(Date.now() - started < 1000, `the page took ${Date.now() - started} ms to answer`);
}

describe("hostile runs", () => {
  // Gradient descent on the elliptic bowl with too large a step: f grows
  // past 1e308, then is infinite, then not a number.
  for (const query of ["?method=gd&problem=elliptic&alpha=1&run=1", "?method=gd&problem=elliptic&alpha=0.51&run=1",
                       "?method=gd&problem=elliptic&alpha=0.51&limit=9020&run=1"]) {
    test(`${query} settles and says where the value stopped being finite`, { timeout: LIMIT }, async () => {
      const page = await open(query);
      const run = await settled(page, 30000);
      // At 9,020 iterations f is still finite, near 1e308: the plot's axis reaches the largest decade.
      if (!query.includes("limit")) {
        assert.equal(run.reason, "not a number");
        assert.match(await text(page, "value-note"), /^Not finite from iteration \d+ on/);
      }
      await answering(page);
      await close(page, query);
    });
  }

  test("a path escaping to 3e12 is fitted, and the whole of a box 1e300 wide is shown", { timeout: LIMIT }, async () => {
    const function_ = encodeURIComponent("x^2 - y^2");
    const page = await open(`?problem=function&function=${function_}&box=-2,2,-2,2&start=1,0.001&alpha=0.1&limit=200&method=gd&run=1`);
    await settled(page);
    const [, cy, half] = await view(page);
    assert.ok(cy > 1e12 && half > 1e12, `the view is centred at y = ${cy}, ${half} wide: the path is in it`);
    await answering(page);
    await close(page, "escaping path");

    const wide = await open("?problem=function&box=-1e300,1e300,-1,1");
    await wide.click("#reset-view");
    const [, , wholeHalf] = await view(wide);
    assert.ok(wholeHalf >= 1e300, `"Whole box" shows ${wholeHalf} to each side`);
    await answering(wide);
    await close(wide, "a box 1e300 wide");
  });

  test("a comparison stopped before its later runs start says so, with no count below zero", { timeout: LIMIT }, async () => {
    const page = await open("?method=adam&compare=gd,momentum,rmsprop&limit=1000000&alpha=0.5");
    await page.waitForFunction(() => document.getElementById("reason").textContent === "not run");
    // Stop at the first progress shown, from inside the page, while the first run goes on.
    await page.evaluate(() => new Promise((resolve) => {
      const progress = document.getElementById("progress");
      const observer = new MutationObserver(() => {
        if (/reached/.test(progress.textContent)) {
          observer.disconnect();
          document.getElementById("stop").click();
          resolve();
        }
      });
      observer.observe(progress, { childList: true, characterData: true, subtree: true });
      document.getElementById("run").click();
    }));
    await settled(page);
    const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
    assert.equal(legend.length, 4);
    assert.ok(legend.every((line) => !/-\d/.test(line)), legend.join(" | "));
    assert.ok(legend.some((line) => /stopped before it started/.test(line)), legend.join(" | "));
    await answering(page);
    await close(page, "stopped comparison");
  });

  test("the step plot of a compared run shown draws its steps", { timeout: LIMIT }, async () => {
    const page = await open("?method=rmsprop&compare=adam&run=1&show=adam");
    await settled(page);
    // Pixels of the shown run's colour on the step plot (its two steps solid and dashed), and
    // none of the other run's.
    const coloured = await page.evaluate(() => {
      const canvas = document.getElementById("steps");
      const want = [...document.querySelectorAll("#legend li")].reverse().map((li) => getComputedStyle(li).getPropertyValue("--swatch").trim());
      const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      return want.map((hex) => {
        const [r, g, b] = rgb(hex);
        let n = 0;
        for (let k = 0; k < data.length; k += 4) {
          n += data[k] === r && data[k + 1] === g && data[k + 2] === b ? 1 : 0;
        }
        return n;
      });
    });
    assert.ok(coloured[0] > 50 && coloured[1] === 0, `pixels of Adam's colour and RMSProp's: ${coloured}`);
    await close(page, "step plot of a compared run");
  });

  test("no console error on any hostile page", () => {
    assert.deepEqual(consoleErrors, []);
  });
});
