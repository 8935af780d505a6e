// The page's PyTorch script (web/pytorch.js, built from the catalogue's
// rows) for every method of the catalogue, under Node.js without the page:
// each script, run by Python with PyTorch, prints explore's lines (explore
// --maths portable, the page's maths) on the elliptic bowl, for every row
// whose script the row says prints the page's lines, its own step in
// torch's operations included; the others still get a script naming their
// optimiser. The expected lines are explore's; the script's are PyTorch's.
//   node page_scripts.mjs EXPLORE PYTHON
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { readCatalogue } from "../web/catalogue.js";
import { pytorchScript } from "../web/pytorch.js";

const [explore, python] = process.argv.slice(2);
const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const json = JSON.parse(spawnSync(explore, ["--list", "catalogue"], { encoding: "utf8" }).stdout);
const { methods } = readCatalogue(json);
const texts = { twin: readFileSync(join(root, "python", "portable_maths.py"), "utf8"),
                noise: readFileSync(join(root, "python", "noise.py"), "utf8") };
const start = [-3, 2];
const runs = json.methods.map((row) => {
  const settings = { tolerance: json.tolerance, limit: 300 };
  for (const p of row.parameters) {
    settings[p.name] = p.flag ? false : p.name === "alpha" ? 0.01 : p.default;
  }
  const script = pytorchScript({ method: row.name, problem: "elliptic", start, settings, noise: 0 }, texts, methods);
  assert.match(script, new RegExp(`^optimiser = ${row.torch.optimiser.replaceAll(".", "\\.")}\\(\\[p\\], lr=`, "m"));
  const native = spawnSync(explore, ["--maths", "portable", "--method", row.name, "--problem", "elliptic", "--alpha", "0.01",
                                     "--limit", "300", "--start", start.join(",")], { encoding: "utf8" });
  assert.equal(native.status, 0, native.stderr);
  return { name: row.name, script, lines: native.stdout, same: row.torch.sameLines };
});
// One interpreter runs every script as its own __main__.
const driver = `import contextlib, io, json, sys
outputs = []
for script in json.load(sys.stdin):
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        exec(compile(script, "run.py", "exec"), {"__name__": "__main__"})
    outputs.append(out.getvalue())
json.dump(outputs, sys.__stdout__)
`;
const checked = runs.filter((r) => r.same);
const ran = spawnSync(python, ["-c", driver], { input: JSON.stringify(checked.map((r) => r.script)), encoding: "utf8",
                                               maxBuffer: 1 << 28 });
assert.equal(ran.status, 0, ran.stderr);
JSON.parse(ran.stdout).forEach((output, i) => assert.equal(output, checked[i].lines, checked[i].name));
console.log(`the page's script printed explore's lines for ${checked.map((r) => r.name).join(", ")}`);
