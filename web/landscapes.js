// What the page needs to draw and describe each landscape; the values of f
// and its gradient always come from the module. minimum is the global
// minimum's value, reachedBelow the value below which a run has reached it
// (as tools/multistart counts), minima the known minima to mark (the
// global ones first), colour the map's colour scale: linear over [low, high],
// or logarithmic in f - minimum where f spans many decades.
export const LANDSCAPES = {
  rastrigin: {
    title: "f(x, y) = x² + y² − cos 18x − cos 18y",
    minimum: -2, reachedBelow: -1.99,
    minima: [[0, 0]],
    colour: { scale: "linear", low: -2, high: 4.5 },
  },
  elliptic: {
    title: "f(x, y) = 0.1 x² + 2 y², a narrow valley",
    minimum: 0, reachedBelow: 0.01,
    minima: [[0, 0]],
    colour: { scale: "log" },
  },
  rosenbrock: {
    title: "f(x, y) = (1 − x)² + 100 (y − x²)², Rosenbrock's banana",
    minimum: 0, reachedBelow: 0.01,
    minima: [[1, 1]],
    colour: { scale: "log" },
  },
  himmelblau: {
    title: "f(x, y) = (x² + y − 11)² + (x + y² − 7)², Himmelblau's four minima",
    minimum: 0, reachedBelow: 0.01,
    // (3, 2) exactly; the other three to six decimals, from the literature.
    minima: [[3, 2], [-2.805118, 3.131312], [-3.77931, -3.283186], [3.584428, -1.848126]],
    colour: { scale: "log" },
  },
  beale: {
    title: "f(x, y) = (1.5 − x + xy)² + (2.25 − x + xy²)² + (2.625 − x + xy³)², Beale's",
    minimum: 0, reachedBelow: 0.01,
    minima: [[3, 0.5]],
    colour: { scale: "log" },
  },
};

export const METHODS = {
  adam: { label: "Adam", parameters: ["alpha", "beta1", "beta2", "epsilon"] },
  gd: { label: "gradient descent", parameters: ["alpha"] },
  momentum: { label: "momentum", parameters: ["alpha", "momentum", "nesterov"] },
  rmsprop: { label: "RMSProp", parameters: ["alpha", "decay", "epsilon"] },
  adagrad: { label: "AdaGrad", parameters: ["alpha", "epsilon"] },
};
