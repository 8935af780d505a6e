// What the tests share: where things are, a static server for the page on
// 127.0.0.1 only, and the native explorer.
import { spawnSync } from "node:child_process";
import { readFileSync, createReadStream, existsSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "..", "..");

// Each can be set in the environment; the defaults are the README's folders.
export const WEB_DIR = resolve(process.env.WEB_DIR ?? join(root, "build-web", "web"));
export const EXPLORE = resolve(process.env.EXPLORE ?? join(root, "build", "examples", "explore"));
export const MULTISTART = resolve(process.env.MULTISTART ?? join(dirname(EXPLORE), "multistart"));
export const CHROMIUM = process.env.CHROMIUM ?? "/usr/bin/chromium";
export const SCREENSHOT = resolve(process.env.SCREENSHOT ?? join(root, "build-web", "screenshot.png"));
export const EXPECTED = readFileSync(join(root, "tests", "data", "adamopt_expected.txt"), "utf8");

for (const [what, path] of [["the page (build-web)", join(WEB_DIR, "index.html")], ["explore", EXPLORE],
                            ["multistart", MULTISTART]]) {
  if (!existsSync(path)) {
    throw new Error(`${what} is not built: ${path} is missing`);
  }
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

// How many of multistart's runs reach the global minimum, for the given count.
export function multistartReached(starts) {
  const run = spawnSync(MULTISTART, ["--starts", String(starts)], { encoding: "utf8" });
  return Number(/^(\d+) of \d+ starts reach the global minimum/m.exec(run.stdout)[1]);
}

// explore's progress lines, stop reason and final value for the given options.
export function explore(options) {
  const run = spawnSync(EXPLORE, options, { encoding: "utf8" });
  if (run.status !== 0) {
    throw new Error(`explore ${options.join(" ")}: status ${run.status}\n${run.stderr}`);
  }
  const field = (name) => new RegExp(`^${name}: (.*)$`, "m").exec(run.stderr)[1];
  return { lines: run.stdout, reason: field("stop reason"), finalValue: field("final value") };
}
