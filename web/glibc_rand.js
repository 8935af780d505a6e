// glibc's srand/rand in JavaScript, so that the page draws the starts that
// adamopt and tools/multistart draw on glibc (the WebAssembly module's own
// rand is musl's, another sequence).
//
// rand() is random() with the default 128-byte state: an additive feedback
// generator r[i] = r[i - 3] + r[i - 31] (mod 2^32) over 31 words, whose output
// is the sum shifted right by one bit. srand(seed) fills the words with
// r[0] = seed (1 if seed is 0) and r[i] = 16807 * r[i - 1] mod 2147483647,
// computed with Schrage's method on 32-bit signed words, and then discards the
// first 310 outputs. Integers stay below 2^53, so every step is exact.

const DEGREE = 31;
const SEPARATION = 3;

export class GlibcRand {
  constructor(seed) {
    let word = (seed >>> 0) === 0 ? 1 : seed | 0;
    this.state = [word];
    for (let i = 1; i < DEGREE; i++) {
      const hi = Math.trunc(word / 127773); // C division truncates toward zero
      const lo = word - hi * 127773;
      word = 16807 * lo - 2836 * hi;
      if (word < 0) {
        word += 2147483647;
      }
      this.state.push(word | 0);
    }
    this.front = SEPARATION;
    this.rear = 0;
    for (let i = 0; i < 10 * DEGREE; i++) {
      this.rand();
    }
  }

  // The next value, from 0 to 2147483647.
  rand() {
    const value = (this.state[this.front] + this.state[this.rear]) >>> 0;
    this.state[this.front] = value | 0;
    this.front = (this.front + 1) % DEGREE;
    this.rear = (this.rear + 1) % DEGREE;
    return value >>> 1;
  }

  // A point of the box [left, right] as Problem::getSample draws it, one
  // draw per coordinate in order: x[i] = (right[i] - left[i]) *
  // (rand() / 2147483647.0) + left[i].
  sample(left = [-1.0, -1.0], right = [1.0, 1.0]) {
    return left.map((l, i) => (right[i] - l) * (this.rand() / 2147483647.0) + l);
  }
}

// The start of adamopt's fixed run: srand(100), then two draws.
export function programStart() {
  return new GlibcRand(100).sample();
}
