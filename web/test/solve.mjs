// A run of the WebAssembly module under Node.js, through the functions the
// page's worker calls: explore's options in, the outcome and the progress
// lines out.
import { hexFloat } from "../pytorch.js";

function text(adam, string) {
  const size = adam.lengthBytesUTF8(string) + 1;
  const pointer = adam._malloc(size);
  adam.stringToUTF8(string, pointer, size);
  return pointer;
}

// options: explore's option string; start: [x, y], given as exact hex floats.
export function solve(adam, start, options = "") {
  const configuration = text(adam, `--start ${hexFloat(start[0])},${hexFloat(start[1])} ${options}`);
  const status = adam._adamConfigure(configuration);
  adam._free(configuration);
  if (status !== 0) {
    throw new Error(adam.UTF8ToString(adam._adamError()));
  }
  const iterations = adam._adamSolve(1, -1, -1);
  const path = adam._adamPath() / 8;
  const values = new Float64Array(iterations);
  for (let i = 1; i <= iterations; i++) {
    values[i - 1] = adam.HEAPF64[path + 3 * i + 2];
  }
  const pointer = adam._malloc(8 * Math.max(1, iterations));
  adam.HEAPF64.set(values, pointer / 8);
  const lines = adam.UTF8ToString(adam._adamLines(pointer, 1, iterations));
  adam._free(pointer);
  return {
    iterations,
    lines,
    reason: adam.UTF8ToString(adam._adamReason()),
    best: [adam._adamBest(0), adam._adamBest(1)],
  };
}
