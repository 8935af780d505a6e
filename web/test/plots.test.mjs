// The value plot's columns under Node.js: what each pixel column holds of a
// run, in the order of its iterations, so that the line drawn through them
// rises only where the run's value rose. The runs are written here by hand.
import assert from "node:assert/strict";
import { test } from "node:test";
import { valueBands } from "../plots.js";
import { RunData } from "../rundata.js";

// A run whose values are fs, at points that do not matter here.
function runOf(fs) {
  const run = new RunData("gd", [], "#000000", 1, false);
  const path = new Float64Array(3 * fs.length);
  fs.forEach((f, i) => {
    path[3 * i + 2] = f;
  });
  run.append(0, path, new Float64Array(2 * fs.length));
  return run;
}

// The points the series draws, column by column: entered, lowest and
// highest, left (as plots.js's series draws them).
function drawn({ low, high, first, last }) {
  const points = [];
  for (let c = 0; c < low.length; c++) {
    if (low[c] <= high[c]) {
      points.push(first[c], ...(first[c] >= high[c] || last[c] <= low[c] ? [high[c], low[c]] : [low[c], high[c]]), last[c]);
    }
  }
  return points;
}

test("a falling value is drawn falling on both iteration axes", () => {
  const fs = Array.from({ length: 100 }, (_, i) => 2 ** -i); // 1, 1/2, 1/4, ...
  for (const logX of [false, true]) {
    for (const width of [480, 37]) {
      const points = drawn(valueBands(runOf(fs), width, 99, 0, logX));
      for (let i = 1; i < points.length; i++) {
        assert.ok(points[i] <= points[i - 1], `log ${logX}, ${width} columns: ${points[i - 1]} then ${points[i]}`);
      }
    }
  }
});

test("an overshoot within the first block shows on the log axis", () => {
  // Falls to 0.31, rises to 2.0 at iterations 9 to 15, then falls again.
  const fs = Array.from({ length: 200 }, (_, i) => (i >= 9 && i <= 15 ? 0.31 + (i - 8) * 0.24 : 1 / (i + 1)));
  const { high } = valueBands(runOf(fs), 480, 199, 0, true);
  const peaks = Array.from(high).filter((v) => v >= 1.99);
  assert.ok(peaks.length >= 1, "the rise to 2.0 is in some column");
  const points = drawn(valueBands(runOf(fs), 480, 199, 0, true));
  const rises = points.filter((v, i) => i > 0 && v > points[i - 1]).length;
  assert.ok(rises >= 1 && rises <= 8, `${rises} rises drawn`);
});

test("values that are not finite leave their columns out", () => {
  const fs = [1, 0.5, Infinity, NaN, 0.25, 1e308, -Infinity];
  const { low, high } = valueBands(runOf(fs), 7, 6, 0, false);
  assert.deepEqual(Array.from(low), [1, 0.5, Infinity, Infinity, 0.25, 1e308, Infinity]);
  assert.deepEqual(Array.from(high), [1, 0.5, -Infinity, -Infinity, 0.25, 1e308, -Infinity]);
});

// A schedule's step sizes, in two messages as the worker sends them
// (iterations 1-19, then 20-39): α = 1/i, NaN at 5, ∞ at 20, 0 at 39 (a
// cosine schedule's end). Each block of 16 iterations keeps its least and
// greatest finite α, worked out by hand: iterations 1-15 give 1/15 and 1,
// 16-31 give 1/31 and 1/16, 32-39 give 0 and 1/32.
test("a schedule's step sizes are kept per block, the finite positive ones only (a 0 counted); a run without one has none", () => {
  const rate = (i) => (i === 5 ? NaN : i === 20 ? Infinity : i === 39 ? 0 : 1 / i);
  const run = new RunData("gd", [], "#000000", 1, true);
  for (const [from, to] of [[0, 20], [20, 40]]) {
    const first = Math.max(1, from);
    run.append(from, new Float64Array(3 * (to - from)), new Float64Array(2 * (to - first)),
               Float64Array.from({ length: to - first }, (_, k) => rate(first + k)));
  }
  assert.ok(run.scheduled);
  // Blocks of 16 iterations: 1..15, 16..31 (20 infinite), 32..39 (39 is 0, which a log axis cannot show).
  assert.deepEqual(Array.from(run.summary.alpha[0].subarray(0, run.blocks)), [1 / 15, 1 / 31, 1 / 38]);
  assert.deepEqual(Array.from(run.summary.alpha[1].subarray(0, run.blocks)), [1, 1 / 16, 1 / 32]);
  assert.equal(run.zeros.alpha, 1);
  assert.equal(runOf([1, 0.5, 0.25]).scheduled, false);
});

// The arrow field of f = 2x − 3y on a 20 × 20 grid of [−1, 1]²: −∇f is
// (−2, 3), of direction (−2, 3)/√13 everywhere; a grid of NaN has none.
test("the gradient's arrows point down the slope, and none where f is not finite", async () => {
  const { arrowField } = await import("../background.js");
  const view = { x0: -1, x1: 1, y0: -1, y1: 1 };
  const [columns, rows] = [20, 20];
  const values = new Float64Array(columns * rows);
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < columns; c++) {
      const [x, y] = [-1 + ((c + 0.5) * 2) / columns, 1 - ((r + 0.5) * 2) / rows];
      values[r * columns + c] = 2 * x - 3 * y;
    }
  }
  const arrows = arrowField({ view, columns, rows, values });
  assert.equal(arrows.length, 144);
  for (const { x, y, dx, dy } of arrows) {
    assert.ok(Math.abs(dx + 2 / Math.sqrt(13)) < 1e-12 && Math.abs(dy - 3 / Math.sqrt(13)) < 1e-12, `${dx}, ${dy}`);
    assert.ok(x > -1 && x < 1 && y > -1 && y < 1);
  }
  assert.equal(arrowField({ view, columns, rows, values: new Float64Array(columns * rows).fill(NaN) }).length, 0);
});
