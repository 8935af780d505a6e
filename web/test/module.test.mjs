// The WebAssembly module alone, under Node.js: from the program's start it
// prints the program's lines byte for byte, a typed function's Python
// computes its values, and the portable maths give the native bits.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { programStart } from "../glibc_rand.js";
import { portableModule, typedFunction } from "../pytorch.js";
import { EXPECTED, EXPLORE, WEB_DIR, python } from "./setup.mjs";
import { solve } from "./solve.mjs";
import { Session } from "../session.js";

const createAdamModule = createRequire(import.meta.url)(join(WEB_DIR, "adam.js"));
const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");

test("the module prints the expected file from the program's start", async () => {
  const adam = await createAdamModule();
  const [x, y] = programStart();
  // The start that glibc's srand(100) and two rand() draws give, as
  // tests/reference/glibc_rand.py computes it: -0x1.79a7d47af34fap-2,
  // -0x1.b86f97ab70df2p-2.
  assert.equal(x, -0.3688042831461896);
  assert.equal(y, -0.4301131914509987);
  const run = solve(new Session(adam), [x, y]);
  assert.equal(run.lines, EXPECTED);
  assert.equal(run.iterations, 1239);
  assert.equal(run.reason, "converged");
});

test("the typed Rastrigin prints the expected file from the program's start", async () => {
  const run = solve(new Session(await createAdamModule()), programStart(), ["--function", "x^2 + y^2 - cos(18*x) - cos(18*y)"]);
  assert.equal(run.lines, EXPECTED);
});

// Formulas of + - * /, sqrt, abs, sign, whole powers and the maths
// functions, the cases where Python's arithmetic raises included (a division
// by zero, sqrt of a negative number, 0^-1, log 0): the script's f, run by
// python3 with the portable maths' twin, is the module's f to the last bit at
// every point of a grid that holds 0, ±0.5 and ±1.
test("a typed function's Python gives the module's values bit for bit", async () => {
  const session = new Session(await createAdamModule());
  const formulas = ["x^2 + y^2 - x*y/3", "1/x + y/(x - y)", "sqrt(x) - sqrt(-y) + abs(x)*sign(y)", "x^-1 + (x + y)^-2 + y^0",
                    "-x^2 - -y^3 + 2^3^2/1e3 + x/y/x", "(1 - x)^2 + 100*(y - x^2)^2 + pi*e",
                    "sin(18*x)*cos(y) + exp(x*y) - log(abs(y)) + tan(x) + tanh(3*y)", "x^0.5 + abs(y)^1.5 + 2^x + exp(100*x)"];
  // Cell centres near -1, -0.5, 0.5 and 1, and exactly at 0, computed in
  // Python with the module's grouping, so at the same points.
  const view = { x0: -1.25, x1: 1.25, y0: -1.25, y1: 1.25 };
  const twin = readFileSync(join(root, "python", "portable_maths.py"), "utf8");
  const program = ["import math, struct, sys", portableModule(twin), typedFunction(["    return 0.0\n", "    return [0.0, 0.0]\n"]).split("\ndef f(x, y)")[0]];
  const expected = [];
  formulas.forEach((formula, k) => {
    const { python } = session.function(formula);
    assert.equal(session.configure(["--function", formula]), null);
    expected.push(...session.grid(view, 5, 5));
    program.push(`def f${k}(x, y):\n${python[0]}`);
  });
  program.push(`points = [(-1.25 + 2.5 * ((c + 0.5) / 5), 1.25 - 2.5 * ((r + 0.5) / 5)) for r in range(5) for c in range(5)]
for k in range(${formulas.length}):
    for x, y in points:
        v = globals()["f%d" % k](x, y)
        print("nan" if v != v else struct.pack(">d", v).hex())`);
  const ran = await python(program.join("\n\n"));
  assert.equal(ran.status, 0, ran.stderr);
  // A NaN's sign and payload are the machine's own: NaN is compared as NaN.
  const bits = (v) => (Number.isNaN(v) ? "nan" : Buffer.from(new Float64Array([v]).buffer).reverse().toString("hex"));
  assert.deepEqual(ran.stdout.trim().split("\n"), expected.map(bits));
});

// tests/portable_hashes.cpp built by emscripten and run by Node.js hashes
// the portable maths' results at the arguments the native build hashes
// (200,017 a function): the hashes are the native build's.
test("the portable maths give the native build's bits under WebAssembly", () => {
  const count = "200000";
  const native = spawnSync(join(dirname(EXPLORE), "..", "tests", "portable_hashes"), [count], { encoding: "utf8" });
  const wasm = spawnSync(process.execPath, [join(dirname(WEB_DIR), "portable_hashes.js"), count], { encoding: "utf8" });
  assert.equal(native.status, 0, native.stderr);
  assert.equal(wasm.status, 0, wasm.stderr);
  assert.match(native.stdout, /^sin 200017 [0-9a-f]{16}\n/);
  assert.equal(wasm.stdout, native.stdout);
});
