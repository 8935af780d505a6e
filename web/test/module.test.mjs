// The WebAssembly module alone, under Node.js: from the program's start it
// prints the program's lines byte for byte.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { test } from "node:test";
import { programStart } from "../glibc_rand.js";
import { EXPECTED, WEB_DIR } from "./setup.mjs";
import { solve } from "./solve.mjs";
import { Session } from "../session.js";

const createAdamModule = createRequire(import.meta.url)(join(WEB_DIR, "adam.js"));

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
