// One run's path (x, y and f for the start and each iteration), kept as the
// worker's messages brought it: each message's array is kept as it is, never
// copied into one large array, so that a run of a million iterations costs
// the page no copying and no fresh memory to touch while it arrives. The
// steps (of the chosen method's run) are kept only as the plots' summary.
export const BLOCK = 16; // iterations a block of the plots' summaries covers

export class RunData {
  constructor(method, options, colour, width, keepSteps) {
    Object.assign(this, { method, options, colour, width, keepSteps, points: 0, outcome: null, error: null });
    this.finished = false; // no more points will come
    this.chunks = []; // { from, to, path, bounds }, in order
    this.last = null; // the chunk found last: walking the run finds each at once
    this.bounds = [Infinity, -Infinity, Infinity, -Infinity]; // of the finite points: x low, high, y low, high
    this.notFinite = -1; // the first point whose value is not finite
    // Per block of BLOCK iterations, the least and greatest finite f,
    // |step| per coordinate and (with a schedule) step size α, so that the
    // plots of a long run cost what a short one does.
    this.summary = { f: [new Float64Array(0), new Float64Array(0)], step0: [new Float64Array(0), new Float64Array(0)],
                     step1: [new Float64Array(0), new Float64Array(0)], alpha: [new Float64Array(0), new Float64Array(0)] };
    this.scheduled = false; // step sizes came with the steps
    // Steps and step sizes of exactly 0, which a log axis cannot show: counted, left out of the summaries.
    this.zeros = { step0: 0, step1: 0, alpha: 0 };
    this.blocks = 0; // blocks in use
  }

  count() {
    return this.points;
  }

  // The message's points from .. from + path.length / 3 - 1 and the steps of
  // its iterations (from 1 on), with a schedule their step sizes (rates, one
  // per iteration; empty without). One plain loop: it runs over every point.
  append(from, path, steps, rates = new Float64Array(0)) {
    const to = from + path.length / 3;
    const stepFrom = Math.max(1, from);
    this.reserve(Math.floor((to - 1) / BLOCK) + 1);
    const [fLow, fHigh] = this.summary.f;
    const [aLow, aHigh] = this.summary.step0;
    const [bLow, bHigh] = this.summary.step1;
    const [rLow, rHigh] = this.summary.alpha;
    const scheduled = rates.length > 0;
    this.scheduled ||= scheduled;
    let [lx, hx, ly, hy] = [Infinity, -Infinity, Infinity, -Infinity];
    for (let i = from; i < to; i++) {
      const k = 3 * (i - from);
      const x = path[k];
      const y = path[k + 1];
      const value = path[k + 2];
      if (x - x === 0 && y - y === 0) { // both finite
        lx = x < lx ? x : lx;
        hx = x > hx ? x : hx;
        ly = y < ly ? y : ly;
        hy = y > hy ? y : hy;
      }
      const block = (i / BLOCK) | 0;
      if (value - value === 0) {
        fLow[block] = value < fLow[block] ? value : fLow[block];
        fHigh[block] = value > fHigh[block] ? value : fHigh[block];
      } else if (this.notFinite < 0) {
        this.notFinite = i;
      }
      if (i >= 1 && this.keepSteps) {
        const a = Math.abs(steps[2 * (i - stepFrom)]);
        const b = Math.abs(steps[2 * (i - stepFrom) + 1]);
        if (a - a === 0 && a > 0) {
          aLow[block] = a < aLow[block] ? a : aLow[block];
          aHigh[block] = a > aHigh[block] ? a : aHigh[block];
        } else if (a === 0) {
          this.zeros.step0++;
        }
        if (b - b === 0 && b > 0) {
          bLow[block] = b < bLow[block] ? b : bLow[block];
          bHigh[block] = b > bHigh[block] ? b : bHigh[block];
        } else if (b === 0) {
          this.zeros.step1++;
        }
        const r = scheduled ? rates[i - stepFrom] : NaN;
        if (r === 0) {
          this.zeros.alpha++;
        } else if (r - r === 0) {
          rLow[block] = r < rLow[block] ? r : rLow[block];
          rHigh[block] = r > rHigh[block] ? r : rHigh[block];
        }
      }
    }
    const bounds = [lx, hx, ly, hy];
    this.chunks.push({ from, to, path, bounds });
    this.bounds = [Math.min(this.bounds[0], lx), Math.max(this.bounds[1], hx),
                   Math.min(this.bounds[2], ly), Math.max(this.bounds[3], hy)];
    this.points = to;
    this.blocks = Math.floor((to - 1) / BLOCK) + 1;
  }

  // Room in the summaries for blocks blocks; a new block is empty
  // (+infinity as its least value, -infinity as its greatest).
  reserve(blocks) {
    for (const pair of Object.values(this.summary)) {
      for (let side = 0; side < 2; side++) {
        if (pair[side].length < blocks) {
          const grown = new Float64Array(Math.max(blocks, 2 * pair[side].length)).fill(side === 0 ? Infinity : -Infinity);
          grown.set(pair[side]);
          pair[side] = grown;
        }
      }
    }
  }

  chunk(i) {
    const last = this.last;
    if (last !== null && i >= last.from && i < last.to) {
      return last;
    }
    let [low, high] = [0, this.chunks.length - 1];
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.chunks[middle].from <= i) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    this.last = this.chunks[low];
    return this.last;
  }

  x(i) {
    const c = this.chunk(i);
    return c.path[3 * (i - c.from)];
  }

  y(i) {
    const c = this.chunk(i);
    return c.path[3 * (i - c.from) + 1];
  }

  f(i) {
    const c = this.chunk(i);
    return c.path[3 * (i - c.from) + 2];
  }

  point(i) {
    return [this.x(i), this.y(i)];
  }
}

