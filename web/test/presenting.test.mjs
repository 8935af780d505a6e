// A teacher in front of a class, in headless Chromium (browser.mjs): a
// lesson presented on a projector, a "too fast" run beside bounded ones, a
// click that leaves the lesson. What is measured is the page's layout and
// what it says; the numbers quoted come from the native explore.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { address, close, consoleErrors, open, settled, text } from "./browser.mjs";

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
  test("presenting a step at 1920×1080 fills the screen, the map beside the plots, the state and the update", async () => {
    const page = await open("?lesson=tour&step=10&present=1", { width: 1920, height: 1080 });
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

  test("no console error", () => {
    assert.deepEqual(consoleErrors, []);
  });
});
