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

  test("no console error", () => {
    assert.deepEqual(consoleErrors, []);
  });
});
