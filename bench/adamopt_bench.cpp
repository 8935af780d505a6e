// Cost of AdamMethod::Solve per iteration, beside a plain loop that does the
// same arithmetic without the classes (the floor).
//
// Both minimise the separable f(x) = sum_i (x_i^2 - cos(18 x_i)) on [-1, 1]^n
// for exactly `iterations` iterations: the gradient turns to zero at its last
// call (the RMS test of the last iteration), which ends the run. Each
// iteration computes the gradient twice and the objective once, and either
// prints one progress line (standard output goes to /dev/null while they run)
// or, in the silent pair, nothing: Solve without an observer beside the loop
// without printf.
//
// environmentSwitch times what each Solve adds once per run, whatever its
// length: saving the caller's floating-point environment, installing the
// default one and restoring the caller's (the library's own class, from the
// build tree; it is not installed).
#include <adamopt/adammethod.h>
#include <adamopt/floatingpointenvironment.h>
#include <adamopt/problem.h>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using adamopt::AdamMethod;
using adamopt::Problem;

namespace {

constexpr int iterations = 10;

// Sends standard output to /dev/null for as long as it lives.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved;
};

// The gradient's last call of a run: the RMS test of the final iteration.
constexpr int realGradientCalls = 2 * iterations - 1;

class SeparableProblem : public Problem {
public:
    explicit SeparableProblem(int n) : Problem(n)
    {
        std::vector<double> left(static_cast<std::size_t>(n), -1.0);
        std::vector<double> right(static_cast<std::size_t>(n), 1.0);
        setLeftMargin(left);
        setRightMargin(right);
    }

    void restart() { gradientCalls = 0; }

    // f = sum_i ((x_i * x_i) - cos(18 x_i))
    double funmin(std::vector<double>& x) override
    {
        double f = 0.0;
        for (double xi : x) {
            f = f + ((xi * xi) - std::cos(18.0 * xi));
        }
        return f;
    }

    // g_i = (x_i + x_i) + sin(18 x_i) * 18, zero once the run is to end
    std::vector<double> gradient(std::vector<double>& x) override
    {
        std::vector<double> g(x.size(), 0.0);
        if (gradientCalls++ < realGradientCalls) {
            for (std::size_t i = 0; i < x.size(); i++) {
                g[i] = (x[i] + x[i]) + std::sin(18.0 * x[i]) * 18.0;
            }
        }
        return g;
    }

private:
    int gradientCalls = 0;
};

void setIterationCounter(benchmark::State& state)
{
    state.counters["per_iteration"] = benchmark::Counter(
        iterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void adamMethodSolve(benchmark::State& state, bool print)
{
    const int n = static_cast<int>(state.range(0));
    SeparableProblem problem(n);
    AdamMethod method(&problem);
    if (!print) {
        method.setObserver(nullptr);
    }
    QuietStdout quiet;
    for (auto _ : state) {
        std::srand(1);
        problem.restart();
        method.Solve();
    }
    setIterationCounter(state);
}

// The same run written out as one function over plain vectors.
void plainRun(std::size_t n, bool print)
{
    const double alpha = 0.0001;
    const double beta1 = 0.9;
    const double beta2 = 0.99;
    const double epsilon = 0.01;
    std::srand(1);
    std::vector<double> x(n);
    std::vector<double> g(n);
    std::vector<double> m(n, 0.0);
    std::vector<double> v(n, 0.0);
    std::vector<double> mhat(n);
    std::vector<double> vhat(n);
    for (std::size_t i = 0; i < n; i++) {
        const double u = static_cast<double>(std::rand()) / 2147483647.0;
        x[i] = (1.0 - -1.0) * u + -1.0;
    }
    int gradientCalls = 0;
    const auto gradientInto = [&](std::vector<double>& out) {
        const bool real = gradientCalls++ < realGradientCalls;
        for (std::size_t i = 0; i < n; i++) {
            out[i] = real ? (x[i] + x[i]) + std::sin(18.0 * x[i]) * 18.0 : 0.0;
        }
    };
    for (int iter = 1;; iter++) {
        gradientInto(g);
        const auto t = static_cast<double>(iter);
        const double firstCorrection = 1.0 / (1.0 - std::pow(beta1, t));
        const double secondCorrection = 1.0 / (1.0 - std::pow(beta2, t));
        for (std::size_t i = 0; i < n; i++) {
            m[i] = ((1.0 - beta1) * g[i]) + (beta1 * m[i]);
            v[i] = (((1.0 - beta2) * g[i]) * g[i]) + (beta2 * v[i]);
            mhat[i] = firstCorrection * m[i];
            vhat[i] = secondCorrection * v[i];
            x[i] = x[i] - (alpha * mhat[i]) / (std::sqrt(vhat[i]) + epsilon);
        }
        double f = 0.0;
        for (std::size_t i = 0; i < n; i++) {
            f = f + ((x[i] * x[i]) - std::cos(18.0 * x[i]));
        }
        if (print) {
            std::printf("ADAM. ITER=%4d VALUE=%20.10lg\n", iter, f);
        }
        benchmark::DoNotOptimize(f);
        gradientInto(g);
        double sum = 0.0;
        for (std::size_t i = 0; i < n; i++) {
            sum = sum + g[i] * g[i];
        }
        const double rms = std::sqrt(sum / static_cast<double>(n));
        if (rms < 0.001 || std::isnan(rms)) {
            break;
        }
    }
    benchmark::DoNotOptimize(x.data());
}

void plainLoop(benchmark::State& state, bool print)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    QuietStdout quiet;
    for (auto _ : state) {
        plainRun(n, print);
    }
    setIterationCounter(state);
}

void environmentSwitch(benchmark::State& state)
{
    for (auto _ : state) {
        const adamopt::DefaultFloatingPointEnvironment environment;
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(environmentSwitch);
BENCHMARK_CAPTURE(adamMethodSolve, printing, true)
    ->Arg(2)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plainLoop, printing, true)->Arg(2)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(adamMethodSolve, silent, false)
    ->Arg(2)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plainLoop, silent, false)->Arg(2)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
