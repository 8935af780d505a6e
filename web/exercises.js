// The explorer page's exercises, each a button: an address that sets the
// fields and runs (state.js reads it), and what to look at. The first five
// are the tour's (docs/tour.md, where each is also an explore command); the
// others compare methods where the difference is worth seeing. The numbers
// quoted are explore --maths portable's for the same runs, the page's own
// maths (the page's test runs each).
export const EXERCISES = [
  { id: "cross-a-ridge", title: "Cross a ridge", query: "alpha=0.2&run=1",
    look: "With α = 0.2 Adam ends at x ≈ 0, one basin nearer the origin than the program's run (f = −1.8789 against −1.7578), after 188 iterations. Which α first crosses? Try smaller ones." },
  { id: "watch-the-crawl", title: "Watch the crawl", query: "beta2=0.9&run=1",
    look: "With β₂ = 0.9 the second moment v forgets faster, so √v̂ follows the shrinking gradient and the step stays near α for longer: 864 iterations against the program's 1,239. Compare the step plot with the program's run." },
  { id: "right-basin", title: "Start in the right basin", query: "start=0.1,-0.1&run=1",
    look: "From (0.1, −0.1) Adam ends at the global minimum near the origin, f = −1.99999999728: the start decides the basin." },
  { id: "never-settle", title: "Never settle", query: "alpha=0.5&limit=2000&run=1",
    look: "With α = 0.5 the steps never settle: the run ends on its limit of 2,000 iterations, hopping between basins. Step through the replay and watch m and v." },
  { id: "adam-without-momentum", title: "Adam without momentum", query: "method=rmsprop&compare=adam&run=1",
    look: "RMSProp is Adam without the first moment and its bias corrections: 1,178 iterations where Adam takes 1,239, to the same minimum. Compare their updates written out under the replay." },
  { id: "momentum-in-a-valley", title: "Momentum in a valley", query: "problem=elliptic&method=gd&alpha=0.01&compare=momentum(alpha=0.01)&run=1",
    look: "The elliptic bowl is 20 times steeper across than along: gradient descent crawls along its floor (2,780 iterations), momentum's velocity builds up along it (223)." },
  { id: "curved-valley", title: "A curved valley", query: "problem=rosenbrock&method=gd&alpha=0.0005&compare=momentum(alpha=0.0005)&run=1",
    look: "Rosenbrock's valley bends: gradient descent follows it in 26,890 iterations, momentum in 2,578." },
  { id: "shrinking-steps", title: "Steps that only shrink", query: "compare=adagrad&run=1",
    look: "AdaGrad's square sum only grows, so its steps only shrink: from the program's start it is still crawling at the limit of 100,000 iterations, where Adam converged after 1,239. The value plot's iteration axis is logarithmic, so both show." },
  { id: "radam-first-steps", title: "RAdam's first steps", query: "problem=elliptic&method=radam&alpha=0.05&iteration=5&run=1",
    look: "RAdam trusts its second moment only once it holds enough gradients: for the first five iterations the rectification r is 0 and the update written out under the replay is plain momentum, α·m̂. Step on from iteration 5: at the sixth r switches on (0.026) and the step becomes Adam's times r, which grows towards 1. It converges after 365 iterations." },
  { id: "cosine-settles", title: "A schedule settles it", query: "alpha=0.5&schedule=cosine:2000&limit=2000&run=1",
    look: "With α = 0.5 Adam never settles (see “Never settle”). A cosine schedule lowers α from 0.5 to 0 over 2,000 iterations: the early large steps still hop between basins, the late small ones settle, here into the global minimum, f = −1.99999999832 after 1,657 iterations. Watch the step plot shrink." },
  { id: "noisy-gradients", title: "Noisy gradients", query: "problem=elliptic&method=adam&alpha=0.05&noise=20&limit=2000&compare=gd(alpha=0.05)&run=1",
    look: "Every step's gradient carries noise of σ = 20. Gradient descent steps α times it, so its path jitters across the bowl and ends at f = 1.40; Adam divides by √v̂, which grows with the noise, so its steps stay about α and it ends near the floor, f = 0.177. Neither meets the tolerance: the stopping test asks for the true gradient. Set σ to 0 and both converge." },
  { id: "decoupled-decay", title: "AdamW's decay against Adam's L2", query: "problem=elliptic&method=adamw&alpha=0.05&beta2=0.999&epsilon=1e-8&weight-decay=0.5&compare=adam(alpha=0.05;beta2=0.999;epsilon=1e-8;weight-decay=0.5)&run=1",
    look: "Both runs have the same α, β and ε and a decay of λ = 0.5. AdamW takes it off the point itself: each iteration every coordinate shrinks by the same factor 1 − αλ = 0.975, whatever its gradient. Adam adds λx to the gradient instead, and its division by √v̂ cancels it: at iteration 30 AdamW is at (−0.062, −0.174), Adam at (−0.499, −0.775), where Adam without any decay also is, to seven digits. AdamW converges after 117 iterations, Adam after 120." },
  { id: "rprop-sign-steps", title: "Sign-only steps", query: "problem=elliptic&method=rprop&alpha=0.01&compare=gd(alpha=0.01)&run=1",
    look: "Rprop reads only the gradient's sign: on the elliptic bowl, whose slope is 20 times steeper across than along, it moves both coordinates alike, by 0.01, 0.012, 0.0144, … (each Δ 1.2 times the last while its gradient keeps its sign), though the gradients are −0.37 and −8.6. When a coordinate's gradient flips, its Δ halves and that coordinate waits an iteration. It converges after 44 iterations; gradient descent with the same α takes 2,780." },
  { id: "amsgrad-keeps-the-largest", title: "AMSGrad keeps the largest v", query: "method=adamw&amsgrad=1&alpha=0.01&run=1",
    look: "AMSGrad divides by vₘₐₓ, the largest v so far: near the minimum v falls with the gradient (to about 10⁻⁶ at the end) while vₘₐₓ keeps its early values (0.16 and 2.1), so the steps stay small, AdamW's decoupled decay holds the point where the gradient's RMS is still 0.0037, and the run ends at its limit of 100,000 iterations. Untick AMSGrad: AdamW converges after 2,733." },
];

// Lessons: steps in an order to present, each an address, a title and a
// note (lesson=NAME&step=K in the address, K from 1). The tour is every
// exercise, in the order above; lessons read from a file (lessons.js) are
// added here as they are opened.
export const LESSONS = {
  tour: { title: "A tour", steps: EXERCISES.map(({ id, query, title, look }) => ({ id, query, title, look })) },
};
