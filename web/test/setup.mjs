// What the tests share: where things are, a static server for the page on
// 127.0.0.1 only, and the native programs.
import { spawn, spawnSync } from "node:child_process";
import { readFileSync, createReadStream, existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { createServer } from "node:http";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "..", "..");

// Each can be set in the environment; the defaults are the README's folders.
export const WEB_DIR = resolve(process.env.WEB_DIR ?? join(root, "build-web", "web"));
export const EXPLORE = resolve(process.env.EXPLORE ?? join(root, "build", "tools", "explore"));
export const MULTISTART = resolve(process.env.MULTISTART ?? join(dirname(EXPLORE), "multistart"));
// Debian's chromium-headless-shell by default: Chromium's old headless
// shell, without the browser's own interface behind every page, opens a page
// in half the time of chromium's headless mode (BENCHMARKS.md); CHROMIUM=
// /usr/bin/chromium runs the same tests in the whole browser.
export const CHROMIUM = process.env.CHROMIUM ?? "/usr/bin/chromium-headless-shell";
export const PYTHON = process.env.PYTHON ?? "/usr/bin/python3";
export const SCREENSHOT = resolve(process.env.SCREENSHOT ?? join(root, "build-web", "screenshot.png"));
export const EXPECTED = readFileSync(join(root, "tests", "data", "adamopt_expected.txt"), "utf8");

for (const [what, path] of [["the page (build-web)", join(WEB_DIR, "index.html")], ["explore", EXPLORE],
                            ["multistart", MULTISTART]]) {
  if (!existsSync(path)) {
    throw new Error(`${what} is not built: ${path} is missing`);
  }
}
if (!existsSync(CHROMIUM)) {
  throw new Error(`no browser at ${CHROMIUM}: install Debian's chromium-headless-shell, or set CHROMIUM`);
}

// The catalogue as explore has it (its JSON, the module's too): the tables
// that go over every method are read from it (cases.mjs).
export const CATALOGUE = JSON.parse(spawnSync(EXPLORE, ["--list", "catalogue"], { encoding: "utf8" }).stdout);

// Chromium's options for the tests and the benchmark: no sandbox (CI runs
// as root), no GPU, nothing fetched from outside.
export const CHROMIUM_ARGS = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                              "--disable-background-networking", "--disable-component-update", "--disable-sync"];

// A page's init script: records in window.longTasks the duration of each
// main-thread task of 50 ms or more (a PerformanceObserver for "longtask").
export function recordLongTasks() {
  window.longTasks = [];
  new PerformanceObserver((list) => list.getEntries().forEach((entry) => window.longTasks.push(entry.duration)))
    .observe({ type: "longtask", buffered: true });
}

// Waits until a page's latest request's outcome is drawn (the time is shown
// last).
export const drawn = (page, timeout = 60000) =>
  page.waitForFunction(() => document.getElementById("timing").textContent !== "", null, { timeout });

// The longest main-thread task a page has recorded (0 if none of 50 ms),
// once what it was doing has settled.
export async function longestTask(page) {
  await page.waitForTimeout(300);
  return Math.max(0, ...(await page.evaluate(() => window.longTasks)));
}

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

// Serves WEB_DIR on 127.0.0.1 at a free port; resolves to its base URL.
export function serve() {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname));
    const file = join(WEB_DIR, path === "/" ? "index.html" : path);
    if (!file.startsWith(WEB_DIR) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    createReadStream(file).pipe(response);
  });
  return new Promise((done) => {
    server.listen(0, "127.0.0.1", () => done({ url: `http://127.0.0.1:${server.address().port}/`, server }));
  });
}

// multistart's table for the given options (with the page's portable
// maths): each start's final value and stop reason.
export function multistartRuns(options) {
  const run = spawnSync(MULTISTART, ["--maths", "portable", ...options], { encoding: "utf8", maxBuffer: 1 << 26 });
  if (run.status !== 0) {
    throw new Error(`multistart ${options.join(" ")}: status ${run.status}\n${run.stderr}`);
  }
  return [...run.stdout.matchAll(/ f = +(\S+) +\d+ iterations, (.*)$/gm)].map((m) => ({ value: Number(m[1]), reason: m[2] }));
}

// explore's progress lines, outcome and (with trace) its trace rows, each a
// map from column name to the text explore printed. The page computes every
// run with the portable maths, so explore is asked for them too.
export function explore(options, trace = false) {
  const folder = trace ? mkdtempSync(join(tmpdir(), "adamopt-trace-")) : null;
  const file = trace ? join(folder, "trace.txt") : null;
  const run = spawnSync(EXPLORE, ["--maths", "portable", ...options, ...(trace ? ["--trace", file] : [])],
                        { encoding: "utf8", maxBuffer: 1 << 28 });
  if (run.status !== 0) {
    throw new Error(`explore ${options.join(" ")}: status ${run.status}\n${run.stderr}`);
  }
  const field = (name) => new RegExp(`^${name}: (.*)$`, "m").exec(run.stderr)[1];
  let rows = [];
  if (trace) {
    const [header, ...lines] = readFileSync(file, "utf8").trim().split("\n");
    const names = header.split(" ");
    rows = lines.map((line) => Object.fromEntries(line.split(" ").map((v, i) => [names[i], v])));
    rmSync(folder, { recursive: true });
  }
  return { lines: run.stdout, reason: field("stop reason"), iterations: Number(field("iterations")),
           finalValue: field("final value"), finalPoint: field("final point").split(" ").map(Number), rows };
}

// Runs a Python program given as text, with input on its standard input;
// resolves to its output and status.
export function python(program, input = "") {
  return new Promise((done) => {
    const child = spawn(PYTHON, ["-c", program], { stdio: ["pipe", "pipe", "pipe"] });
    const out = [];
    const err = [];
    child.stdout.on("data", (chunk) => out.push(chunk));
    child.stderr.on("data", (chunk) => err.push(chunk));
    child.on("close", (status) => done({ status, stdout: Buffer.concat(out).toString(), stderr: Buffer.concat(err).toString() }));
    child.stdin.end(input);
  });
}
