// Runs Adam off the page's thread, so that a long run never freezes the tab;
// the page stops a run by terminating this worker.
//
// A message { kind: "run", start, parameters } gets back one outcome; a
// message { kind: "multistart", starts, parameters } gets back one outcome per
// start, without progress lines. parameters holds alpha, beta1, beta2,
// epsilon, tolerance and limit, passed to the setters as they are.
importScripts("adam.js");

const ready = createAdamModule();

function run(adam, start, p, keepLines) {
  const started = performance.now();
  adam._adamRun(start[0], start[1], p.alpha, p.beta1, p.beta2, p.epsilon, p.tolerance, p.limit, keepLines ? 1 : 0);
  const points = adam._adamPathPoints();
  const pointer = adam._adamPath() / Float64Array.BYTES_PER_ELEMENT;
  return {
    start,
    lines: keepLines ? adam.UTF8ToString(adam._adamLines()) : "",
    path: adam.HEAPF64.slice(pointer, pointer + 3 * points),
    stored: ["alpha", "beta1", "beta2", "epsilon", "tolerance", "limit"].map((_, i) => adam._adamParameter(i)),
    reason: adam.UTF8ToString(adam._adamReason()),
    best: [adam._adamBest(0), adam._adamBest(1)],
    bestValue: adam._adamBestValue(),
    text: {
      best: [0, 1].map((i) => adam.UTF8ToString(adam._adamFormat(adam._adamBest(i)))),
      bestValue: adam.UTF8ToString(adam._adamFormat(adam._adamBestValue())),
    },
    milliseconds: performance.now() - started,
  };
}

onmessage = async (event) => {
  const adam = await ready;
  const job = event.data;
  if (job.kind === "run") {
    const outcome = run(adam, job.start, job.parameters, true);
    postMessage({ kind: "run", outcome }, [outcome.path.buffer]);
  } else if (job.kind === "multistart") {
    const outcomes = job.starts.map((start) => run(adam, start, job.parameters, false));
    postMessage({ kind: "multistart", outcomes }, outcomes.map((o) => o.path.buffer));
  }
};
