// The maths the module's runs compute with (adamopt::portable's sin, cos and
// pow, as explore --maths portable) is faithful at every argument that the
// fixed run and the page's comparison runs use: each run is redone here in
// JavaScript (doubles, each operation rounded on its own, Math.sqrt
// correctly rounded) with the module's sin, cos and pow, must end where the module's own run ends, and every call's
// arguments and result go to tests/reference/check_libm_calls.py, which
// certifies the two faithful doubles with MPFR and counts how many results
// are correctly rounded and how many the other neighbour.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { programStart } from "../glibc_rand.js";
import { Session } from "../session.js";
import { hexFloat } from "../pytorch.js";
import { WEB_DIR } from "./setup.mjs";
import { solve } from "./solve.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "..", "..");
const PYTHON = process.env.PYTHON_WITH_GMPY2 ?? "/usr/bin/python3";
const createAdamModule = createRequire(import.meta.url)(join(WEB_DIR, "adam.js"));

const hex = hexFloat;

// The run of tools/explore with these parameters, on Rastrigin, as the
// classes compute it; every libm call recorded.
function run(session, start, { alpha = 0.0001, beta1 = 0.9, beta2 = 0.99, epsilon = 0.01, tolerance = 0.001 }, calls) {
  const sin = (x) => { const r = session.sin(x); calls.push(`sin ${hex(x)} ${hex(r)}`); return r; };
  const cos = (x) => { const r = session.cos(x); calls.push(`cos ${hex(x)} ${hex(r)}`); return r; };
  const pow = (x, y) => { const r = session.pow(x, y); calls.push(`pow ${hex(x)} ${hex(y)} ${hex(r)}`); return r; };
  const gradient = (p) => [(p[0] + p[0]) + sin(18.0 * p[0]) * 18.0, (p[1] + p[1]) + sin(18.0 * p[1]) * 18.0];
  const x = [...start];
  const m = [0, 0];
  const v = [0, 0];
  for (let iteration = 1; ; iteration++) {
    const g = gradient(x);
    const first = 1.0 / (1.0 - pow(beta1, iteration));
    const second = 1.0 / (1.0 - pow(beta2, iteration));
    for (let i = 0; i < 2; i++) {
      m[i] = ((1.0 - beta1) * g[i]) + (beta1 * m[i]);
      v[i] = (((1.0 - beta2) * g[i]) * g[i]) + (beta2 * v[i]);
      x[i] = x[i] - (alpha * (first * m[i])) / (Math.sqrt(second * v[i]) + epsilon);
    }
    ((x[0] * x[0] + x[1] * x[1]) - cos(18.0 * x[0])) - cos(18.0 * x[1]);
    const h = gradient(x);
    const rms = Math.sqrt(((0.0 + h[0] * h[0]) + h[1] * h[1]) / 2.0);
    if (rms < tolerance || Number.isNaN(rms) || iteration === 100000) {
      return { x, iteration };
    }
  }
}

// The comparison runs of comparable-runs.txt, as explore's options.
function comparableRuns(session) {
  return readFileSync(join(here, "comparable-runs.txt"), "utf8").split("\n").filter((l) => l.startsWith("--"))
    .map((line) => {
      const words = line.trim().split(/\s+/);
      const options = {};
      let start = programStart();
      for (let i = 0; i < words.length; i += 2) {
        if (words[i] === "--start") start = words[i + 1].split(",").map((c) => session.parse(c));
        else options[words[i].slice(2)] = session.parse(words[i + 1]);
      }
      return { line, start, options };
    });
}

test("the portable sin, cos and pow are faithful along the fixed run and the comparison runs", (t) => {
  return createAdamModule().then((adam) => {
    const session = new Session(adam);
    const calls = [];
    for (const { line, start, options } of [{ line: "the fixed run", start: programStart(), options: {} },
                                              ...comparableRuns(session)]) {
      const p = options;
      const { x, iteration } = run(session, start, p, calls);
      const ran = solve(session, start, Object.entries(p).flatMap(([k, v]) => [`--${k}`, hexFloat(v)]));
      assert.equal(iteration, ran.iterations, `${line}: the transcription and the module disagree on the iterations`);
      assert.deepEqual(x, ran.best, `${line}: they end on different points`);
    }
    const checked = spawnSync(PYTHON, [join(root, "tests", "reference", "check_libm_calls.py")],
                              { input: calls.join("\n") + "\n", encoding: "utf8", maxBuffer: 1 << 26 });
    for (const line of checked.stdout.trim().split("\n")) t.diagnostic(line);
    assert.equal(checked.status, 0, checked.stdout + checked.stderr);
  });
});
