// The network's iteration: gradient descent on the paper's network
// (16 inputs, 16 tanh units, 272 points, 272 weights; NetworkProblem) from
// its initial weights with a step size that neither diverges nor converges
// in the run, 2,000 iterations a run, silent. Each iteration is one forward
// and one backward pass over the 272 points (the latest point's results are
// kept for the value, the RMS gradient and the next step's gradient), with
// the system's tanh (range 0) or the portable one (range 1). Its figures sit
// beside bench/network_numpy.py's, a float64 numpy transcription of the
// same step, in BENCHMARKS.md.
#include <app/options.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void networkIteration(benchmark::State& state)
{
    adamopt::app::Options options("bench", true);
    const std::string maths = state.range(0) == 0 ? "system" : "portable";
    if (!options
             .takeAll({"--network", "paper", "--method", "gd", "--alpha", "0.01", "--tolerance", "1e-300",
                       "--limit", "2000", "--maths", maths})
             .empty() ||
        !options.check()) {
        state.SkipWithError("the options were refused");
        return;
    }
    const adamopt::app::Solver solver = options.build(false);
    solver.method->setObserver(nullptr);
    const std::vector<double> start = options.start(*solver.problem);
    long iterations = 0;
    for (auto _ : state) {
        solver.method->Solve(start);
        iterations += solver.method->getIterations();
    }
    state.SetItemsProcessed(iterations);
}

} // namespace

BENCHMARK(networkIteration)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
