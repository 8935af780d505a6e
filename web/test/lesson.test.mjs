// What a teacher presents with, in headless Chromium (browser.mjs): one
// method at several parameter sets on one map, PyTorch's Adam defaults,
// contour lines, fewer digits, a lesson presented. Expected lines come from the native explore
// and the expected file.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { LESSONS } from "../exercises.js";
import { address, close, consoleErrors, onePage, open, settled, text } from "./browser.mjs";
import { readFileSync } from "node:fs";
import { EXPECTED, explore } from "./setup.mjs";

describe("a teacher's comparisons and settings", () => {
  test("one method at three step sizes: each run is explore's, labelled by what differs", async () => {
    const base = "problem=elliptic&method=gd&alpha=0.01&limit=300";
    const compare = encodeURIComponent("gd(alpha=0.3),gd(alpha=0.45)");
    const table = onePage("three step sizes");
    for (const [show, alpha] of [["0", "0.01"], ["1", "0.3"], ["2", "0.45"]]) {
      const page = await table.at(`?${base}&compare=${compare}&show=${show}&run=1`);
      const run = await settled(page);
      const native = explore(["--problem", "elliptic", "--method", "gd", "--alpha", alpha, "--limit", "300"]);
      assert.equal(run.lines, native.lines, `the run with α = ${alpha}`);
      const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
      assert.equal(legend.length, 3);
      assert.match(legend[1], /\(α = 0\.3\)/);
      assert.match(legend[2], /\(α = 0\.45\)/);
      // The address keeps the runs and which is shown (by its place: the method names three).
      const link = await address(page);
      assert.equal(link.searchParams.get("compare"), "gd(alpha=0.3),gd(alpha=0.45)");
      assert.equal(link.searchParams.get("show"), show === "0" ? null : show);
    }
    await table.close();
  });

  test("a compared run with a parameter its method lacks is refused beside the field", async () => {
    const page = await open("?method=gd");
    await page.fill("#compare-with", "gd(beta1=0.5)");
    await page.click("#run");
    assert.match(await text(page, "compare-with-note"), /has no parameter 'beta1'/);
    assert.equal(await text(page, "reason"), "not run");
    await close(page, "a bad compared run");
  });

  test("PyTorch's Adam defaults in the fields, and which defaults are the program's", async () => {
    const page = await open("?method=gd");
    assert.match(await text(page, "defaults-note"), /own defaults \(α = 0\.0001, β₁ = 0\.9, β₂ = 0\.99, ε = 0\.01\)/);
    await page.click("#preset-torch");
    const fields = await page.$$eval(["#method", "#alpha", "#beta1", "#beta2", "#epsilon"].join(","),
                                     (list) => list.map((f) => f.value));
    assert.deepEqual(fields, ["adam", "0.001", "0.9", "0.999", "1e-8"]);
    await close(page, "PyTorch's defaults");
  });

  test("contour lines are drawn on the map when asked, and the address keeps them", async () => {
    const page = await open("?problem=elliptic");
    // The map once its background (from a worker) is drawn and has stopped changing.
    const map = () => document.getElementById("map-paths").toDataURL();
    const seen = [];
    while (seen.length < 3 || new Set(seen.slice(-3)).size > 1) {
      await page.waitForTimeout(600);
      seen.push(await page.evaluate(map));
    }
    const plain = seen.at(-1);
    await page.check("#contours");
    await page.waitForFunction((before) => document.getElementById("map-paths").toDataURL() !== before, plain,
                               { polling: 200, timeout: 30000 });
    await page.waitForTimeout(300);
    assert.match(await page.getAttribute("#permalink", "href"), /[?&]contours=1(&|$)/);
    await page.uncheck("#contours");
    await page.waitForFunction((before) => document.getElementById("map-paths").toDataURL() === before, plain,
                               { polling: 200, timeout: 30000 });
    await close(page, "contours");
  });

  test("digits=4 shortens the state, the update and the legend, never the lines or the download", async () => {
    const page = await open("?run=program&iteration=500&digits=4");
    const run = await settled(page);
    assert.equal(run.lines, EXPECTED);
    await page.waitForFunction(() => document.querySelector("#state caption")?.textContent.startsWith("iteration 500:"));
    const cells = await page.$$eval("#state td", (list) => list.map((c) => c.textContent));
    assert.ok(cells.length > 0 && cells.every((c) => c.replace(/^-|e.*$|\./g, "").replace(/^0+/, "").length <= 4), cells.join(" "));
    // Below 0.001 as 4.981e-6, never 0.000004981 beside 2.424e-7; the caption's point in 4 digits too.
    assert.ok(cells.every((c) => !/^-?0\.000/.test(c)), cells.join(" "));
    const caption = await page.textContent("#state caption");
    for (const n of caption.match(/-?\d[\d.]*(e-?\d+)?/g).filter((t) => t.includes("."))) {
      assert.ok(n.replace(/^-|e.*$|\./g, "").replace(/^0+/, "").length <= 4, `${n} in "${caption}"`);
    }
    // β₁ as the run held it, 0.90000000000000002 in 17 digits, reads 0.9.
    assert.match(await text(page, "formulas"), /\(0\.9·/);
    assert.doesNotMatch(await text(page, "formulas"), /0\.90000000000000002/);
    assert.match(await text(page, "legend"), /f = -1\.758/);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    assert.equal(readFileSync(await download.path(), "utf8"), EXPECTED);
    await page.selectOption("#digits", "");
    await page.waitForFunction(() => /0\.90000000000000002/.test(document.getElementById("formulas").textContent));
    await close(page, "digits");
  });

  test("a lesson steps with Next, Previous and the arrow keys, presented full screen", async () => {
    const page = await open("?lesson=tour&step=1&present=1");
    await settled(page);
    const steps = LESSONS.tour.steps;
    const at = async (k) => {
      await page.waitForFunction((want) => new URL(document.getElementById("permalink").href).searchParams.get("step") === want,
                                 String(k));
      await settled(page);
      assert.equal(await text(page, "exercise-note"), steps[k - 1].look);
      assert.match(await text(page, "lesson-position"), new RegExp(`step ${k} of ${steps.length}`));
    };
    await at(1);
    assert.equal(await page.evaluate(() => document.body.classList.contains("presenting")), true);
    assert.equal(await page.isVisible("#parameters"), false, "the form is hidden while presenting");
    await page.keyboard.press("ArrowRight");
    await at(2);
    await page.click("#lesson-next");
    await at(3);
    await page.keyboard.press("ArrowLeft");
    await at(2);
    await page.click("#lesson-previous");
    await at(1);
    assert.equal(await page.isDisabled("#lesson-previous"), true);
    await page.click("#present");
    assert.equal(await page.evaluate(() => document.body.classList.contains("presenting")), false);
    assert.equal(await page.isVisible("#parameters"), true);
    await close(page, "a lesson presented");
  });

  test("Play moves every run's marker at once, to the longest run's end, at the speed chosen", async () => {
    // Adam stops long before gradient descent's 300 iterations at this α.
    const page = await open(`?problem=elliptic&method=adam&alpha=0.1&limit=300&compare=${encodeURIComponent("gd(alpha=0.01)")}&run=1`);
    await settled(page);
    const native = explore(["--problem", "elliptic", "--method", "adam", "--alpha", "0.1", "--limit", "300"]);
    const longest = explore(["--problem", "elliptic", "--method", "gd", "--alpha", "0.01", "--limit", "300"]).iterations;
    assert.ok(native.iterations < longest, `${native.iterations} < ${longest}`);
    await page.selectOption("#speed", "4");
    await page.click("#play");
    await page.waitForFunction(() => document.getElementById("play").textContent === "Play", null, { timeout: 30000 });
    assert.equal(await text(page, "position"),
                 `iteration ${native.iterations} of ${native.iterations}; the other runs at iteration ${longest}`);
    // The compared run's marker, a dot of its colour, is on the overlay.
    const colour = await page.$$eval("#legend li", (items) => getComputedStyle(items[1]).getPropertyValue("--swatch").trim());
    const pixels = await page.evaluate((hex) => {
      const canvas = document.getElementById("map");
      const rgb = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let n = 0;
      for (let k = 0; k < data.length; k += 4) {
        n += data[k] === rgb[0] && data[k + 1] === rgb[1] && data[k + 2] === rgb[2] ? 1 : 0;
      }
      return n;
    }, colour);
    assert.ok(pixels > 10, `pixels of the compared run's marker: ${pixels}`);
    await close(page, "Play with a compared run");
  });

  // Before Play each path is whole; Play draws it as it reaches it, each run
  // at its own length (a run that has ended stays whole), and its end brings
  // back the whole picture. Measured as the pixels of the chosen method's
  // colour on the paths' canvas (the markers are on the overlay).
  test("Play draws each path as it reaches it, and the whole paths once it has reached the end", async () => {
    const page = await open(`?problem=elliptic&method=gd&alpha=0.01&limit=400&compare=${encodeURIComponent("gd(alpha=0.3)")}&run=1`);
    await settled(page);
    const inked = () => page.evaluate(() => {
      const hex = getComputedStyle(document.querySelector("#legend li")).getPropertyValue("--swatch").trim();
      const rgb = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
      const canvas = document.getElementById("map-paths");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let n = 0;
      for (let k = 0; k < data.length; k += 4) {
        n += Math.abs(data[k] - rgb[0]) + Math.abs(data[k + 1] - rgb[1]) + Math.abs(data[k + 2] - rgb[2]) < 30 ? 1 : 0;
      }
      return n;
    });
    const whole = await inked();
    assert.ok(whole > 100, `the whole path's pixels: ${whole}`);
    await page.selectOption("#speed", "0.25");
    await page.click("#play");
    await page.waitForFunction(() => /^iteration ([1-9]\d) of/.test(document.getElementById("position").textContent));
    await page.click("#play"); // Pause
    await page.waitForTimeout(300);
    const part = await inked();
    assert.ok(part < whole / 2, `a tenth of the way: ${part} of the whole path's ${whole} pixels drawn`);
    await page.selectOption("#speed", "4");
    await page.click("#play");
    await page.waitForFunction(() => document.getElementById("play").textContent === "Play", null, { timeout: 30000 });
    await page.waitForTimeout(300);
    // (Drawn at once, where the run drew it as it grew: the joins' pixels may differ.)
    const end = await inked();
    assert.ok(Math.abs(end - whole) < whole / 20, `the whole path again at Play's end: ${end} pixels, ${whole} before`);
    await close(page, "Play draws the paths");
  });

  test("the map and the plots are saved as a valid PNG and a valid SVG with the axes and the legend", async () => {
    const page = await open(`?problem=elliptic&method=gd&alpha=0.01&limit=300&compare=${encodeURIComponent("gd(alpha=0.3)")}&run=1`);
    await settled(page);
    await page.waitForTimeout(500);
    const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
    const saved = async (figure, format) => {
      const [download] = await Promise.all([page.waitForEvent("download"),
        page.click(`[data-figure="${figure}"][data-format="${format}"]`)]);
      assert.equal(download.suggestedFilename(), `adamopt-${figure}.${format}`);
      return readFileSync(await download.path());
    };
    for (const figure of ["map", "value", "steps"]) {
      const png = await saved(figure, "png");
      // The PNG signature, then the IHDR chunk with the canvas's width.
      assert.deepEqual([...png.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], figure);
      assert.equal(png.toString("latin1", 12, 16), "IHDR");
      assert.equal(png.readUInt32BE(16), 554);
      const svg = (await saved(figure, "svg")).toString("utf8");
      // Parsed by the browser's XML parser: well formed, an svg root, with paths and the words of the axes and legend.
      const read = await page.evaluate((text) => {
        const doc = new DOMParser().parseFromString(text, "image/svg+xml");
        return { error: doc.querySelector("parsererror")?.textContent ?? null, root: doc.documentElement.localName,
                 paths: doc.querySelectorAll("path").length, words: [...doc.querySelectorAll("text")].map((t) => t.textContent) };
      }, svg);
      assert.equal(read.error, null, figure);
      assert.equal(read.root, "svg");
      assert.ok(read.paths > 3, `${figure}: ${read.paths} paths`);
      const words = read.words.join(" ");
      const axis = { map: "x", value: "iteration", steps: "|step|, log scale" }[figure];
      assert.ok(read.words.includes(axis), `${figure}: no axis named ${axis}`);
      const runs = figure === "steps" ? [legend[0]] : legend;
      for (const line of runs) {
        assert.ok(words.replace(/ /g, "").includes(line.replace(/ /g, "")), `${figure}: legend line ${line} missing`);
      }
    }
    await close(page, "figures");
  });

  test("no console error", () => {
    assert.deepEqual(consoleErrors, []);
  });
});
