// The explorer page in headless Chromium (Debian's chromium, driven by
// playwright-core; no browser is downloaded), served on 127.0.0.1.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, test } from "node:test";
import { chromium } from "playwright-core";
import { CHROMIUM, EXPECTED, SCREENSHOT, explore, multistartReached, serve } from "./setup.mjs";

let browser;
let site;
const consoleErrors = [];

before(async () => {
  site = await serve();
  browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  site?.server.close();
});

// A new page at query, every console error and page error recorded.
async function open(query) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 1100 } });
  page.on("console", (message) => message.type() === "error" && consoleErrors.push(message.text()));
  page.on("pageerror", (error) => consoleErrors.push(String(error)));
  await page.goto(`${site.url}${query}`);
  return page;
}

// Waits until the run has an outcome, and returns the lines and the reason.
async function outcome(page) {
  await page.waitForFunction(() => !["not run", "running…"].includes(document.getElementById("reason").textContent));
  return {
    lines: await page.textContent("#lines"),
    reason: await page.textContent("#reason"),
    finalValue: await page.textContent("#final-value"),
  };
}

test("run=program prints the expected file byte for byte", async () => {
  const page = await open("?run=program");
  const run = await outcome(page);
  assert.equal(run.reason, "converged");
  assert.equal(run.lines, EXPECTED);
  // Reported, never judged: the time from the request to the drawn outcome.
  console.log(`the program's run in headless Chromium: ${await page.textContent("#timing")}`);
  await page.screenshot({ path: SCREENSHOT, fullPage: true });
  await page.close();
});

// Runs that every faithfully rounded libm prints alike (comparable-runs.txt
// says how that is proved), so glibc's libm natively and musl's in
// WebAssembly must agree on them. Each line is explore's options; the page
// gets the same values through its query.
const comparable = readFileSync(new URL("comparable-runs.txt", import.meta.url), "utf8")
  .split("\n")
  .filter((line) => line.startsWith("--"))
  .map((line) => line.split(/\s+/));

for (const options of comparable) {
  test(`explore ${options.join(" ")} and the page print the same run`, async () => {
    const query = new URLSearchParams({ run: "1" });
    for (let i = 0; i < options.length; i += 2) {
      query.set(options[i].slice(2), options[i + 1]);
    }
    const page = await open(`?${query}`);
    const run = await outcome(page);
    const native = explore(options);
    assert.equal(run.lines, native.lines);
    assert.equal(run.reason, native.reason);
    assert.equal(run.finalValue, native.finalValue);
    await page.close();
  });
}

test("changing alpha changes the run, and alpha = 0 is ignored visibly", async () => {
  const page = await open("?run=program");
  const first = await outcome(page);
  await page.fill("#alpha", "0.01");
  await page.click("#run");
  await page.waitForFunction((before) => document.getElementById("lines").textContent !== before, first.lines);
  const second = await outcome(page);
  assert.notEqual(second.lines, first.lines);
  await page.fill("#alpha", "0");
  await page.click("#run");
  await page.waitForFunction((before) => document.getElementById("lines").textContent !== before, second.lines);
  const third = await outcome(page);
  assert.equal(third.lines, first.lines, "alpha = 0 is ignored, so the default 0.0001 runs");
  assert.match(await page.textContent("#alpha-note"), /ignored: not positive; the run used 0\.0001/);
  await page.close();
});

test("bad input gets a message beside its field and nothing runs", async () => {
  const cases = [
    ["#alpha", "", /empty/],
    ["#beta1", "abc", /not a finite number/],
    ["#limit", "20000000", /out of range/],
    ["#start", "0.5", /two numbers/],
    ["#start", "50, 0", /out of range/],
  ];
  for (const [field, value, message] of cases) {
    const page = await open("");
    await page.fill(field, value);
    await page.click("#run");
    assert.match(await page.textContent(`${field}-note`), message, `${field} = '${value}'`);
    assert.equal(await page.getAttribute(field, "aria-invalid"), "true");
    assert.equal(await page.textContent("#reason"), "not run");
    assert.equal(await page.textContent("#lines"), "");
    await page.close();
  }
});

test("Multi-start runs from examples/multistart's starts and finds what it finds", async () => {
  const page = await open("?starts=50");
  await page.click("#multistart");
  const run = await outcome(page);
  // The count of runs that end in the origin's basin, which a last bit
  // cannot change, against the native search over the same starts.
  assert.equal(run.reason, `50 runs: ${multistartReached(50)} reach the global minimum −2`);
  assert.match(run.finalValue, /^best: -1\.99/);
  await page.close();
});

test("the pages logged no console error", () => {
  assert.deepEqual(consoleErrors, []);
});
