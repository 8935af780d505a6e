// The atlas view in headless Chromium (browser.mjs): a small map whose
// pixels are the native atlas --maths portable's records (its .npy file,
// read here by its layout: a header, then packed little-endian records of
// px, py <f8, outcome u1, iterations <i4, x0, x1, value <f8), a zoom by the
// wheel that recomputes the map and whose address brings the same map back,
// a pixel clicked into the lab with explore's bytes, a hostile map (values
// past 1e308 in a box 1e300 wide), a map refused in words, and Stop.
// Expected values come from the native atlas and explore.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { describe, test } from "node:test";
import { address, close, consoleErrors, open, settled, text } from "./browser.mjs";
import { EXPLORE, explore } from "./setup.mjs";

const ATLAS = process.env.ATLAS ?? join(dirname(EXPLORE), "atlas");

// The native atlas's records for options, row 0 first, each as 7 numbers.
function atlasRecords(options) {
  const folder = mkdtempSync(join(tmpdir(), "adamopt-atlas-"));
  const file = join(folder, "map.npy");
  const run = spawnSync(ATLAS, ["--maths", "portable", ...options, "--npy", file], { encoding: "utf8" });
  if (run.status !== 0) {
    throw new Error(`atlas ${options.join(" ")}: status ${run.status}\n${run.stderr}`);
  }
  const data = readFileSync(file);
  rmSync(folder, { recursive: true });
  const records = [];
  for (let at = 10 + data.readUInt16LE(8); at < data.length; at += 54) {
    records.push([data.readDoubleLE(at), data.readDoubleLE(at + 8), data.readUInt8(at + 16), data.readInt32LE(at + 17),
                  data.readDoubleLE(at + 21), data.readDoubleLE(at + 29), data.readDoubleLE(at + 37)]);
  }
  return records;
}

// The page's records once its map is whole.
async function pageRecords(page) {
  await page.waitForSelector('#atlas-map[data-done="true"]', { state: "attached", timeout: 60000 });
  const flat = await page.evaluate(() => Array.from(document.getElementById("atlas-map").records));
  return Array.from({ length: flat.length / 7 }, (_, k) => flat.slice(7 * k, 7 * k + 7));
}

// The native atlas's options for an atlas address.
const nativeOptions = (query) => ["--method", query.get("method"), "--problem", query.get("problem"),
                                  "--x", query.get("ax"), "--y", query.get("ay"), "--size", query.get("size"),
                                  "--limit", query.get("alimit")];

const QUERY = "?method=adam&problem=rastrigin&run=atlas&ax=alpha:0.001:0.3:log&ay=beta1:0.5:0.99&size=12x8&alimit=300";

describe("the atlas", () => {
  test("each pixel is atlas --maths portable's record, and the address keeps the map", async () => {
    const page = await open(QUERY);
    const records = await pageRecords(page);
    const query = new URLSearchParams(QUERY);
    assert.deepEqual(records, atlasRecords(nativeOptions(query)));
    assert.match(await text(page, "atlas-progress"), /^96 pixels: \d+ converged, \d+ at the limit, \d+ diverged$/);
    const link = await address(page);
    for (const key of ["ax", "ay", "size", "alimit", "method", "problem"]) {
      assert.equal(link.searchParams.get(key), query.get(key), key);
    }
    assert.equal(link.searchParams.get("run"), "atlas");
    await close(page, "an atlas of 12×8 pixels");
  });

  test("the wheel zooms about the pointer, the new map is atlas's, and its address brings it back", async () => {
    const page = await open(QUERY);
    await pageRecords(page);
    await page.locator("#atlas-map").scrollIntoViewIfNeeded();
    const box = await page.locator("#atlas-map").boundingBox();
    // The pointer three quarters of the way across and a quarter of the way up.
    await page.mouse.move(box.x + 0.75 * box.width, box.y + 0.75 * box.height);
    await page.mouse.wheel(0, -100);
    await page.waitForFunction(() => new URL(document.getElementById("permalink").href).searchParams.get("ax") !== "alpha:0.001:0.3:log");
    const zoomedRecords = await pageRecords(page);
    const link = await address(page);
    const [, from, to, scale] = link.searchParams.get("ax").split(":");
    // Half the width in log α, about the pointer's place: log α at 3/4 of
    // the old range (within a screen pixel, where the pointer lands).
    const [a, b] = [Math.log(0.001), Math.log(0.3)];
    const centre = a + 0.75 * (b - a);
    const pixel = (b - a) / box.width;
    assert.equal(scale, "log");
    assert.ok(Math.abs(Math.log(Number(from)) - (centre - 0.75 * (b - a) / 2)) < pixel, from);
    assert.ok(Math.abs(Math.log(Number(to)) - (centre + 0.25 * (b - a) / 2)) < pixel, to);
    assert.deepEqual(zoomedRecords, atlasRecords(nativeOptions(link.searchParams)));
    const again = await open(link.search);
    assert.deepEqual(await pageRecords(again), zoomedRecords);
    await close(again, "a zoomed atlas's address");
    await close(page, "an atlas zoomed");
  });

  test("a pixel clicked runs its configuration in the lab, with explore's bytes", async () => {
    const page = await open(QUERY);
    const records = await pageRecords(page);
    await page.locator("#atlas-map").scrollIntoViewIfNeeded();
    const box = await page.locator("#atlas-map").boundingBox();
    // The pixel in column 9 (of 12) and row 5 (of 8, from the bottom).
    await page.mouse.click(box.x + (9.5 / 12) * box.width, box.y + (1 - 5.5 / 8) * box.height);
    const run = await settled(page);
    const [px, py] = records[5 * 12 + 9];
    const native = explore(["--method", "adam", "--problem", "rastrigin", "--alpha", String(px), "--beta1", String(py),
                            "--limit", "300"]);
    assert.equal(run.lines, native.lines);
    assert.equal(await page.inputValue("#alpha"), String(px));
    assert.equal((await address(page)).searchParams.get("run"), "1");
    await close(page, "an atlas pixel in the lab");
  });

  test("a hostile map (values past 1e308, a box 1e300 wide) ends, with atlas's records and a readout", async () => {
    const query = new URLSearchParams({ method: "gd", problem: "function", function: "x^2 - y^2", box: "-1e300,1e300,-1,1",
                                        run: "atlas", ax: "alpha:0.1:1e300:log", ay: "x:-1e300:1e300", size: "8x6", alimit: "50" });
    const page = await open(`?${query}`);
    const records = await pageRecords(page);
    assert.deepEqual(records, atlasRecords(["--method", "gd", "--function", "x^2 - y^2", "--box", "-1e300,1e300,-1,1",
                                            "--x", "alpha:0.1:1e300:log", "--y", "x:-1e300:1e300", "--size", "8x6",
                                            "--limit", "50"]));
    assert.ok(records.some(([, , outcome]) => outcome === 2), "some pixels diverge");
    assert.match(await text(page, "atlas-progress"), /^48 pixels: \d+ converged, \d+ at the limit, \d+ diverged$/);
    await page.locator("#atlas-map").scrollIntoViewIfNeeded();
    const box = await page.locator("#atlas-map").boundingBox();
    await page.mouse.move(box.x + box.width - 2, box.y + 2);
    assert.match(await text(page, "atlas-readout"), /^alpha = .*, x = .*: (converged|at the limit|diverged) after \d+ iterations/);
    assert.deepEqual(consoleErrors, []);
    await close(page, "a hostile atlas");
  });

  test("a map the atlas refuses is said in its words, and Stop ends one", async () => {
    const page = await open("?method=gd&problem=elliptic&run=atlas&ax=alpha:0.01:1&ay=beta1:0.5:0.9&size=8x8&alimit=10");
    await page.waitForFunction(() => document.getElementById("atlas-progress").textContent.startsWith("The atlas cannot be drawn"));
    assert.match(await text(page, "atlas-progress"), /an axis is x, y, tolerance, noise or a numeric parameter of gd, not beta1/);
    // Steps so small that every run goes to its 100,000 iterations: a map far from done when stopped.
    await page.fill("#atlas-x", "alpha:1e-7:1e-6:log");
    await page.fill("#atlas-y", "y:-5:5");
    await page.fill("#atlas-size", "256x256");
    await page.fill("#atlas-limit", "100000");
    await page.click("#atlas-draw");
    await page.waitForFunction(() => /^[0-9,]+ of 65,536 pixels…$/.test(document.getElementById("atlas-progress").textContent));
    // By the button's own click: the page's layout moves as the progress words change.
    await page.dispatchEvent("#atlas-stop", "click");
    await page.waitForFunction(() => / \(stopped\)$/.test(document.getElementById("atlas-progress").textContent));
    assert.equal(await page.getAttribute("#atlas-map", "data-done"), "false");
    await close(page, "an atlas stopped");
  });
});
