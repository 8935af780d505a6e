// The page as a teacher uses it, in headless Chromium (browser.mjs): the
// exercises, the update written out with an iteration's numbers, and each
// run's label of exactness. Expected values come from the native explore
// and explore --trace.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { EXERCISES } from "../exercises.js";
import { close, consoleErrors, exploredRuns, onePage, open, settled, text } from "./browser.mjs";
import { explore } from "./setup.mjs";

describe("exercises", () => {
  // Each button runs its address: every run's iterations are explore's for
  // the same options (the lines of a run that calls the maths library may
  // differ in the last digits, as α = 0.5's do, so they are not compared
  // here), and the note says what to look at.
  test("each exercise sets the fields and runs what explore runs", async () => {
    const page = await open("");
    assert.deepEqual(await page.$$eval("[data-exercise]", (list) => list.map((b) => b.dataset.exercise)), EXERCISES.map((e) => e.id));
    for (const exercise of EXERCISES) {
      await page.click(`[data-exercise="${exercise.id}"]`);
      await settled(page);
      // The page computes with the portable maths.
      const native = exploredRuns(exercise.query).map((options) => explore([...options, "--maths", "portable"]));
      const legend = await page.$$eval("#legend li", (list) => list.map((li) => li.textContent));
      native.forEach((n, i) => assert.match(legend[i], new RegExp(`: ${n.iterations} iterations?, `), `${exercise.id}: ${legend[i]}`));
      assert.equal(await text(page, "exercise-note"), exercise.look);
    }
    await close(page, "exercises");
  });
});

describe("what the page says of a run", () => {
  test("the update at an iteration is written out with the run's own numbers", async () => {
    const page = await open("?run=program&iteration=500");
    await settled(page);
    await page.waitForFunction(() => document.querySelector("#state caption")?.textContent.startsWith("iteration 500:"));
    const rows = explore([], true).rows;
    const [before, now] = [rows[498], rows[499]]; // iterations 499 and 500
    const shown = (v) => (v.startsWith("-") ? `(${v})` : v);
    const codes = (quantity) => page.$$eval(`#formulas .update-line[data-quantity="${quantity}"] code`, (list) => list.map((c) => c.textContent));
    assert.equal((await page.$$("#formulas .update-line")).length, 6);
    assert.deepEqual(await codes("m"), ["m = ((1 − β₁)·g) + (β₁·m_prev)",
      `= ((1 − 0.90000000000000002)·${shown(now.gradient0)}) + (0.90000000000000002·${shown(before.m0)})`, `= ${now.m0}`]);
    assert.deepEqual(await codes("x"), ["x = x_prev − step", `= ${shown(before.x0)} − ${shown(now.step0)}`, `= ${now.x0}`]);
    await page.selectOption("#formulas-coordinate", "1");
    assert.equal((await codes("vhat"))[2], `= ${now.vhat1}`);
    assert.match(await page.textContent('#formulas .update-line[data-quantity="v"] details'), /second moment/);
    await close(page, "the update written out");
  });

  test("each run is labelled by what it computes: the native bytes or why it may differ", async () => {
    const cases = [
      ["?run=program", [/^Adam: the native program's bytes: the program's run/]],
      ["?problem=elliptic&method=gd&compare=adam&alpha=0.01&limit=50&run=1",
       [/^gradient descent: the native program's bytes: it uses only \+, −, ×, ÷ and √/, /^Adam: explore --maths portable's bytes, which may differ .*: Adam calls pow,/]],
      ["?problem=function&function=sin(x)*y %2B y%5E2&method=gd&limit=20&run=1", [/: the native program's bytes: your function's sin, cos come from the portable maths natively too/]],
      ["?problem=rastrigin&method=gd&limit=20&run=1", [/: explore --maths portable's bytes, .*: Rastrigin-like, 18 cycles calls sin, cos, computed with the portable maths/]],
      ["?problem=function&function=x%5E2 %2B sqrt(1 %2B y%5E2)&method=gd&limit=20&run=1", [/: the native program's bytes: it uses only/]],
    ];
    const table = onePage("the runs' labels");
    for (const [query, said] of cases) {
      const page = await table.at(query);
      await settled(page);
      const items = await page.$$eval("#exactness li", (list) => list.map((li) => li.textContent));
      assert.equal(items.length, said.length, query);
      said.forEach((pattern, i) => assert.match(items[i], pattern, query));
    }
    await table.close();
  });
});

test("the pages logged no console error", () => {
  assert.deepEqual(consoleErrors, []);
});
