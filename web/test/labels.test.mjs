// Every label inside its canvas and no two overlapping, at hostile
// addresses, in headless Chromium (browser.mjs). The test records each
// fillText of the page's canvases (its box from measureText and the
// context's transform), from the last time the canvas was cleared whole,
// and checks the boxes; the page's code is not touched.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { close, consoleErrors, onePage, settled, text } from "./browser.mjs";

// An init script: window.labels(id) gives the boxes of the text drawn on
// canvas id since it was last cleared whole.
function recordLabels() {
  const drawn = new WeakMap();
  const proto = CanvasRenderingContext2D.prototype;
  const whole = (c, x, y, w, h) => x <= 0 && y <= 0 && x + w >= c.canvas.width && y + h >= c.canvas.height;
  for (const name of ["fillRect", "clearRect"]) {
    const original = proto[name];
    proto[name] = function (x, y, w, h) {
      if (whole(this, x, y, w, h)) {
        drawn.set(this.canvas, []);
      }
      return original.call(this, x, y, w, h);
    };
  }
  const fillText = proto.fillText;
  proto.fillText = function (text, x, y, ...rest) {
    const m = this.measureText(text);
    const align = this.textAlign;
    const left = align === "center" ? x - m.width / 2 : align === "right" || align === "end" ? x - m.width : x;
    const t = this.getTransform();
    const corners = [[left, y - m.actualBoundingBoxAscent], [left + m.width, y - m.actualBoundingBoxAscent],
                     [left, y + m.actualBoundingBoxDescent], [left + m.width, y + m.actualBoundingBoxDescent]]
      .map(([u, v]) => [t.a * u + t.c * v + t.e, t.b * u + t.d * v + t.f]);
    const xs = corners.map((p) => p[0]);
    const ys = corners.map((p) => p[1]);
    const list = drawn.get(this.canvas) ?? [];
    // The font's size in the canvas's pixels (its transform's scale times the font's px).
    const px = Number(/(\d+(?:\.\d+)?)px/.exec(this.font)?.[1] ?? 0) * Math.hypot(t.a, t.b);
    list.push({ text: String(text), x0: Math.min(...xs), x1: Math.max(...xs), y0: Math.min(...ys), y1: Math.max(...ys), px });
    drawn.set(this.canvas, list);
    return fillText.call(this, text, x, y, ...rest);
  };
  window.labels = (id) => {
    const canvas = document.getElementById(id);
    return { width: canvas.width, height: canvas.height, boxes: drawn.get(canvas) ?? [],
             shown: canvas.getBoundingClientRect().width / canvas.width };
  };
}

// The hostile addresses: a view 1e200 wide where f overflows, a view a
// millionth wide far from the origin, a typed function down to −1.3e64, a
// path escaping to 3e12, values past 1e308, a box 1e300 wide.
const CASES = [
  ["a view 1e200 wide", "?view=0,0,1e200", ["map-paths"]],
  ["a view a millionth wide at 3.4e12", "?view=3.4e12,-1.9355099,1e-6", ["map-paths"]],
  ["f down to −1.3e64", `?problem=function&function=${encodeURIComponent("-1.3e64*(x^2+y^2)")}&box=-1,1,-1,1`, ["map-paths"]],
  ["a path escaping to 3e12", `?problem=function&function=${encodeURIComponent("x^2 - y^2")}&box=-2,2,-2,2&start=1,0.001&alpha=0.1&limit=200&method=gd&run=1`,
   ["map-paths", "convergence", "steps"]],
  ["values past 1e308", "?method=gd&problem=elliptic&alpha=1&run=1", ["map-paths", "convergence", "steps"]],
  ["a box 1e300 wide", "?problem=function&box=-1e300,1e300,-1e300,1e300", ["map-paths"]],
  ["too fast beside just right", `?problem=elliptic&method=gd&alpha=0.05&compare=${encodeURIComponent("gd(alpha=0.3),gd(alpha=0.51)")}&run=1`,
   ["map-paths", "convergence", "steps"]],
];

const overlap = (a, b) => a.x0 < b.x1 - 1 && b.x0 < a.x1 - 1 && a.y0 < b.y1 - 1 && b.y0 < a.y1 - 1;

describe("every label inside its canvas, none over another", () => {
  // On a wide screen and on a phone (390×844, where a label's text must
  // still be 9 CSS pixels at least to be read).
  for (const [screen, size, least] of [["a wide screen", { width: 1280, height: 1100 }, 0], ["a phone", { width: 390, height: 844 }, 9]]) {
  test(`at each hostile address, on ${screen}`, async () => {
    const table = onePage(`labels at hostile addresses on ${screen}`, { init: [recordLabels], ...size });
    const wrong = [];
    for (const [what, query, canvases] of CASES) {
      const page = await table.at(query);
      if (query.includes("run=1")) {
        await settled(page);
      }
      await page.waitForFunction(() => document.getElementById("map").getAttribute("aria-busy") === "false", null, { timeout: 30000 });
      await page.waitForTimeout(400);
      for (const id of canvases) {
        const { width, height, boxes, shown } = await page.evaluate((canvas) => window.labels(canvas), id);
        if (boxes.length === 0) {
          wrong.push(`${what}, ${id}: no label drawn`);
        }
        for (const b of boxes.filter((box) => box.px * shown < least)) {
          wrong.push(`${what}, ${id}: "${b.text}" is ${(b.px * shown).toFixed(1)} px on the screen`);
        }
        for (const b of boxes) {
          if (!(b.x0 >= -0.5 && b.x1 <= width + 0.5 && b.y0 >= -0.5 && b.y1 <= height + 0.5)) {
            wrong.push(`${what}, ${id}: "${b.text}" at ${b.x0.toFixed(1)}..${b.x1.toFixed(1)} × ${b.y0.toFixed(1)}..${b.y1.toFixed(1)} leaves the canvas ${width}×${height}`);
          }
        }
        for (let i = 0; i < boxes.length; i++) {
          for (let j = i + 1; j < boxes.length; j++) {
            if (overlap(boxes[i], boxes[j])) {
              wrong.push(`${what}, ${id}: "${boxes[i].text}" over "${boxes[j].text}"`);
            }
          }
        }
      }
    }
    await table.close();
    assert.deepEqual(wrong, []);
  });
  }

  // What the captions and axis names say where f overflows or is huge: the
  // overflow said, and an offset from a negative value written as a sum
  // ("f + 3.13e64", "y + 1.9355099"), never "f − -3.13e64". The lowest f on
  // the grid of −1.3e64·(x² + y²) is at a corner of the view, which holds
  // the box [−1, 1]² with a margin: by hand about −1.3e64 · 2 · 1.1² ≈ −3.1e64.
  test("the captions and the axes' names say what holds where f overflows or is huge", async () => {
    const table = onePage("captions at hostile addresses", { init: [recordLabels] });
    const cases = [
      ["?view=0,0,1e200", "scale-note", /^Colours: f is \+∞ \(it overflows\) at every point of the map's grid, drawn as the brightest colour\. .*no value of f in this view is finite\.$/],
      [`?problem=function&function=${encodeURIComponent("-1.3e64*(x^2+y^2)")}&box=-1,1,-1,1`, "scale-note",
       /^Colours: log₁₀\(1 \+ f \+ 3\.\d+e64\), where -3\.\d+e64 is the lowest value of f on the map's grid/],
    ];
    for (const [query, id, said] of cases) {
      const page = await table.at(query);
      await page.waitForFunction(() => document.getElementById("map").getAttribute("aria-busy") === "false", null, { timeout: 30000 });
      await page.waitForTimeout(300);
      assert.match(await text(page, id), said, query);
      assert.doesNotMatch(await text(page, id), /− -/, query);
    }
    // A view a billionth wide at (1.5, −1.9355099): y is an offset from its base, a negative one written as a sum.
    const page = await table.at("?view=1.5,-1.9355099,1e-9");
    await page.waitForFunction(() => document.getElementById("map").getAttribute("aria-busy") === "false", null, { timeout: 30000 });
    await page.waitForTimeout(300);
    const names = (await page.evaluate(() => window.labels("map-paths"))).boxes.map((b) => b.text).filter((t) => /^[xy] /.test(t));
    const all = (await page.evaluate(() => window.labels("map-paths"))).boxes.map((b) => b.text);
    assert.ok(names.some((t) => /^y \+ 1\.93550/.test(t)), all.join(" | "));
    await table.close();
  });

  // A schedule's α drawn against the iteration on the step plot (in place of
  // the line at α, which a constant α has), and the state table's row of α
  // named by its symbol.
  test("the step plot draws α as a schedule set it, the state table names it α", async () => {
    const table = onePage("a schedule's α", { init: [recordLabels] });
    for (const [query, label, row] of [["?alpha=0.5&schedule=cosine:2000&limit=200&iteration=100&run=1", "α, scheduled", true],
                                       ["?alpha=0.5&limit=200&iteration=100&run=1", "α", false]]) {
      const page = await table.at(query);
      await settled(page);
      await page.waitForFunction(() => document.querySelector("#state caption")?.textContent.startsWith("iteration 100:"));
      const labels = (await page.evaluate(() => window.labels("steps"))).boxes.map((b) => b.text);
      assert.ok(labels.includes(label) && !labels.includes(label === "α" ? "α, scheduled" : "α"), `${query}: ${labels.join(" | ")}`);
      const rows = await page.$$eval("#state tr[data-column] th", (list) => list.map((th) => th.textContent));
      assert.equal(rows.includes("α"), row, rows.join(" "));
      assert.ok(!rows.includes("alpha"), rows.join(" "));
    }
    await table.close();
  });

  // gd with α = 0.1 on x² + y² multiplies the point by 0.8 an iteration
  // (x' = x − 0.1·2x), so its steps (0.2x) fall by 0.8 an iteration, past
  // 1e-17, until the gradient's squares underflow and the run converges
  // (explore: after 1,670 iterations; 0.5·0.8^1670 ≈ 7e-163, the last step
  // about 1.4e-163); a cosine schedule of period 1 has α = 0 at every other
  // iteration (explore's trace).
  test("steps below 1e-17 drawn where they are, steps and α of 0 said, a value still falling said", async () => {
    const tiny = `?problem=function&function=${encodeURIComponent("x^2+y^2")}&box=-1,1,-1,1&start=0.5,0.5&method=gd&alpha=0.1&tolerance=1e-300&limit=3000&run=1`;
    const table = onePage("what the plots say");
    let page = await table.at(tiny);
    await settled(page);
    const label = await page.getAttribute("#steps", "aria-label");
    assert.ok(Number(/from (\S+) to/.exec(label)[1]) <= 1e-160, label);

    page = await table.at("?alpha=0.5&schedule=cosine:1&limit=50&run=1");
    await settled(page);
    assert.match(await text(page, "steps-note"), /α is 0 at \d+ iterations.*not drawn, a log axis has no 0/);
    // α drawn as a line where it is not 0, never a dark block over the plot: few dark pixels.
    const dark = await page.evaluate(() => {
      const canvas = document.getElementById("steps");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let n = 0;
      for (let k = 0; k < data.length; k += 4) {
        n += data[k] < 80 && data[k + 1] < 80 && data[k + 2] < 80 ? 1 : 0;
      }
      return n / (data.length / 4);
    });
    assert.ok(dark < 0.05, `dark pixels: ${(100 * dark).toFixed(1)} % of the step plot`);

    // f = −x falls without end: after 100 iterations of gd it is still falling.
    page = await table.at(`?problem=function&function=${encodeURIComponent("-x")}&box=-1,1,-1,1&start=0,0&method=gd&alpha=0.1&limit=100&run=1`);
    await settled(page);
    assert.match(await text(page, "value-note"), /still falling at its last iteration, its lowest: the plot reaches 0 there because m is that value, not because the run converged/);
    await table.close();
  });

  // Gradient descent from (1, 0) on x² − y²: y stays 0, x shrinks to the
  // saddle at the origin, where f = −y² curves down in y (by hand: f(0, ±d)
  // = −d² < 0 = f(0, 0)). From (0.5, 0.5) on x² + y² the end is a minimum.
  test("a run that converges on a saddle is said to, one at a minimum is not", async () => {
    const table = onePage("a saddle");
    for (const [fn, start, said] of [["x^2 - y^2", "1,0", true], ["x^2 + y^2", "0.5,0.5", false]]) {
      const page = await table.at(`?problem=function&function=${encodeURIComponent(fn)}&box=-2,2,-2,2&start=${start}&method=gd&alpha=0.1&run=1`);
      const run = await settled(page);
      assert.equal(run.reason, "converged");
      if (said) {
        await page.waitForFunction(() => /saddle/.test(document.getElementById("explanation").textContent));
        assert.match(await text(page, "explanation"), /curves down in y: f is lower on both sides of its end, 0\.004 away\. The end is a saddle or a ridge, not a minimum/);
      } else {
        await page.waitForTimeout(500);
        assert.doesNotMatch(await text(page, "explanation"), /saddle/);
      }
    }
    await table.close();
  });

  test("no console error", () => {
    assert.deepEqual(consoleErrors, []);
  });
});
