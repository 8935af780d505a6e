// Giving the main thread back, so that no long drawing or outcome holds the
// page: the worker's messages (a run's progress) and the user's input go
// first.

// Drawing time before the page gets the thread back.
export const SLICE_MS = 8;

// Gives the thread back for one turn: the worker's messages (the run's
// progress) and the user's input waiting go first, in their order.
export const later = () => globalThis.scheduler?.postTask
  ? scheduler.postTask(() => {}, { priority: "user-visible" })
  : new Promise((resolve) => setTimeout(resolve, 0));

// A task of its own for each part of a long outcome, so that none holds the
// page for long.
export const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
