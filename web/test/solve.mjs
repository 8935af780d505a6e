// A run of the WebAssembly module under Node.js, through the session the
// page's worker uses: explore's options in, the outcome and the progress
// lines out.
import { hexFloat } from "../pytorch.js";

// options: explore's options, an array of words; start: [x, y], given as
// exact hex floats.
export function solve(session, start, options = []) {
  const error = session.configure(["--start", `${hexFloat(start[0])},${hexFloat(start[1])}`, ...options]);
  if (error !== null) {
    throw new Error(error);
  }
  const iterations = session.solve({ keepPath: true });
  const path = session.path(1, iterations + 1);
  const values = Float64Array.from({ length: iterations }, (_, i) => path[3 * i + 2]);
  const { reason, best } = session.outcome(iterations);
  return { iterations, lines: session.lines(values, 1), reason, best: best.slice(0, 2) };
}
