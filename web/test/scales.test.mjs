// The axes' arithmetic (scales.js) as numerical code is tested: random and
// extreme doubles (every special value, subnormals, the largest doubles,
// ranges 600 decades wide) into every tick and view function, which must
// end, give finitely many distinct ticks with distinct, true labels that do
// not overlap, and views whose edges are finite. The checks run in a worker
// thread that is ended after a time limit, so that a loop that never ends
// fails the test instead of hanging it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { Worker, isMainThread, parentPort } from "node:worker_threads";
import {
  MOST_TICKS, colourScale, decadeRange, decadeTicks, fitView, linearAxis, niceTicks, squareView, tickLabels,
} from "../scales.js";

// A small seeded generator (xorshift), so that a failure can be replayed.
function generator(seed) {
  let s = seed >>> 0 || 1;
  const next = () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 2 ** 32;
  };
  const special = [0, -0, Infinity, -Infinity, NaN, Number.MAX_VALUE, -Number.MAX_VALUE, Number.MIN_VALUE,
                   -Number.MIN_VALUE, 2.2250738585072014e-308, 1e308, -1e308, 1e-300, 1, -1, 3.4e12, 1e-9, 0.5];
  // A double: a special value, any bit pattern, or a value from 1e-320 to 1e308 of either sign.
  const double = () => {
    const kind = next();
    if (kind < 0.3) {
      return special[Math.floor(next() * special.length)];
    }
    if (kind < 0.5) {
      const words = new Uint32Array([next() * 2 ** 32, next() * 2 ** 32]);
      return new Float64Array(words.buffer)[0];
    }
    return (next() < 0.5 ? -1 : 1) * 10 ** (next() * 628 - 320);
  };
  // A value near another: the same, a few units in the last place off, or relatively close.
  const near = (v) => {
    const kind = next();
    if (kind < 0.2) {
      return v;
    }
    if (kind < 0.5) {
      return v + Math.abs(v) * 2 ** -52 * Math.floor(next() * 8);
    }
    return v + Math.abs(v) * 10 ** (-next() * 15) + 10 ** (next() * 10 - 9);
  };
  return { next, double, near };
}

const pairs = (random, count) => Array.from({ length: count }, () => {
  const a = random.double();
  const b = random.next() < 0.4 ? random.near(a) : random.double();
  return a <= b || Number.isNaN(b) ? [a, b] : [b, a];
});

function increasing(values, what) {
  for (let i = 1; i < values.length; i++) {
    assert.ok(values[i - 1] < values[i], `${what}: ${values[i - 1]} then ${values[i]}`);
  }
}

// Each label reads back as its tick within a thousandth of the ticks' gap.
function trueLabels(ticks, labels, what) {
  assert.equal(new Set(labels).size, labels.length, `${what}: labels ${labels}`);
  let gap = Infinity;
  for (let i = 1; i < ticks.length; i++) {
    gap = Math.min(gap, ticks[i] - ticks[i - 1]);
  }
  ticks.forEach((t, i) => {
    const read = Number(labels[i]);
    const tolerance = 1e-3 * (gap < Infinity ? gap : Math.abs(t));
    assert.ok(read === t || Math.abs(read - t) <= tolerance, `${what}: ${t} labelled ${labels[i]}`);
  });
}

function checkLinear(low, high, pixels) {
  const what = `[${low}, ${high}] on ${pixels} px`;
  for (const count of [1, 5, 6, 1000]) {
    const ticks = niceTicks(low, high, count);
    assert.ok(ticks.length <= MOST_TICKS, `${what}: ${ticks.length} ticks`);
    assert.ok(ticks.every(Number.isFinite), `${what}: ${ticks}`);
    increasing(ticks, what);
    if (low <= high && Number.isFinite(low) && Number.isFinite(high)) {
      assert.ok(ticks.length >= 1 && ticks.every((t) => t >= low && t <= high), `${what}: ${ticks}`);
    }
    trueLabels(ticks, tickLabels(ticks), what);
  }
  for (const options of [{ charWidth: 7 }, { along: false, room: 6 }]) {
    const { ticks, labels, base } = linearAxis(low, high, pixels, options);
    assert.equal(labels.length, ticks.length);
    assert.ok(ticks.every(Number.isFinite) && Number.isFinite(base), what);
    assert.equal(new Set(labels).size, labels.length, `${what}: ${labels}`);
    increasing(ticks, what);
    if (base === 0) {
      trueLabels(ticks, labels, what);
    }
    // No two labels overlap: along the axis by their widths, across it by a line.
    for (let i = 1; i < ticks.length; i++) {
      const space = pixels * (Number.isFinite(high - low) ? (ticks[i] - ticks[i - 1]) / (high - low)
        : (ticks[i] / 2 - ticks[i - 1] / 2) / (high / 2 - low / 2));
      const needed = options.along === false ? 14 : ((labels[i].length + labels[i - 1].length) / 2) * 7;
      assert.ok(space >= needed, `${what}: labels ${labels[i - 1]} and ${labels[i]} ${space} px apart`);
    }
  }
}

function checkView(view, what) {
  const { x0, x1, y0, y1 } = view;
  assert.ok([x0, x1, y0, y1].every(Number.isFinite), `${what}: ${JSON.stringify(view)}`);
  assert.ok(x0 < x1 && y0 < y1 && Number.isFinite(x1 - x0) && Number.isFinite(y1 - y0), `${what}: ${JSON.stringify(view)}`);
}

function properties(seed, cases) {
  const random = generator(seed);
  for (const [low, high] of pairs(random, cases)) {
    checkLinear(low, high, 100 + Math.floor(random.next() * 500));
  }
  for (const [a, b] of pairs(random, cases)) {
    const [la, lb] = [Math.log10(Math.abs(a)), Math.log10(Math.abs(b))];
    const count = 1 + Math.floor(random.next() * 10);
    const decades = decadeTicks(la, lb, count);
    assert.ok(decades.length <= count + 1 && decades.every((d) => Number.isInteger(d) && d >= -324 && d <= 308),
              `decades of [${la}, ${lb}]: ${decades}`);
    increasing(decades, "decades");
    const [from, to] = decadeRange([a, b, random.double()], 1e-17);
    assert.ok(Number.isInteger(from) && Number.isInteger(to) && from < to && to <= 308 && from >= -17,
              `range of ${a}, ${b}: ${from}, ${to}`);
    assert.ok(10 ** from > 0 && Number.isFinite(10 ** to));
    const scale = colourScale(a, b);
    assert.ok(Number.isFinite(scale.top) && scale.top > 0, `colours from ${a} to ${b}: top ${scale.top}`);
    increasing(scale.ticks, `colour ticks from ${a} to ${b}`);
    assert.ok(scale.ticks.length <= 10 && scale.ticks.every(Number.isFinite));
    trueLabels(scale.ticks, tickLabels(scale.ticks), `colour ticks from ${a} to ${b}`);
    const fallback = { x0: -1, x1: 1, y0: -1, y1: 1 };
    const square = squareView(a, b, Math.abs(random.double()), fallback);
    checkView(square, `square at ${a}, ${b}`);
    const box = [a, b, ...[random.double(), random.double()].sort((p, q) => p - q)];
    const fitted = fitView(box, fallback);
    checkView(fitted, `fit of ${box}`);
    if (box.every(Number.isFinite) && box[1] - box[0] < 2 ** 1021 && box[3] - box[2] < 2 ** 1021) {
      // Up to rounding: a box that touches the largest double leaves no room for a margin.
      const slack = (v) => Math.abs(v) * 2 ** -50;
      assert.ok(fitted.x0 <= box[0] + slack(box[0]) && fitted.x1 >= box[1] - slack(box[1])
                && fitted.y0 <= box[2] + slack(box[2]) && fitted.y1 >= box[3] - slack(box[3]),
                `fit of ${box}: ${JSON.stringify(fitted)}`);
    }
  }
  return "done";
}

if (!isMainThread) {
  parentPort.postMessage(properties(...process.argv.slice(2).map(Number)));
} else {
  // A case table, each worked by hand from the rule (a step of 1, 2 or 5
  // times a power of ten, the first that gives at most count intervals).
  test("round ticks where a person expects them", () => {
    for (const [low, high, count, ticks] of [
      [0, 1, 5, [0, 0.2, 0.4, 0.6, 0.8, 1]],
      [-1.1, 1.1, 5, [-1, -0.5, 0, 0.5, 1]],
      [0, 1239, 6, [0, 500, 1000]],
      [3.4e12 - 1e6, 3.4e12 + 1e6, 5, [3399999000000, 3399999500000, 3.4e12, 3400000500000, 3400001000000]],
      [-1e300, 1e300, 4, [-1e300, -5e299, 0, 5e299, 1e300]],
      [-Number.MAX_VALUE, Number.MAX_VALUE, 4, [-1e308, 0, 1e308]],
      [1, 1, 5, [1]],
      [NaN, 1, 5, [1]],
      [-Infinity, Infinity, 5, []],
    ]) {
      assert.deepEqual(niceTicks(low, high, count), ticks, `[${low}, ${high}]`);
    }
    assert.deepEqual(tickLabels([3399999000000, 3399999500000, 3.4e12]), ["3.399999e12", "3.3999995e12", "3.4e12"]);
    assert.deepEqual(linearAxis(3.4e12 - 1e6, 3.4e12 + 1e6, 480, { along: false, room: 6 }).base, 3399999000000);
    assert.deepEqual(decadeTicks(-17, 309, 6), [-17, 38, 93, 148, 203, 258]);
    // The colour bar from -1e25, every fourth decade: 1e4 and 1e8 are below
    // half a unit in the last place of 1e25 (2^30), so those ticks would be
    // the minimum again.
    assert.deepEqual(colourScale(-1e25, 1e30).ticks, [-1e25, -1e25 + 1e12, -1e25 + 1e16, -1e25 + 1e20, -1e25 + 1e24, -1e25 + 1e28]);
  });

  test("every tick and view function ends and is true on random and extreme doubles", async () => {
    const results = await Promise.all([1, 2].map((seed) => new Promise((resolve, reject) => {
      const worker = new Worker(new URL(import.meta.url), { argv: [seed, 5000] });
      const limit = setTimeout(() => {
        worker.terminate();
        reject(new Error(`seed ${seed}: a function did not end within 60 s`));
      }, 60000);
      worker.on("message", (message) => {
        clearTimeout(limit);
        resolve(message);
      });
      worker.on("error", (error) => {
        clearTimeout(limit);
        reject(error);
      });
    })));
    assert.deepEqual(results, ["done", "done"]);
  });
}
