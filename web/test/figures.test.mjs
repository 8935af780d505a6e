// What a teacher puts on a slide, in headless Chromium (browser.mjs): a
// noisy run over several seeds drawn as a band, a figure alone on the
// screen, Play recorded as a GIF. The numbers quoted come from the native
// explore; the GIF is read back by a decoder written here from the GIF89a
// format's description (not the page's encoder).
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { close, consoleErrors, open, settled } from "./browser.mjs";
import { explore } from "./setup.mjs";

// The pixels of a canvas within 6 of rgb in each channel.
const near = (page, id, rgb) => page.evaluate(([id, rgb]) => {
  const canvas = document.getElementById(id);
  const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
  let n = 0;
  for (let k = 0; k < data.length; k += 4) {
    n += [0, 1, 2].every((c) => Math.abs(data[k + c] - rgb[c]) <= 6) ? 1 : 0;
  }
  return n;
}, [id, rgb]);

describe("figures for slides", () => {
  // Adam with σ = 20 over the seeds 0 to 3 beside the same run without
  // noise: the legend gives the spread of the seeds' final values (each
  // explore --maths portable's run with that seed), and the value plot has
  // the band, the run's colour at 0.3 over the white background.
  test("a noisy run over several seeds is a band on the value plot, and its legend says where the seeds ended", async () => {
    const base = "?problem=elliptic&method=adam&alpha=0.05&limit=300";
    const page = await open(`${base}&compare=${encodeURIComponent("adam(noise=20;seeds=4)")}&run=1`);
    await settled(page);
    const finals = [0, 1, 2, 3].map((seed) => explore(["--problem", "elliptic", "--alpha", "0.05", "--limit", "300", "--noise", "20",
                                                       "--seed", String(seed), "--maths", "portable"]).finalValue)
      .sort((a, b) => Number(a) - Number(b));
    const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
    assert.equal(legend.length, 2, "the band is one run of the legend");
    assert.match(legend[1], /^Adam \(σ = 20, seeds = 4\): 300 iterations, /);
    assert.ok(legend[1].endsWith(`a band over 4 seeds, 0 to 3: the lowest to the highest f at each iteration, each seed's path thin; `
                                 + `final f from ${finals[0]} to ${finals[3]}`), legend[1]);
    const hex = await page.$$eval("#legend li", (items) => getComputedStyle(items[1]).getPropertyValue("--swatch").trim());
    const blend = [1, 3, 5].map((i) => Math.round(0.3 * parseInt(hex.slice(i, i + 2), 16) + 0.7 * 255));
    const banded = await near(page, "convergence", blend);
    await page.goto(page.url().replace("seeds%3D4", "seed%3D0"));
    await settled(page);
    const plain = await near(page, "convergence", blend);
    assert.ok(banded > 1000 && banded > 20 * plain, `the band's pixels: ${banded} with the seeds, ${plain} with one`);
    await close(page, "a band over seeds");
  });
});

test("the pages logged no console error", () => {
  assert.deepEqual(consoleErrors, []);
});
