// The explorer page in headless Chromium (browser.mjs): links that restore a run, a view, a
// multi-start and a sweep, the history, a change of landscape, and the
// screenshot of the docs. Expected values come from the native explore and
// from the expected file.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { close, consoleErrors, open, settled, text, view } from "./browser.mjs";
import { SCREENSHOT, explore } from "./setup.mjs";

// A map canvas's picture once the view's background is drawn (the map no
// longer aria-busy) and it has stopped changing (two reads 300 ms apart
// agree): on a busy machine the background comes later than on a quiet one.
async function drawnCanvas(page, id) {
  await page.waitForSelector('#map[aria-busy="false"]', { state: "attached" });
  let before = null;
  for (const until = Date.now() + 30000; Date.now() < until;) {
    await page.waitForTimeout(300);
    const now = await page.evaluate((canvas) => document.getElementById(canvas).toDataURL(), id);
    if (now === before) {
      return now;
    }
    before = now;
  }
  throw new Error(`#${id} kept changing for 30 s`);
}

describe("links and history", () => {
  test("a compared run can be shown below, and the link keeps it; runs of very different lengths share a log axis", async () => {
    // Adam's 1,239 iterations, momentum's 153 and AdaGrad's 100,000 (explore's counts at α = 0.0001).
    const page = await open("?compare=momentum,adagrad&run=1");
    await settled(page);
    assert.match(await page.getAttribute("#convergence", "aria-label"), /against the iteration, log scale$/);
    const momentum = explore(["--method", "momentum", "--alpha", "0.0001"]);
    await page.selectOption("#show", { label: "momentum" });
    await page.waitForFunction((n) => document.getElementById("position").textContent === `iteration ${n} of ${n}`, momentum.iterations);
    // The lines come from the worker after the replay has moved: waited for, they must be momentum's.
    for (const until = Date.now() + 30000; (await text(page, "lines")) !== momentum.lines && Date.now() < until;) {
      await page.waitForTimeout(200);
    }
    assert.equal(await text(page, "lines"), momentum.lines);
    assert.match(await text(page, "pytorch"), /torch\.optim\.SGD\(\[p\], lr=.*momentum=/);
    assert.match(await page.textContent("#legend li:nth-child(2)"), /^momentum: 153 iterations, .* shown in the replay, the lines and the script$/);
    await page.waitForTimeout(300);
    const link = new URLSearchParams((await page.getAttribute("#permalink", "href")).slice(1));
    assert.equal(link.get("show"), "momentum");
    const again = await open(`?${link}`);
    assert.equal((await settled(again)).lines, momentum.lines);
    assert.equal(await again.inputValue("#show"), "1");
    await close(again, "a shown run's link");
    await close(page, "a shown run");
  });

  test("a link reproduces the run and the view", async () => {
    const query = "?method=momentum&nesterov=1&momentum=0.8&problem=elliptic&alpha=0.01&compare=gd&limit=50&iteration=7&run=1";
    const page = await open(query);
    const run = await settled(page);
    assert.equal(await text(page, "position"), "iteration 7 of 50");
    assert.equal(await page.inputValue("#momentum"), "0.8");
    assert.ok(await page.isChecked("#nesterov"));
    await page.click("#zoom-in");
    const zoomed = await view(page);
    const link = await page.getAttribute("#permalink", "href");
    const params = new URLSearchParams(link.slice(1));
    for (const [key, value] of [["method", "momentum"], ["nesterov", "1"], ["compare", "gd"], ["problem", "elliptic"], ["iteration", "7"], ["run", "1"]]) {
      assert.equal(params.get(key), value, key);
    }
    const again = await open(link);
    const second = await settled(again);
    assert.equal(second.lines, run.lines);
    assert.equal(await text(again, "position"), "iteration 7 of 50");
    assert.deepEqual(await view(again), zoomed);
    assert.equal(await text(again, "state"), await text(page, "state"));
    await close(again, "the link");
    await close(page, "link");
  });

  test("a link holds a multi-start and an α sweep, and opens as that task", async () => {
    const page = await open("?problem=himmelblau&method=gd&alpha=0.01&starts=30");
    await page.click("#multistart");
    await settled(page);
    const summary = await text(page, "summary");
    await page.waitForTimeout(300);
    const link = new URLSearchParams((await page.getAttribute("#permalink", "href")).slice(1));
    assert.equal(link.get("run"), "multistart");
    const again = await open(`?${link}`);
    await settled(again);
    assert.equal(await text(again, "summary"), summary);
    await close(again, "multi-start link");
    await page.fill("#sweep-from", "0.1");
    await page.fill("#sweep-to", "0.2");
    await page.click("#sweep");
    await settled(page);
    const table = await text(page, "sweep-table");
    await page.waitForTimeout(300);
    const swept = new URLSearchParams((await page.getAttribute("#permalink", "href")).slice(1));
    assert.equal(swept.get("run"), "sweep");
    assert.equal(swept.get("sweep"), "0.1,0.2");
    const third = await open(`?${swept}`);
    await settled(third);
    assert.equal(await text(third, "sweep-table"), table);
    await close(third, "sweep link");
    await close(page, "links to batches");
  });

  test("each run is a history entry: Back and Forward bring the runs back", async () => {
    const page = await open("?run=program");
    const first = await settled(page);
    await page.fill("#alpha", "0.01");
    await page.click("#run");
    const second = await settled(page);
    assert.notEqual(second.lines, first.lines);
    await page.click("#multistart");
    await settled(page);
    // Each step waits for the entry's own fields or its cleared summary
    // before the run it brings back.
    const field = (id, value) => page.waitForFunction(([i, v]) => document.getElementById(i).value === v, [id, value]);
    await page.goBack();
    await page.waitForFunction(() => document.getElementById("summary").textContent === "");
    assert.equal((await settled(page)).lines, second.lines);
    await page.goBack();
    await field("alpha", "0.0001");
    assert.equal((await settled(page)).lines, first.lines);
    await page.goForward();
    await field("alpha", "0.01");
    assert.equal((await settled(page)).lines, second.lines);
    await close(page, "history");
  });

  test("another landscape clears the basin map and every outcome of the old one", async () => {
    const page = await open("?problem=himmelblau&starts=20&run=multistart");
    await settled(page);
    assert.ok((await page.$$("#legend li")).length > 0);
    await page.selectOption("#problem", "rastrigin");
    assert.equal(await text(page, "summary"), "");
    assert.equal(await text(page, "reason"), "not run");
    assert.equal((await page.$$("#legend li")).length, 0);
    // The map's paths layer holds no dot of the old starts: it is what a
    // page that has run nothing on Rastrigin shows.
    const fresh = await open("?problem=rastrigin");
    assert.equal(await drawnCanvas(page, "map-paths"), await drawnCanvas(fresh, "map-paths"));
    await close(fresh, "a fresh Rastrigin");
    await close(page, "landscape switch");
  });

  test("another landscape after a run leaves no marker, position or update of the old run", async () => {
    const page = await open("?run=program");
    await settled(page);
    // Each plot's words on what it will show stand only over an empty plot.
    const placeholders = (p) => Promise.all(["convergence-empty", "steps-empty"].map((id) => p.isVisible(`#${id}`)));
    assert.deepEqual(await placeholders(page), [false, false]);
    await page.selectOption("#problem", "elliptic");
    assert.equal(await text(page, "position"), "iteration 0 of 0");
    assert.equal(await text(page, "formulas"), "");
    assert.deepEqual(await placeholders(page), [true, true]);
    // The overlay holds what a page that has run nothing on the elliptic bowl shows: its start's circle.
    const fresh = await open("?problem=elliptic");
    assert.equal(await drawnCanvas(page, "map"), await drawnCanvas(fresh, "map"));
    assert.deepEqual(await placeholders(fresh), [true, true]);
    // And that circle is drawn: the overlay is not empty before any run.
    const blank = await fresh.evaluate(() => {
      const canvas = document.getElementById("map");
      return canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data.every((v) => v === 0);
    });
    assert.equal(blank, false);
    await close(fresh, "a fresh elliptic bowl");
    await close(page, "landscape switch after a run");
  });

  test("an exercise's note goes with its address: shared, and gone after Back", async () => {
    const page = await open("?run=program");
    await settled(page);
    await page.click('[data-exercise="cross-a-ridge"]');
    await settled(page);
    const note = await text(page, "exercise-note");
    assert.notEqual(note, "");
    const link = await page.getAttribute("#permalink", "href");
    assert.match(link, /[?&]lesson=tour&step=1(&|$)/);
    await page.goBack();
    await page.waitForFunction(() => document.getElementById("alpha").value === "0.0001");
    assert.equal(await text(page, "exercise-note"), "");
    const shared = await open(link);
    await settled(shared);
    assert.equal(await text(shared, "exercise-note"), note);
    await close(shared, "a shared exercise");
    await close(page, "exercise and Back");
  });

  test("the same run asked for again replaces its history entry", async () => {
    const page = await open("?run=program");
    await settled(page);
    const entries = await page.evaluate(() => history.length);
    for (let i = 0; i < 3; i++) {
      await page.click("#run");
      await settled(page);
    }
    assert.equal(await page.evaluate(() => history.length), entries);
    await page.fill("#alpha", "0.01");
    await page.click("#run");
    await settled(page);
    assert.equal(await page.evaluate(() => history.length), entries + 1);
    await close(page, "repeated runs");
  });

  test("a screenshot of a replay with Adam's state and a comparison", async () => {
    const page = await open("?compare=gd,momentum&iteration=600&run=1");
    await settled(page);
    await page.click("#fit");
    await drawnCanvas(page, "map-paths");
    await page.screenshot({ path: SCREENSHOT, fullPage: true });
    await close(page, "screenshot");
  });
});

test("the pages logged no console error", () => {
  assert.deepEqual(consoleErrors, []);
});
