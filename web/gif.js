// An animated GIF (GIF89a) written by the page itself: Play recorded frame
// by frame (see slides.js), for a slide. One palette for every frame, of up
// to 255 colours chosen from a picture (the colours it is given first, then
// the most frequent of the picture's, each pixel read to 5 bits a channel);
// index 255 is transparent, so that a frame after the first holds only the
// rectangle that changed, its unchanged pixels transparent over the frame
// before ("do not dispose"). The pixels are compressed with the format's
// LZW: codes from 9 to 12 bits, a clear code once the table holds 4,096.

const TRANSPARENT = 255;
const bin = (r, g, b) => ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);

// A palette ([r, g, b] each) for the RGBA pixels data: the colours first
// (the runs' own, so that every line keeps its colour exactly), then the
// centres of the most frequent 5-bit bins, 255 in all at most.
export function paletteOf(data, first = []) {
  const counts = new Uint32Array(32768);
  const sums = new Float64Array(3 * 32768);
  for (let k = 0; k < data.length; k += 4) {
    const key = bin(data[k], data[k + 1], data[k + 2]);
    counts[key] += 1;
    sums[3 * key] += data[k];
    sums[3 * key + 1] += data[k + 1];
    sums[3 * key + 2] += data[k + 2];
  }
  const palette = [];
  const seen = new Set();
  for (const colour of first) {
    const key = colour.join(",");
    if (!seen.has(key) && palette.length < TRANSPARENT) {
      seen.add(key);
      palette.push(colour);
    }
  }
  const order = [...counts.keys()].filter((key) => counts[key] > 0).sort((a, b) => counts[b] - counts[a]);
  for (const key of order) {
    if (palette.length >= TRANSPARENT) {
      break;
    }
    const mean = [0, 1, 2].map((c) => Math.round(sums[3 * key + c] / counts[key]));
    if (!seen.has(mean.join(","))) {
      seen.add(mean.join(","));
      palette.push(mean);
    }
  }
  return palette;
}

// The bytes of a GIF, frame by frame: new GifWriter(width, height, palette),
// frame(rgba, delay) for each picture (delay in hundredths of a second),
// then bytes().
export class GifWriter {
  constructor(width, height, palette) {
    Object.assign(this, { width, height, palette, chunks: [], previous: null, frames: 0 });
    this.nearest = new Int16Array(32768).fill(-1); // each 5-bit bin's palette index, found once
    // The LZW table: code of (prefix, byte) where stamp says it is this table's.
    this.codes = new Int16Array(4096 * 256);
    this.stamps = new Int32Array(4096 * 256);
    this.generation = 0;
    const table = new Uint8Array(256 * 3);
    palette.forEach((rgb, i) => table.set(rgb, 3 * i));
    // Header, the screen (a global table of 256 colours), and the loop for ever.
    this.push([..."GIF89a"].map((c) => c.charCodeAt(0)), this.word(width), this.word(height), [0xf7, 0, 0], table,
              [0x21, 0xff, 0x0b, ...[..."NETSCAPE2.0"].map((c) => c.charCodeAt(0)), 3, 1, 0, 0, 0]);
  }

  word(n) {
    return [n & 255, (n >> 8) & 255];
  }

  push(...parts) {
    for (const part of parts) {
      this.chunks.push(Uint8Array.from(part));
    }
  }

  index(r, g, b) {
    const key = bin(r, g, b);
    if (this.nearest[key] < 0) {
      const [cr, cg, cb] = [(r >> 3) * 8 + 4, (g >> 3) * 8 + 4, (b >> 3) * 8 + 4];
      let [best, distance] = [0, Infinity];
      this.palette.forEach(([pr, pg, pb], i) => {
        const d = (pr - cr) ** 2 + (pg - cg) ** 2 + (pb - cb) ** 2;
        if (d < distance) {
          [best, distance] = [i, d];
        }
      });
      this.nearest[key] = best;
    }
    return this.nearest[key];
  }

  // A frame from RGBA pixels of the writer's size, shown for delay
  // hundredths of a second: the rectangle that differs from the frame
  // before (all of the first), a pixel left as it was transparent.
  frame(rgba, delay) {
    const { width, height } = this;
    const pixels = new Uint8Array(width * height);
    for (let p = 0; p < pixels.length; p++) {
      pixels[p] = this.index(rgba[4 * p], rgba[4 * p + 1], rgba[4 * p + 2]);
    }
    let [left, top, right, bottom] = [0, 0, width - 1, height - 1];
    const before = this.previous;
    if (before) {
      [left, top, right, bottom] = [width, height, -1, -1];
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          if (pixels[y * width + x] !== before[y * width + x]) {
            [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x), Math.max(bottom, y)];
          }
        }
      }
      if (right < 0) {
        [left, top, right, bottom] = [0, 0, 0, 0]; // nothing changed: one transparent pixel
      }
    }
    const [w, h] = [right - left + 1, bottom - top + 1];
    const part = new Uint8Array(w * h);
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const at = (top + y) * width + left + x;
        part[y * w + x] = before && pixels[at] === before[at] ? TRANSPARENT : pixels[at];
      }
    }
    this.previous = pixels;
    this.frames += 1;
    // Its control (do not dispose, index 255 transparent, the delay), its place, its pixels.
    this.push([0x21, 0xf9, 4, 0x05, ...this.word(delay), TRANSPARENT, 0],
              [0x2c, ...this.word(left), ...this.word(top), ...this.word(w), ...this.word(h), 0], [8], this.lzw(part), [0]);
  }

  // The indices as LZW codes of 9 to 12 bits, least significant bit first,
  // in blocks of at most 255 bytes each after its length.
  lzw(indices) {
    const [clear, end] = [256, 257];
    const out = [];
    let [bits, held, size, next] = [0, 0, 9, 258];
    const emit = (code) => {
      held |= code << bits;
      bits += size;
      while (bits >= 8) {
        out.push(held & 255);
        held >>>= 8;
        bits -= 8;
      }
    };
    const restart = () => {
      this.generation += 1;
      [size, next] = [9, 258];
    };
    restart();
    emit(clear);
    let prefix = indices[0];
    for (let i = 1; i < indices.length; i++) {
      const k = indices[i];
      const key = prefix * 256 + k;
      if (this.stamps[key] === this.generation) {
        prefix = this.codes[key];
        continue;
      }
      emit(prefix);
      if (next === 4096) {
        emit(clear);
        restart();
      } else {
        // The reader adds its entry one code later: the width grows once the
        // next code needs it.
        if (next >= 1 << size) {
          size += 1;
        }
        this.stamps[key] = this.generation;
        this.codes[key] = next;
        next += 1;
      }
      prefix = k;
    }
    emit(prefix);
    emit(end);
    if (bits > 0) {
      out.push(held & 255);
    }
    const blocks = [];
    for (let i = 0; i < out.length; i += 255) {
      const block = out.slice(i, i + 255);
      blocks.push(block.length, ...block);
    }
    return blocks;
  }

  // The file's bytes: every frame so far and the trailer.
  bytes() {
    const all = [...this.chunks, Uint8Array.of(0x3b)];
    const result = new Uint8Array(all.reduce((n, c) => n + c.length, 0));
    let at = 0;
    for (const chunk of all) {
      result.set(chunk, at);
      at += chunk.length;
    }
    return result;
  }
}
