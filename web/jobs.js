// The page's two workers (worker.js), and what it says when one fails. The
// helper answers questions (ask: the replay's state,
// the lines, the maps); the runner runs one job at a time, is made ahead of
// the request so that its module is ready, and is terminated by Stop. A
// worker that cannot load (worker.js, adam.js or session.js missing or
// blocked) or that fails while working is reported to onFailure in words,
// and every question waiting on it is rejected, so nothing waits for ever.
const describe = (event) => {
  const what = event.message ? event.message.replace(/^Uncaught /, "") : "the worker could not be loaded";
  return `${what}. The page computes in a worker that needs worker.js, session.js and adam.js from its own folder.`;
};

export class Jobs {
  constructor(onFailure) {
    Object.assign(this, { onFailure, nextId: 1, waiting: new Map(), failed: null, job: null, runner: null });
    this.helper = new Worker("worker.js");
    this.helper.onmessage = (event) => {
      const waiter = this.waiting.get(event.data.id);
      this.waiting.delete(event.data.id);
      waiter?.resolve(event.data);
    };
    this.helper.onerror = (event) => {
      event.preventDefault();
      this.failed = describe(event);
      for (const waiter of this.waiting.values()) {
        waiter.reject(new Error(this.failed));
      }
      this.waiting.clear();
      this.onFailure(this.failed);
    };
    this.newRunner();
  }

  // Resolves to the helper's answer to message.
  ask(message) {
    if (this.failed !== null) {
      return Promise.reject(new Error(this.failed));
    }
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.waiting.set(id, { resolve, reject });
      this.helper.postMessage({ ...message, id });
    });
  }

  newRunner() {
    this.runner = new Worker("worker.js");
    this.runner.onmessage = (event) => event.data.id === this.job?.id && this.job.handle(event.data);
    this.runner.onerror = (event) => {
      event.preventDefault();
      this.cancel(true);
      this.onFailure(describe(event));
    };
  }

  // Starts a job of kind with message, every reply going to handle; ends
  // the job before, stopping it if it still runs.
  start(kind, message, handle) {
    this.cancel();
    this.job = { id: this.nextId++, kind, started: performance.now(), handle, outcomes: [], ended: false };
    this.runner.postMessage({ ...message, id: this.job.id });
    return this.job;
  }

  // Ends the current job; one still running is stopped with its worker,
  // and a fresh worker is made for the next.
  cancel(broken = false) {
    if (broken || (this.job !== null && !this.job.ended)) {
      this.runner.terminate();
      this.newRunner();
    }
    this.job = null;
  }

  // Stops the running job's worker, keeping the job for its outcome.
  halt() {
    this.runner.terminate();
    this.newRunner();
    if (this.job !== null) {
      this.job.ended = true;
    }
  }
}
