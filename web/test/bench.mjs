// The explorer page's benchmark: how long its main thread is held and how
// often a long run shows its progress, in headless Chromium, each case
// repeated; the median and the worst of each, against the targets in
// BENCHMARKS.md. Wall-clock times, which another busy process stretches:
// run it on a quiet machine, after the README's two builds.
//
//   node bench.mjs [--repeat N] [--case TEXT] [--quick]   (npm run bench; N = 5 unless given)
//
// It reports; it fails only if a page cannot be measured. --quick runs each
// case on less work (a tenth of the long runs' iterations, a sixteenth of
// the atlas's pixels): it shows that every case still runs, as CI does, and
// its figures are not the targets' measurements.
import { chromium } from "playwright-core";
import { CHROMIUM, CHROMIUM_ARGS, drawn as shown, longestTask, recordLongTasks, serve } from "./setup.mjs";

// No main-thread task this long (goal: half of it), no longer wait between two progress updates.
const TARGETS = { "longest main-thread task": 100, "longest wait between two progress updates": 200,
                  "a slider step to the redrawn run (median of 20 steps)": 50 };
// The cases a class sees first (the load, the program's run, the hostile
// runs): no main-thread task of 50 ms at all (the observer records none
// shorter), so that the page answers at once in front of a class.
const FIRST_SEEN = { "longest main-thread task": 50 };

const repeatAt = process.argv.indexOf("--repeat");
const repeat = repeatAt > 0 ? Number(process.argv[repeatAt + 1]) : 5;
if (!(Number.isInteger(repeat) && repeat >= 1)) {
  console.error("usage: node bench.mjs [--repeat N] [--case TEXT] [--quick], N a whole number from 1");
  process.exit(2);
}

// --case TEXT: only the cases whose name holds TEXT.
const caseAt = process.argv.indexOf("--case");
const only = caseAt > 0 ? process.argv[caseAt + 1] : "";
const quick = process.argv.includes("--quick");
const longRun = quick ? 100000 : 1000000;
const longRunName = longRun.toLocaleString("en-US");
const atlasSize = quick ? "64x48" : "256x192";
const atlasName = atlasSize.replace("x", "×");

const site = await serve();
const browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
const drawn = (page) => shown(page, 120000);

// Each case: the page's address, and what it measures of that page.
const cases = {
  "the page's load alone": ["", async (page) => {
    await page.waitForTimeout(1500);
    return { "longest main-thread task": await longestTask(page) };
  }, FIRST_SEEN],
  "the program's run, load included": ["?run=program", async (page) => {
    await drawn(page);
    return { "longest main-thread task": await longestTask(page) };
  }, FIRST_SEEN],
  [`α = 0.5, ${longRunName} iterations`]: [`?alpha=0.5&limit=${longRun}&run=1`, async (page) => {
    await drawn(page);
    return { "longest main-thread task": await longestTask(page) };
  }],
  // The hostile runs: a value that overflows past 1e308 to NaN, a path
  // escaping to 3e12, a box 1e300 wide shown whole.
  "gradient descent overflowing (elliptic, α = 1)": ["?method=gd&problem=elliptic&alpha=1&run=1", async (page) => {
    await drawn(page);
    return { "longest main-thread task": await longestTask(page) };
  }, FIRST_SEEN],
  "a path escaping to 3e12": [`?problem=function&function=${encodeURIComponent("x^2 - y^2")}&box=-2,2,-2,2&start=1,0.001`
    + "&alpha=0.1&limit=200&method=gd&run=1", async (page) => {
    await drawn(page);
    return { "longest main-thread task": await longestTask(page) };
  }, FIRST_SEEN],
  "a box 1e300 wide, shown whole": ["?problem=function&box=-1e300,1e300,-1,1", async (page) => {
    await page.waitForTimeout(1000);
    await page.click("#reset-view");
    await page.waitForTimeout(1000);
    return { "longest main-thread task": await longestTask(page) };
  }, FIRST_SEEN],
  // (Each compared method at α = 0.5 too: a compared method of another kind runs with its own defaults.)
  [`five methods of ${longRunName} iterations from one start`]: [`?alpha=0.5&limit=${longRun}`
    + `&compare=${encodeURIComponent("gd(alpha=0.5),momentum(alpha=0.5),rmsprop(alpha=0.5),adagrad(alpha=0.5)")}`,
    async (page) => {
      await page.evaluate(() => {
        window.changes = [];
        new MutationObserver(() => window.changes.push(performance.now()))
          .observe(document.getElementById("progress"), { childList: true, characterData: true, subtree: true });
      });
      await page.click("#run");
      await drawn(page);
      const changes = await page.evaluate(() => window.changes);
      const gaps = changes.slice(1).map((t, i) => t - changes[i]);
      return { "longest main-thread task": await longestTask(page),
               "longest wait between two progress updates": Math.round(Math.max(...gaps)) };
    }],
  // The live slider: Adam's 2,000 iterations (the tolerance never met)
  // rerun and redrawn at each of 20 steps of the slider, from the input
  // event to the outcome drawn; the median step of each page.
  "the live slider on Adam's 2,000 iterations": ["?problem=elliptic&method=adam&alpha=0.01&tolerance=1e-300&limit=2000&run=1",
    async (page) => {
      await drawn(page);
      const steps = await page.evaluate(async () => {
        const slider = document.getElementById("live");
        const timing = document.getElementById("timing");
        const times = [];
        for (let k = 0; k < 20; k++) {
          const started = performance.now();
          slider.value = String(Number(slider.value) + (k % 2 === 0 ? 3 : -2));
          slider.dispatchEvent(new Event("input"));
          await new Promise((done) => {
            const look = () => (timing.textContent !== "" ? done() : requestAnimationFrame(look));
            requestAnimationFrame(look);
          });
          times.push(performance.now() - started);
        }
        return times;
      });
      const sorted = [...steps].sort((a, b) => a - b);
      return { "a slider step to the redrawn run (median of 20 steps)": Math.round(sorted[Math.floor((sorted.length - 1) / 2)]),
               "longest main-thread task": await longestTask(page) };
    }],
  // Play recorded as a GIF (slides.js, gif.js): every frame quantised and
  // compressed on the page's thread, a frame a task.
  "Play recorded as a GIF": [`?problem=elliptic&method=gd&alpha=0.01&limit=300&compare=${encodeURIComponent("gd(alpha=0.3)")}&run=1`,
    async (page) => {
      await drawn(page);
      await page.click("#play-gif");
      await page.waitForFunction(() => /^Saved/.test(document.getElementById("play-gif-note").textContent), null, { timeout: 120000 });
      return { "longest main-thread task": await longestTask(page) };
    }],
  // The atlas filling a map of 256×192 pixels in its workers, coarse to
  // fine, once the page has loaded (its tasks forgotten).
  [`an atlas of ${atlasName} pixels filling`]: [`?ax=alpha:0.001:1:log&ay=beta1:0.5:0.999&size=${atlasSize}&alimit=1000`,
    async (page) => {
      await page.waitForTimeout(1500);
      await page.evaluate(() => {
        window.longTasks.length = 0;
      });
      await page.click("#atlas-draw");
      await page.waitForSelector('#atlas-map[data-done="true"]', { state: "attached", timeout: 120000 });
      return { "longest main-thread task": await longestTask(page) };
    }],
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
console.log(`${repeat} ${repeat === 1 ? "run" : "runs"} of each case${quick ? " (quick: less work, not the targets' measurements)" : ""}; targets, on the median: `
            + Object.entries(TARGETS).map(([what, ms]) => `${what} under ${ms} ms`).join(", "));
for (const [name, [query, measure, targets = {}]] of Object.entries(cases).filter(([name]) => name.includes(only))) {
  const samples = {};
  for (let r = 0; r < repeat; r++) {
    const page = await browser.newPage({ viewport: { width: 1280, height: 1100 } });
    await page.addInitScript(recordLongTasks);
    await page.goto(`${site.url}${query}`);
    for (const [what, ms] of Object.entries(await measure(page))) {
      (samples[what] ??= []).push(ms);
    }
    await page.close();
  }
  for (const [what, values] of Object.entries(samples)) {
    const m = median(values);
    console.log(`${name}: ${what}: median ${m} ms, worst ${Math.max(...values)} ms`
                + ` (${values.join(", ")})${quick ? "" : `: ${m < (targets[what] ?? TARGETS[what]) ? "met" : "MISSED"}`}`
                + (what in targets ? ` (target ${targets[what]} ms)` : ""));
  }
}
await browser.close();
site.server.close();
