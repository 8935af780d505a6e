// The explorer page in headless Chromium (Debian's chromium, driven by
// playwright-core; no browser is downloaded), served on 127.0.0.1: the
// browser, the pages and the waits that the page's tests share. Every page
// records its long tasks, and the longest of each heavy page, the times and
// the memory of the heavy runs are reported at the end of each file. The
// tests check what the page shows; how long its main thread is held is a
// wall-clock time, which a busy machine stretches, so its target lives in
// the page's benchmark (bench.mjs), measured on repeated runs.
import { after, before } from "node:test";
import { chromium } from "playwright-core";
import { CATALOGUE, CHROMIUM, CHROMIUM_ARGS, drawn, longestTask, recordLongTasks, serve } from "./setup.mjs";

// The browser and the page's server, shared by every test of a file.
export const shared = {};
export const consoleErrors = [];
export const report = [];
let longestOverall = 0;

before(async () => {
  shared.site = await serve();
  shared.browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
});

after(async () => {
  await shared.browser?.close();
  shared.site?.server.close();
  report.push(`the longest main-thread task on any page of this test: ${longestOverall} ms`);
  for (const line of report) {
    console.log(line);
  }
});

// A new page at query, its console errors and long tasks recorded.
// (init: more scripts to run before the page's own.)
export async function open(query, { width = 1280, height = 1100, colorScheme = "light", init = [], deviceScaleFactor = 1 } = {}) {
  const page = await shared.browser.newPage({ viewport: { width, height }, colorScheme, deviceScaleFactor });
  page.on("console", (message) => message.type() === "error" && consoleErrors.push(message.text()));
  page.on("pageerror", (error) => consoleErrors.push(String(error)));
  await page.addInitScript(recordLongTasks);
  for (const script of init) {
    await page.addInitScript(script);
  }
  await page.goto(`${shared.site.url}${query}`);
  return page;
}

export const text = (page, id) => page.textContent(`#${id}`);

// Gives an open page another query through its address, applied as the page
// applies one on Back and Forward (a page's load costs far more than a short
// run); the outcome's time is cleared first, so that settled() waits for the
// new outcome.
export async function visit(page, query) {
  await page.evaluate((search) => {
    document.getElementById("timing").textContent = "";
    history.pushState(null, "", search);
    dispatchEvent(new PopStateEvent("popstate"));
  }, query);
}

// One page for a table of cases (opened with options): the first case's query loads it, each
// later one visits it; closing reports its longest task as what.
export function onePage(what, options = {}) {
  let page = null;
  return {
    at: async (query) => {
      if (page === null) {
        page = await open(query, options);
      } else {
        await visit(page, query);
      }
      return page;
    },
    close: () => page && close(page, what),
  };
}

// Waits until the outcome is drawn; returns what the page shows of it.
export async function settled(page, timeout = 60000) {
  await drawn(page, timeout);
  return { lines: await text(page, "lines"), reason: await text(page, "reason"), finalValue: await text(page, "final-value"),
           iterations: await text(page, "iterations") };
}

// Closes a page; returns its longest main-thread task (reported from
// 100 ms on).
export async function close(page, what) {
  const longest = await longestTask(page);
  longestOverall = Math.max(longestOverall, longest);
  if (longest >= 100) {
    report.push(`${what}: a main-thread task of ${longest} ms`);
  }
  await page.close();
  return longest;
}

// The page's link once brought up to date: what moves within a shown run
// (the replayed iteration, the run shown, the view) is written 150 ms after
// the last change. The page's own timers wait (a timer set after a change
// fires after the page's write that the change scheduled, however busy the
// machine), until the link is there and the same 200 ms later.
export async function address(page) {
  const href = await page.evaluate(() => new Promise((done) => {
    let before = null;
    const look = () => {
      const now = document.getElementById("permalink").getAttribute("href");
      if (now !== null && now === before) {
        done(now);
      } else {
        before = now;
        setTimeout(look, 200);
      }
    };
    setTimeout(look, 200);
  }));
  return new URL(href, shared.site.url);
}

// The view's centre and half width, from the page's link.
export async function view(page) {
  return (await address(page)).searchParams.get("view").split(",").map(Number);
}

// explore's options for a page's query (a typed function's problem=function
// is explore's --function and --box alone).
// The catalogue's flags, which explore takes without a value.
const FLAGS = new Set(CATALOGUE.methods.flatMap((m) => m.parameters.filter((p) => p.flag).map((p) => p.name)));

export const explored = (query) => {
  const options = [];
  for (const [key, value] of new URLSearchParams(query)) {
    if (!["run", "iteration", "compare", "starts"].includes(key) && !(key === "problem" && value === "function")) {
      options.push(`--${key}`, ...(FLAGS.has(key) ? [] : [value]));
    }
  }
  return options;
};

// explore's options for each run of a page's query: the chosen method's,
// then each compared run's (compare=momentum(alpha=0.01),gd). A compared run
// of the chosen method takes the query's parameters, a run of another
// method only the run's own settings (landscape, start, limit, noise, ...),
// so that explore gives it its method's defaults; each then with the
// parameters written in its parentheses. (The page's rule, written out
// again from its documentation.)
const RUN_KEYS = ["problem", "function", "box", "start", "limit", "tolerance", "noise", "seed", "schedule"];
export const exploredRuns = (query) => {
  const asked = new URLSearchParams(query);
  const method = asked.get("method") ?? "adam";
  const entries = (asked.get("compare") ?? "").match(/[^,(]+(\([^)]*\))?/g) ?? [];
  return [[method, ""], ...entries.map((e) => /^([^(]+)(?:\((.*)\))?$/.exec(e.trim()).slice(1))].map(([name, own = ""]) => {
    const options = new URLSearchParams();
    for (const [key, value] of asked) {
      if (key !== "method" && (name === method || RUN_KEYS.includes(key))) {
        options.set(key, value);
      }
    }
    options.set("method", name);
    for (const pair of own.split(";").filter(Boolean)) {
      const [key, value] = pair.split("=");
      options.set(key, value);
    }
    // A flag written 0 is left out; 1 is the option alone.
    for (const flag of ["nesterov", "amsgrad", "centered"]) {
      if (options.get(flag) === "0") {
        options.delete(flag);
      }
    }
    return explored(options.toString());
  });
};
