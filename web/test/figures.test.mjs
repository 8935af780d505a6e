// What a teacher puts on a slide, in headless Chromium (browser.mjs): a
// noisy run over several seeds drawn as a band, a figure alone on the
// screen, Play recorded as a GIF. The numbers quoted come from the native
// explore; the GIF is read back by a decoder written here from the GIF89a
// format's description (not the page's encoder).
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { close, consoleErrors, open, settled } from "./browser.mjs";
import { readFileSync } from "node:fs";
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

  // Gradient descent at α = 1 on the elliptic bowl overflows to NaN (explore:
  // "not a number"), with noise or without: the band's page ends, draws the
  // finite part, and says that no seed ended finite.
  test("a band whose seeds all overflow ends, and says so", async () => {
    const page = await open(`?method=gd&problem=elliptic&alpha=1&compare=${encodeURIComponent("gd(alpha=1;noise=20;seeds=3)")}&run=1`);
    await settled(page);
    const native = explore(["--method", "gd", "--problem", "elliptic", "--alpha", "1", "--noise", "20", "--seed", "2"]);
    assert.equal(native.reason, "not a number");
    const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
    assert.match(legend[1], /a band over 3 seeds, 0 to 2: .*; no seed's final f is finite$/);
    assert.match(await page.textContent("#value-note"), /not finite from iteration \d+ on/i);
    await close(page, "a band that overflows");
  });

  // Seeds past the largest (2^64 − 1, explore's --help) are refused by the
  // module, each said in the band's legend line; the seed that exists runs.
  test("a band's seeds past the largest seed are said refused, the others drawn", async () => {
    const compare = encodeURIComponent("adam(noise=20;seed=18446744073709551615;seeds=3)");
    const page = await open(`?problem=elliptic&alpha=0.05&limit=200&compare=${compare}&run=1`);
    await settled(page);
    const legend = await page.$$eval("#legend li", (items) => items.map((i) => i.textContent));
    assert.match(legend[1], /^Adam \(σ = 20, seed = 18446744073709551615, seeds = 3\): 200 iterations, /);
    assert.match(legend[1], /; seed 18446744073709551616, 18446744073709551617 refused: --seed takes a whole number from 0 to 18446744073709551615/);
    assert.equal(await page.textContent("#reason"), "converged", "the chosen method's outcome stays");
    await close(page, "a band's seeds refused");
  });
});

// A GIF read back, as the GIF89a format describes it: its screen, each
// frame's control (delay, transparent index) and place, its LZW codes
// (variable width, least significant bit first, a clear code and an end
// code), each frame painted over the picture before it ("do not dispose").
// Returns { signature, width, height, loops, frames: [{ delay, rgb }] }.
function readGif(bytes) {
  let at = 0;
  const u8 = () => bytes[at++];
  const u16 = () => u8() | (u8() << 8);
  const signature = String.fromCharCode(...bytes.subarray(0, 6));
  at = 6;
  const [width, height, packed] = [u16(), u16(), u8()];
  at += 2;
  const table = [];
  if (packed & 0x80) {
    for (let i = 0; i < 2 << (packed & 7); i++) {
      table.push([u8(), u8(), u8()]);
    }
  }
  const blocks = () => {
    const data = [];
    for (let n = u8(); n > 0; n = u8()) {
      data.push(...bytes.subarray(at, at + n));
      at += n;
    }
    return data;
  };
  const screen = new Uint8Array(width * height * 3);
  const frames = [];
  let control = { delay: 0, transparent: -1 };
  let loops = false;
  for (;;) {
    const kind = u8();
    if (kind === 0x3b) {
      break;
    } else if (kind === 0x21) {
      const label = u8();
      const first = bytes.subarray(at + 1, at + 1 + bytes[at]);
      if (label === 0xff && String.fromCharCode(...first) === "NETSCAPE2.0") {
        loops = true;
      }
      if (label === 0xf9) {
        control = { delay: first[1] | (first[2] << 8), transparent: first[0] & 1 ? first[3] : -1 };
      }
      blocks();
    } else if (kind === 0x2c) {
      const [left, top, w, h, flags] = [u16(), u16(), u16(), u16(), u8()];
      assert.equal(flags, 0, "no local table, not interlaced");
      const least = u8();
      const indices = lzwDecode(blocks(), least);
      assert.equal(indices.length, w * h, "a frame's pixels");
      indices.forEach((index, p) => {
        if (index !== control.transparent) {
          screen.set(table[index], 3 * ((top + Math.floor(p / w)) * width + left + (p % w)));
        }
      });
      frames.push({ delay: control.delay, rgb: screen.slice() });
    } else {
      throw new Error(`byte ${at - 1}: ${kind} is not a block`);
    }
  }
  return { signature, width, height, loops, frames };
}

function lzwDecode(data, least) {
  const [clear, end] = [1 << least, (1 << least) + 1];
  let [bit, size, table, previous] = [0, least + 1, null, null];
  const reset = () => {
    table = Array.from({ length: end + 1 }, (_, i) => [i]);
    size = least + 1;
    previous = null;
  };
  const read = () => {
    let code = 0;
    for (let i = 0; i < size; i++, bit++) {
      code |= ((data[bit >> 3] >> (bit & 7)) & 1) << i;
    }
    return code;
  };
  reset();
  const out = [];
  for (;;) {
    const code = read();
    if (code === clear) {
      reset();
      continue;
    }
    if (code === end) {
      return out;
    }
    const entry = code < table.length ? table[code] : [...previous, previous[0]];
    out.push(...entry);
    if (previous && table.length < 4096) {
      table.push([...previous, entry[0]]);
      if (table.length === 1 << size && size < 12) {
        size += 1;
      }
    }
    previous = entry;
  }
}

describe("a figure alone on the screen", () => {
  // At a projector's 1920×1080, two screen pixels a CSS pixel: the figure
  // as large as the screen holds it (its width or its height nearly all of
  // the screen's), drawn at the screen's pixels (never stretched), its
  // slide legend in 4 digits; Escape leaves, and a click.
  for (const kind of ["map", "value", "steps"]) {
    test(`the ${kind} alone fills the screen, sharp, and Escape leaves`, async () => {
      const page = await open(`?problem=elliptic&method=gd&alpha=0.01&limit=300&compare=${encodeURIComponent("gd(alpha=0.3)")}&run=1`,
                              { width: 1920, height: 1080, deviceScaleFactor: 2 });
      await settled(page);
      await page.click(`[data-alone="${kind}"]`);
      await page.waitForFunction(() => !document.getElementById("alone").hidden);
      const seen = await page.evaluate(() => {
        const canvas = document.getElementById("alone-canvas");
        const box = canvas.getBoundingClientRect();
        const hex = getComputedStyle(document.querySelector("#legend li")).getPropertyValue("--swatch").trim();
        const rgb = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        let inked = 0;
        for (let k = 0; k < data.length; k += 4) {
          inked += Math.abs(data[k] - rgb[0]) + Math.abs(data[k + 1] - rgb[1]) + Math.abs(data[k + 2] - rgb[2]) < 30 ? 1 : 0;
        }
        return { css: [box.width, box.height], pixels: [canvas.width, canvas.height], screen: [innerWidth, innerHeight],
                 inside: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight, inked };
      });
      assert.ok(seen.css[0] >= 0.9 * seen.screen[0] || seen.css[1] >= 0.85 * seen.screen[1], JSON.stringify(seen));
      assert.ok(seen.inside, "all of it on the screen");
      assert.deepEqual(seen.pixels, seen.css.map((v) => Math.round(v * 2)), "two pixels a CSS pixel");
      assert.ok(seen.inked > 500, `the chosen run's pixels: ${seen.inked}`);
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => document.getElementById("alone").hidden);
      await page.click(`[data-alone="${kind}"]`);
      await page.waitForFunction(() => !document.getElementById("alone").hidden);
      await page.mouse.click(5, 5);
      await page.waitForFunction(() => document.getElementById("alone").hidden);
      await close(page, `the ${kind} alone`);
    });
  }
});

describe("Play for a slide", () => {
  test("Play recorded as a GIF: every frame the map as Play shows it, the paths growing, the last the whole picture", async () => {
    const page = await open(`?problem=elliptic&method=gd&alpha=0.01&limit=300&compare=${encodeURIComponent("gd(alpha=0.3)")}&run=1`);
    await settled(page);
    await page.waitForTimeout(300);
    // The map as shown (the paths' canvas and the overlay), and the chosen run's colour.
    const shown = await page.evaluate(() => {
      const [paths, over] = ["map-paths", "map"].map((id) => document.getElementById(id));
      const canvas = document.createElement("canvas");
      [canvas.width, canvas.height] = [paths.width, paths.height];
      const c = canvas.getContext("2d");
      c.drawImage(paths, 0, 0);
      c.drawImage(over, 0, 0);
      return { width: canvas.width, height: canvas.height, rgba: [...c.getImageData(0, 0, canvas.width, canvas.height).data],
               colour: getComputedStyle(document.querySelector("#legend li")).getPropertyValue("--swatch").trim() };
    });
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 60000 }), page.click("#play-gif")]);
    assert.equal(download.suggestedFilename(), "adamopt-play.gif");
    const gif = readGif(new Uint8Array(readFileSync(await download.path())));
    assert.equal(gif.signature, "GIF89a");
    assert.deepEqual([gif.width, gif.height], [shown.width, shown.height]);
    assert.ok(gif.loops, "it loops");
    assert.ok(gif.frames.length > 20, `${gif.frames.length} frames`);
    assert.deepEqual([...new Set(gif.frames.slice(0, -1).map((f) => f.delay))], [8]);
    assert.equal(gif.frames.at(-1).delay, 300);
    // The last frame is the map as it was shown, to the palette's rounding.
    const last = gif.frames.at(-1).rgb;
    let [total, far] = [0, 0];
    for (let p = 0; p < shown.width * shown.height; p++) {
      const d = [0, 1, 2].reduce((a, c) => a + Math.abs(last[3 * p + c] - shown.rgba[4 * p + c]), 0);
      total += d;
      far += d > 48 ? 1 : 0;
    }
    assert.ok(total / (shown.width * shown.height) < 12, `the mean difference from the map: ${total / (shown.width * shown.height)}`);
    assert.ok(far < shown.width * shown.height / 100, `pixels far from the map's: ${far}`);
    // The chosen run's path grows: few of its pixels at the start, all at the end.
    const rgb = [1, 3, 5].map((i) => parseInt(shown.colour.slice(i, i + 2), 16));
    const inked = ({ rgb: picture }) => {
      let n = 0;
      for (let p = 0; p < picture.length; p += 3) {
        n += Math.abs(picture[p] - rgb[0]) + Math.abs(picture[p + 1] - rgb[1]) + Math.abs(picture[p + 2] - rgb[2]) < 30 ? 1 : 0;
      }
      return n;
    };
    const [early, middle, end] = [gif.frames[1], gif.frames[Math.floor(gif.frames.length / 2)], gif.frames.at(-1)].map(inked);
    assert.ok(early < middle && middle < end, `the chosen run's pixels: ${early}, ${middle}, ${end}`);
    assert.match(await page.textContent("#play-gif-note"), /^Saved adamopt-play\.gif: \d+ frames of \d+×\d+ pixels, \d+ kB\.$/);
    await close(page, "Play as a GIF");
  });
});

test("the pages logged no console error", () => {
  assert.deepEqual(consoleErrors, []);
});
