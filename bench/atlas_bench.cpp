// The atlas's cost per pixel-iteration beside an iteration of one long run
// of the same method on the same landscape: Adam on Rastrigin with its
// defaults and a tolerance never met, so that every run goes to its limit.
// A map of 16x16 pixels of 1,000 iterations each on one thread, against one
// run of 256,000 iterations; each reports its iterations a second. Then a
// map one row high beside a square one of as many pixels, on every core:
// the pixels are shared out one at a time, so the two take the same time.
#include <app/atlas.h>
#include <app/options.h>

#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <vector>

namespace {

void atlasPixels(benchmark::State& state)
{
    adamopt::app::Atlas atlas({"--tolerance", "1e-300", "--limit", "1000"}, {"alpha", 1e-4, 1e-2, true},
                              {"beta1", 0.5, 0.99, false}, {16, 16});
    if (!atlas.check().empty()) {
        state.SkipWithError("the map was refused");
        return;
    }
    long iterations = 0;
    for (auto _ : state) {
        const std::vector<adamopt::app::AtlasPixel> pixels = atlas.map(1);
        for (const adamopt::app::AtlasPixel& p : pixels) {
            iterations += p.iterations;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(iterations);
}

void longRun(benchmark::State& state)
{
    adamopt::app::Options options("bench", true);
    if (!options.takeAll({"--tolerance", "1e-300", "--limit", "256000", "--alpha", "0.001"}).empty()) {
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

// A map of 4,096 pixels of 200 iterations each, on every core, of the
// given shape.
void shapedMap(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    adamopt::app::Atlas atlas({"--tolerance", "1e-300", "--limit", "200"}, {"alpha", 1e-4, 1e-2, true},
                              {"beta1", 0.5, 0.99, false}, {width, 4096 / width});
    if (!atlas.check().empty()) {
        state.SkipWithError("the map was refused");
        return;
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    for (auto _ : state) {
        const std::vector<adamopt::app::AtlasPixel> pixels = atlas.map(cores > 0 ? cores : 1);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * 4096);
}

} // namespace

BENCHMARK(atlasPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(shapedMap)->Arg(4096)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(longRun)->Unit(benchmark::kMillisecond);
