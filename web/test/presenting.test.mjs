// A teacher in front of a class, in headless Chromium (browser.mjs): a
// lesson presented on a projector, a "too fast" run beside bounded ones, a
// click that leaves the lesson. What is measured is the page's layout and
// what it says; the numbers quoted come from the native explore.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { address, close, consoleErrors, onePage, open, settled, text, view } from "./browser.mjs";
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { EXERCISES } from "../exercises.js";
import { parseLesson } from "../lessons.js";
import { WEB_DIR, explore } from "./setup.mjs";

// The map's canvas pixel (px, py) clicked, whatever its CSS size.
async function clickMap(page, px, py) {
  const box = await page.locator("#map").boundingBox();
  const size = await page.$eval("#map", (c) => [c.width, c.height]);
  await page.mouse.click(box.x + (px * box.width) / size[0], box.y + (py * box.height) / size[1]);
}

describe("a lesson in front of a class", () => {
  test("a click on the map during a lesson's step leaves the lesson: its note and its place in the address go", async () => {
    const page = await open("?lesson=tour&step=6");
    await settled(page);
    assert.match(await text(page, "exercise-note"), /2,780 iterations/);
    await clickMap(page, 200, 150);
    await page.waitForFunction(() => document.getElementById("timing").textContent === "");
    await settled(page);
    assert.equal(await text(page, "exercise-note"), "");
    assert.equal(await page.isVisible("#lesson-bar"), false);
    const link = await address(page);
    assert.equal(link.searchParams.get("lesson"), null);
    assert.equal(link.searchParams.get("step"), null);
    assert.equal(link.searchParams.get("method"), "gd", "the step's settings stay");
    await close(page, "a click in a lesson");
  });

  // What the class must see at once, at a projector's 1920×1080: the map and
  // what the step's note points at side by side, the note and Next on the
  // first screen, nothing stretched, most of the width used.
  for (const ratio of [1, 2]) {
    test(`presenting a step at 1920×1080 (${ratio} pixels a CSS pixel) fills the screen, the map beside the plots, the state and the update`, async () => {
      const page = await open("?lesson=tour&step=10&present=1", { width: 1920, height: 1080, deviceScaleFactor: ratio });
      await settled(page);
      const seen = await page.evaluate(() => {
        const box = (id) => {
          const element = document.getElementById(id);
          const r = element.getBoundingClientRect();
          return { left: r.left, right: r.right, top: r.top + scrollY, bottom: r.bottom + scrollY,
                   shown: r.width > 0 && r.height > 0 && getComputedStyle(element).visibility !== "hidden" };
        };
        const canvases = ["map", "map-paths", "steps", "convergence"].map((id) => {
          const c = document.getElementById(id);
          return { id, width: c.width, css: c.getBoundingClientRect().width, ratio: devicePixelRatio };
        });
        return { boxes: Object.fromEntries(["map", "steps", "convergence", "state", "formulas", "exercise-note", "lesson-next",
                                             "lesson-previous"].map((id) => [id, box(id)])), canvases, width: innerWidth };
      });
      const { boxes } = seen;
      for (const [id, b] of Object.entries(boxes)) {
        assert.ok(b.shown, `${id} is shown`);
      }
      const left = Math.min(...Object.values(boxes).map((b) => b.left));
      const right = Math.max(...Object.values(boxes).map((b) => b.right));
      assert.ok(right - left >= 0.9 * seen.width, `the content spans ${right - left} of ${seen.width} px`);
      // Side by side: the plots, the state and the update right of the map, level with it.
      for (const id of ["steps", "convergence", "state", "formulas"]) {
        assert.ok(boxes[id].left >= boxes.map.right, `${id} right of the map`);
      }
      assert.ok(boxes.steps.top < boxes.map.bottom && boxes.convergence.top < boxes.map.bottom, "the plots level with the map");
      for (const id of ["exercise-note", "lesson-next", "lesson-previous", "map", "steps"]) {
        assert.ok(boxes[id].bottom <= 1080, `${id} on the first screen (bottom at ${boxes[id].bottom})`);
      }
      for (const c of seen.canvases) {
        assert.ok(Math.abs(c.width - c.css * c.ratio) <= 1, `${c.id}: ${c.width} pixels drawn, shown ${c.css} CSS px at ${c.ratio}`);
      }
      assert.ok(await page.evaluate(() => parseFloat(getComputedStyle(document.getElementById("exercise-note")).fontSize)) >= 24,
                "the note in large text");
      await close(page, "presenting at 1920×1080");
    });
  }

  test("presenting: PageDown and PageUp step the lesson, as a clicker sends them, even from the map; Escape leaves", async () => {
    const page = await open("?lesson=tour&step=2&present=1", { width: 1920, height: 1080 });
    await settled(page);
    const step = async (k) => {
      await page.waitForFunction((want) => new URL(document.getElementById("permalink").href).searchParams.get("step") === want,
                                 String(k));
      await settled(page);
    };
    await page.keyboard.press("PageDown");
    await step(3);
    await page.focus("#map");
    await page.keyboard.press("PageUp");
    await step(2);
    await page.keyboard.press("Escape");
    assert.equal(await page.evaluate(() => document.body.classList.contains("presenting")), false);
    await page.waitForFunction(() => !new URL(document.getElementById("permalink").href).searchParams.has("present"));
    await close(page, "a clicker's keys");
  });

  test("presenting on a phone keeps the map as wide as the screen", async () => {
    const page = await open("?lesson=tour&step=2&present=1", { width: 390, height: 844 });
    await settled(page);
    const width = await page.evaluate(() => document.getElementById("map").getBoundingClientRect().width);
    assert.ok(width >= 340, `the map is ${width} px wide`);
    await close(page, "presenting on a phone");
  });

  // "Too slow, just right, too fast": gradient descent on the elliptic bowl
  // at four step sizes, the last diverging to ±4.5e307 and then NaN
  // (explore: 554, 90 and 59 iterations converged, 18,045 not a number).
  test("a diverging run beside bounded ones: the view and the value axis keep the bounded, the page says where it left", async () => {
    const compare = encodeURIComponent("gd(alpha=0.3),gd(alpha=0.45),gd(alpha=0.51)");
    const page = await open(`?problem=elliptic&method=gd&alpha=0.05&compare=${compare}&run=1`);
    await settled(page);
    const [cx, cy, half] = await view(page);
    assert.ok(half < 10, `the view's half width is ${half}`);
    const ends = ["0.05", "0.3", "0.45"].map((alpha) => explore(["--problem", "elliptic", "--method", "gd", "--alpha", alpha]));
    for (const { finalPoint: [x, y] } of ends) {
      assert.ok(Math.abs(x - cx) <= half && Math.abs(y - cy) <= half, `the end (${x}, ${y}) in the view`);
    }
    assert.match(await text(page, "view-note"), /α = 0\.51\) leaves this view at iteration \d+, at \(/);
    assert.match(await text(page, "view-note"), /not finite from iteration \d+ on/);
    const label = await page.getAttribute("#convergence", "aria-label");
    const top = Number(/to (\S+), against/.exec(label)[1]);
    assert.ok(top <= 1e3, `the value axis reaches ${top}`);
    assert.match(await text(page, "value-note"), /α = 0\.51\): above the plot's top from iteration \d+ on/);
    const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
    assert.match(legend[0], /^gradient descent \(α = 0\.05\): 554 iterations/);
    // After "Whole box", the chosen method's end dot is on top of the others' at the shared minimum.
    await page.click("#reset-view");
    await page.waitForFunction(() => document.getElementById("map").getAttribute("aria-busy") === "false");
    await page.waitForTimeout(300);
    const [bx, by, bhalf] = await view(page);
    const colour = await page.$$eval("#legend li", (items) => getComputedStyle(items[0]).getPropertyValue("--swatch").trim());
    const pixel = await page.evaluate(([x, y]) => {
      const d = document.getElementById("map-paths").getContext("2d").getImageData(Math.round(x), Math.round(y), 1, 1).data;
      return "#" + [...d.slice(0, 3)].map((v) => v.toString(16).padStart(2, "0")).join("");
    }, [44 + ((ends[0].finalPoint[0] - (bx - bhalf)) / (2 * bhalf)) * 440, 12 + ((by + bhalf - ends[0].finalPoint[1]) / (2 * bhalf)) * 440]);
    assert.equal(pixel, colour, "the chosen method's end dot on top");
    await close(page, "too slow, just right, too fast");
  });

  // The tour's "Steps that only shrink": Adam's 1,239 iterations beside
  // AdaGrad's 100,000 (the exercise's note, from explore).
  test("Play with runs of different lengths starts the shown run from its start and gives it time", async () => {
    const page = await open("?lesson=tour&step=8");
    await settled(page);
    assert.equal(await text(page, "position"), "iteration 1239 of 1239");
    await page.click("#play");
    await page.waitForTimeout(1000);
    const early = /^iteration (\d+) of 1239/.exec(await text(page, "position"));
    assert.ok(early && Number(early[1]) > 0 && Number(early[1]) < 1239, `a second into Play: ${await text(page, "position")}`);
    await page.selectOption("#speed", "4");
    await page.waitForFunction(() => document.getElementById("play").textContent === "Play", null, { timeout: 30000 });
    assert.equal(await text(page, "position"), "iteration 1239 of 1239; the other runs at iteration 100000");
    await close(page, "Play with runs of different lengths");
  });

  test("an address's compared runs, lesson or step that cannot be shown are said in words; the rest runs", async () => {
    const table = onePage("what an address asks wrongly");
    for (const [query, said, runs] of [
      [`?compare=${encodeURIComponent("foo,gd")}&run=1`, /compare=foo is left out: 'foo' is not a method/, 2],
      [`?compare=${encodeURIComponent("adam(beta1=x)")}&run=1`, /compare=adam\(beta1=x\) is left out: beta1=x: give a finite number/, 1],
      [`?compare=${encodeURIComponent("adam(noise=20;seeds=1)")}&run=1`, /compare=adam\(noise=20;seeds=1\) is left out: seeds=1: give a whole number from 2 to 20/, 1],
      ["?lesson=foo", /There is no lesson 'foo': the lessons are 'tour'/, 0],
      ["?lesson=tour&step=15", /A tour has 14 steps, from 1: step 15 is not one of them/, 0],
    ]) {
      const page = await table.at(query);
      if (runs > 0) {
        await settled(page);
        assert.equal((await page.$$("#legend li")).length, runs, query);
      }
      await page.waitForFunction(() => !document.getElementById("address-note").hidden);
      assert.match(await text(page, "address-note"), said, query);
    }
    await table.close();
  });

  // Momentum's fields (α = 0.01, λ = 0) beside AdamW, whose own λ defaults
  // to 0.01: AdamW runs with its own defaults (explore's --method adamw with
  // no parameter), or what its parentheses say, and the legend says each.
  // The expected parameters are explore --help's defaults for AdamW.
  test("a compared method runs with its own values, not the fields, and its legend says each", async () => {
    const cases = [
      ["adamw", [], /^AdamW: (\d+) iterations, .*\(α = 0\.001, β₁ = 0\.9, β₂ = 0\.999, ε = 1e-8, λ = 0\.01 and amsgrad off its defaults\)/],
      ["adamw(weight-decay=0.1)", ["--weight-decay", "0.1"],
       /^AdamW \(λ = 0\.1\): (\d+) iterations, .*\(α = 0\.001, β₁ = 0\.9, β₂ = 0\.999, ε = 1e-8 and amsgrad off its defaults\)/],
    ];
    const table = onePage("a compared method's parameters");
    for (const [compare, own, said] of cases) {
      const page = await table.at(`?method=momentum&alpha=0.01&problem=elliptic&compare=${encodeURIComponent(compare)}&run=1`);
      await settled(page);
      const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
      const seen = said.exec(legend[1]);
      assert.ok(seen, legend[1]);
      assert.equal(Number(seen[1]), Number(explore(["--problem", "elliptic", "--method", "adamw", ...own]).iterations), compare);
      // Only the chosen method's fields are shown: AdamW's β₁ is not read from a field.
      assert.equal(await page.isVisible("#beta1"), false);
    }
    await table.close();
  });

  test("figures for slides: PNGs at 2× and 3× the size, their legend in at most 4 significant digits", async () => {
    const compare = encodeURIComponent("gd(alpha=0.30000000000000004)");
    const page = await open(`?problem=elliptic&method=gd&alpha=0.01&limit=300&compare=${compare}&run=1`);
    await settled(page);
    await page.waitForTimeout(300);
    for (const [figure, scale, width] of [["map", 2, 1108], ["value", 3, 1662], ["steps", 2, 1108]]) {
      const [download] = await Promise.all([page.waitForEvent("download"),
        page.click(`[data-figure="${figure}"][data-format="png${scale}"]`)]);
      assert.equal(download.suggestedFilename(), `adamopt-${figure}@${scale}x.png`);
      const png = readFileSync(await download.path());
      assert.deepEqual([...png.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], figure);
      assert.equal(png.readUInt32BE(16), width, `${figure}: its width`);
      const note = await page.textContent(`[data-figure="${figure}"][data-format="png${scale}"] ~ .note`);
      assert.match(note, new RegExp(`^Saved adamopt-${figure}@${scale}x.png`));
      // Every value with a point or an exponent in at most 4 significant digits (the 17 of 0.30000000000000004 not).
      const values = note.match(/-?\d+\.\d+(e-?\d+)?|-?\d+e-?\d+/g) ?? [];
      assert.ok(values.length > 0, note);
      for (const v of values) {
        assert.ok(v.replace(/^-|e.*$|\./g, "").replace(/^0+/, "").length <= 4, `${figure}: ${v} in ${note}`);
      }
      assert.match(note, figure === "steps" ? /^[^·]*α = 0\.01[^·]*$/ : /gradient descent \(α = 0\.3\)/);
    }
    await close(page, "figures for slides");
  });

  // A compared run with a schedule and one with noise of their own: each
  // run's lines are explore's with the same options.
  test("compared runs with their own schedule and noise run as explore runs them", async () => {
    const base = "problem=elliptic&method=adam&alpha=0.05&limit=2000";
    const warm = "sequential:[linear:0.1,1,50],50,[restarts:300,2]";
    const compare = encodeURIComponent(`adam(schedule=cosine:2000),adam(noise=20;seed=3),adam(schedule=${warm})`);
    const table = onePage("compared runs' own schedule and noise");
    for (const [show, options] of [["1", ["--schedule", "cosine:2000"]], ["2", ["--noise", "20", "--seed", "3"]],
                                   ["3", ["--schedule", warm]]]) {
      const page = await table.at(`?${base}&compare=${compare}&show=${show}&run=1`);
      const run = await settled(page);
      const native = explore(["--problem", "elliptic", "--method", "adam", "--alpha", "0.05", "--limit", "2000", ...options]);
      assert.equal(run.lines, native.lines, options.join(" "));
      const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
      assert.match(legend[1], /^Adam \(schedule = cosine:2000\): /);
      assert.match(legend[2], /^Adam \(σ = 20, seed = 3\): /);
      // The main run names its own values of what they set: no schedule, no noise, the seed 0.
      assert.match(legend[0], /^Adam \(schedule = constant, σ = 0, seed = 0\): /);
      assert.ok(legend[3].startsWith(`Adam (schedule = ${warm}): `), legend[3]);
    }
    await table.close();
  });

  // A lesson of one's own: the tour saved as a file reads back as the tour;
  // a file of two steps opened from the disk steps as the tour does; the
  // author's draft takes what the page shows as a step.
  test("lessons of one's own: written as a file, opened, stepped, and drafted from what the page shows", async () => {
    const page = await open("?method=gd&problem=elliptic&alpha=0.01&limit=300&run=1");
    await settled(page);
    await page.click("#lesson-files summary");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#lesson-tour-file")]);
    const tour = parseLesson(readFileSync(await download.path(), "utf8"));
    assert.deepEqual(tour.steps, EXERCISES.map(({ query, title, look }) => ({ query, title, look })));
    assert.equal(tour.title, "A tour");

    const lesson = "# Two step sizes\n?problem=elliptic&method=gd&alpha=0.3&run=1\nA large step\nIt converges after 90\niterations.\n\n"
      + "?problem=elliptic&method=gd&alpha=0.45&run=1\nLarger\n59 iterations.\n";
    await page.setInputFiles("#lesson-file", { name: "two steps.txt", mimeType: "text/plain", buffer: Buffer.from(lesson) });
    await page.waitForFunction(() => /step 1 of 2/.test(document.getElementById("lesson-position").textContent));
    let run = await settled(page);
    assert.equal(run.lines, explore(["--problem", "elliptic", "--method", "gd", "--alpha", "0.3"]).lines);
    assert.equal(await text(page, "exercise-note"), "It converges after 90 iterations.");
    assert.equal(await text(page, "lesson-position"), "Two step sizes, step 1 of 2: A large step");
    await page.click("#lesson-next");
    await page.waitForFunction(() => /step 2 of 2/.test(document.getElementById("lesson-position").textContent));
    run = await settled(page);
    assert.equal(run.lines, explore(["--problem", "elliptic", "--method", "gd", "--alpha", "0.45"]).lines);
    assert.equal((await address(page)).searchParams.get("lesson"), "two-steps.txt");

    await page.setInputFiles("#lesson-file", { name: "bad.txt", mimeType: "text/plain", buffer: Buffer.from("# Nothing\njust words\n") });
    await page.waitForFunction(() => document.getElementById("lesson-file-note").textContent !== "");
    assert.match(await text(page, "lesson-file-note"), /cannot be read: line 2: the first step starts with its address/);

    await page.click("#lesson-add");
    const draft = await page.inputValue("#lesson-draft");
    assert.match(draft, /^# My lesson\n\n\?method=gd&problem=elliptic&.*alpha=0\.45.*&run=1[^\n]*\nStep 1\nWhat to look at here\.\n$/);
    assert.doesNotMatch(draft, /lesson=|step=/);
    await page.click("#lesson-draft-present");
    await page.waitForFunction(() => document.getElementById("lesson-position").textContent === "My lesson, step 1 of 1: Step 1");
    await close(page, "lessons of one's own");

    // Opened from a link: a lesson file beside the page (written there for the test), and one that is not there.
    const file = join(WEB_DIR, "test-lesson.txt");
    writeFileSync(file, lesson);
    try {
      const linked = await open("?lesson=test-lesson.txt&step=2");
      await linked.waitForFunction(() => document.getElementById("lesson-position").textContent === "Two step sizes, step 2 of 2: Larger");
      assert.equal((await settled(linked)).lines, explore(["--problem", "elliptic", "--method", "gd", "--alpha", "0.45"]).lines);
      await close(linked, "a lesson from a link");
    } finally {
      rmSync(file);
    }
    const before = consoleErrors.length;
    const missing = await open("?lesson=no-such-lesson.txt");
    await missing.waitForFunction(() => !document.getElementById("address-note").hidden);
    assert.match(await text(missing, "address-note"), /The lesson no-such-lesson\.txt cannot be read: no such file beside the page/);
    await close(missing, "a missing lesson file");
    // The browser logs the missing file's 404 itself; that one is expected.
    const logged = consoleErrors.splice(before);
    consoleErrors.push(...logged.filter((e) => !/status of 404/.test(e)));
  });

  test("the state table leaves out a column that only a flag that is off computes (vₘₐₓ without AMSGrad)", async () => {
    const table = onePage("the state's rows");
    for (const [query, shown] of [["?run=program&iteration=500", false], ["?method=adamw&amsgrad=1&alpha=0.01&limit=50&iteration=50&run=1", true]]) {
      const page = await table.at(query);
      await settled(page);
      await page.waitForFunction(() => document.querySelector("#state caption") !== null);
      const rows = await page.$$eval("#state tr[data-column]", (list) => list.map((r) => r.dataset.column));
      assert.equal(rows.includes("vmax"), shown, `${query}: ${rows.join(" ")}`);
      assert.ok(rows.includes("m") && rows.includes("v"), `${query}: ${rows.join(" ")}`);
    }
    await table.close();
  });

  // The live slider on α (a log scale over 1e-6 … 1, so position 800 is
  // 10^(−6 + 6·0.8) = 10^−1.2 ≈ 0.0631 in 3 digits) and on β₁ (linear over
  // 0 … 0.999, position 500 is 0.999·500/1000, the double just below 0.4995,
  // 0.499 in 3 digits): each move reruns,
  // as explore runs the value the field then holds, in the same history entry.
  test("the live slider reruns the run as it moves, in place of the history entry", async () => {
    const page = await open("?problem=elliptic&method=adam&alpha=0.01&limit=300&run=1");
    await settled(page);
    const entries = await page.evaluate(() => history.length);
    for (const [name, position, value] of [["alpha", 800, "0.0631"], ["beta1", 500, "0.499"]]) {
      await page.selectOption("#live-parameter", name);
      await page.evaluate((k) => {
        document.getElementById("timing").textContent = "";
        const slider = document.getElementById("live");
        slider.value = String(k);
        slider.dispatchEvent(new Event("input"));
      }, position);
      const run = await settled(page);
      assert.equal(await page.inputValue(`#${name}`), value);
      const options = ["--problem", "elliptic", "--method", "adam", "--alpha", await page.inputValue("#alpha"),
                       "--beta1", await page.inputValue("#beta1"), "--limit", "300"];
      assert.equal(run.lines, explore(options).lines, options.join(" "));
    }
    assert.equal(await page.evaluate(() => history.length), entries);
    await close(page, "the live slider");
  });

  test("the gradient's arrow field is drawn on the map when asked, said under it, and kept in the address", async () => {
    const page = await open("?problem=elliptic");
    await page.waitForFunction(() => document.getElementById("map").getAttribute("aria-busy") === "false");
    await page.waitForTimeout(300);
    const plain = await page.evaluate(() => document.getElementById("map-paths").toDataURL());
    assert.equal(await page.isVisible("#arrows-note"), false);
    await page.check("#arrows");
    await page.waitForFunction((before) => document.getElementById("map-paths").toDataURL() !== before, plain, { polling: 200 });
    assert.match(await text(page, "arrows-note"), /the direction of −∇f, downhill/);
    assert.match((await address(page)).search, /[?&]arrows=1(&|$)/);
    await page.uncheck("#arrows");
    await page.waitForFunction((before) => document.getElementById("map-paths").toDataURL() === before, plain, { polling: 200 });
    await close(page, "the arrow field");
  });

  test("the landscape in 3-D: drawn with the paths, turned by a drag, saved as a PNG, total where f overflows", async () => {
    const page = await open("?compare=gd&run=1");
    await settled(page);
    await page.check("#view3d-show");
    await page.waitForFunction(() => /as a surface/.test(document.getElementById("view3d-note").textContent));
    const picture = () => page.evaluate(() => document.getElementById("view3d").toDataURL());
    const first = await picture();
    await page.locator("#view3d").scrollIntoViewIfNeeded();
    const box = await page.locator("#view3d").boundingBox();
    await page.mouse.move(box.x + 200, box.y + 200);
    await page.mouse.down();
    await page.mouse.move(box.x + 260, box.y + 220, { steps: 4 });
    await page.mouse.up();
    assert.ok((await picture()) !== first, "a drag turns it");
    const dragged = await picture();
    await page.focus("#view3d");
    await page.keyboard.press("ArrowRight");
    assert.ok((await picture()) !== dragged, "an arrow key turns it");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#view3d-png")]);
    assert.equal(download.suggestedFilename(), "adamopt-3d.png");
    assert.deepEqual([...readFileSync(await download.path()).subarray(0, 4)], [137, 80, 78, 71]);
    await close(page, "the 3-D view");

    // A view 1e200 wide, where f overflows: the surface is still drawn and its words still true.
    const wide = await open("?view=0,0,1e200");
    await wide.waitForFunction(() => document.getElementById("map").getAttribute("aria-busy") === "false");
    await wide.check("#view3d-show");
    await wide.waitForFunction(() => /as a surface/.test(document.getElementById("view3d-note").textContent));
    await close(wide, "the 3-D view of an overflowing view");
  });

  test("no console error", () => {
    assert.deepEqual(consoleErrors, []);
  });
});
