// Cost of AdamMethod::Solve per iteration, beside a plain loop that does the
// same arithmetic without the classes (the floor); and of the other methods'
// silent Solve beside plain loops of their own steps.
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
#include "detail/floatingpointenvironment.h"
#include "later_steps.h"
#include <adamopt/adadeltamethod.h>
#include <adamopt/adagradmethod.h>
#include <adamopt/adamaxmethod.h>
#include <adamopt/adammethod.h>
#include <adamopt/adamwmethod.h>
#include <adamopt/adoptmethod.h>
#include <adamopt/asgdmethod.h>
#include <adamopt/expressionproblem.h>
#include <adamopt/gradientdescentmethod.h>
#include <adamopt/lbfgsmethod.h>
#include <adamopt/lionmethod.h>
#include <adamopt/momentummethod.h>
#include <adamopt/nadammethod.h>
#include <adamopt/problem.h>
#include <adamopt/radammethod.h>
#include <adamopt/rastriginproblem.h>
#include <adamopt/rmspropmethod.h>
#include <adamopt/rpropmethod.h>
#include <adamopt/schedulefreemethod.h>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>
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

// Each method's step written out over plain vectors: reset(n) zeroes its
// state, step(t, g, x) moves x.
struct PlainAdam {
    const double alpha = 0.0001;
    const double beta1 = 0.9;
    const double beta2 = 0.99;
    const double epsilon = 0.01;
    std::vector<double> m, v, mhat, vhat;
    void reset(std::size_t n)
    {
        m.assign(n, 0.0);
        v.assign(n, 0.0);
        mhat.assign(n, 0.0);
        vhat.assign(n, 0.0);
    }
    void step(int iter, const std::vector<double>& g, std::vector<double>& x)
    {
        const auto t = static_cast<double>(iter);
        const double firstCorrection = 1.0 / (1.0 - std::pow(beta1, t));
        const double secondCorrection = 1.0 / (1.0 - std::pow(beta2, t));
        for (std::size_t i = 0; i < x.size(); i++) {
            m[i] = ((1.0 - beta1) * g[i]) + (beta1 * m[i]);
            v[i] = (((1.0 - beta2) * g[i]) * g[i]) + (beta2 * v[i]);
            mhat[i] = firstCorrection * m[i];
            vhat[i] = secondCorrection * v[i];
            x[i] = x[i] - (alpha * mhat[i]) / (std::sqrt(vhat[i]) + epsilon);
        }
    }
};

struct PlainGradientDescent {
    const double alpha = 0.0001;
    void reset(std::size_t /*n*/) {}
    void step(int /*iter*/, const std::vector<double>& g, std::vector<double>& x) const
    {
        for (std::size_t i = 0; i < x.size(); i++) {
            x[i] = x[i] + ((-alpha) * g[i]);
        }
    }
};

struct PlainMomentum {
    const double alpha = 0.0001;
    const double mu = 0.9;
    std::vector<double> b;
    void reset(std::size_t n) { b.assign(n, 0.0); }
    void step(int iter, const std::vector<double>& g, std::vector<double>& x)
    {
        for (std::size_t i = 0; i < x.size(); i++) {
            b[i] = iter == 1 ? g[i] : (b[i] * mu) + g[i];
            x[i] = x[i] + ((-alpha) * b[i]);
        }
    }
};

struct PlainRMSProp {
    const double alpha = 0.0001;
    const double rho = 0.99;
    const double epsilon = 0.01;
    std::vector<double> s;
    void reset(std::size_t n) { s.assign(n, 0.0); }
    void step(int /*iter*/, const std::vector<double>& g, std::vector<double>& x)
    {
        for (std::size_t i = 0; i < x.size(); i++) {
            s[i] = (s[i] * rho) + (((1.0 - rho) * g[i]) * g[i]);
            x[i] = x[i] + (((-alpha) * g[i]) / (std::sqrt(s[i]) + epsilon));
        }
    }
};

struct PlainAdaGrad {
    const double alpha = 0.0001;
    const double epsilon = 0.01;
    std::vector<double> s;
    void reset(std::size_t n) { s.assign(n, 0.0); }
    void step(int /*iter*/, const std::vector<double>& g, std::vector<double>& x)
    {
        for (std::size_t i = 0; i < x.size(); i++) {
            s[i] = s[i] + (g[i] * g[i]);
            x[i] = x[i] + (((-alpha) * g[i]) / (std::sqrt(s[i]) + epsilon));
        }
    }
};

// The same run written out as one function over plain vectors, with the
// method's step; the printing pair prints Adam's line with a literal format.
// Where a plain step takes its gradient: its gradientPoint(x) where it has
// one (Schedule-Free's y), else x.
template <class Step, class = void>
struct TakesItsOwnPoint : std::false_type {
};
template <class Step>
struct TakesItsOwnPoint<Step, std::void_t<decltype(std::declval<const Step&>().gradientPoint(
                                  std::declval<const std::vector<double>&>()))>> : std::true_type {
};

template <class Step>
const std::vector<double>& gradientPointOf(const Step& method, const std::vector<double>& x)
{
    if constexpr (TakesItsOwnPoint<Step>::value) {
        return method.gradientPoint(x);
    } else {
        return x;
    }
}

template <class Step>
void plainRun(std::size_t n, bool print, Step& method)
{
    std::srand(1);
    std::vector<double> x(n);
    std::vector<double> g(n);
    method.reset(n);
    for (std::size_t i = 0; i < n; i++) {
        const double u = static_cast<double>(std::rand()) / 2147483647.0;
        x[i] = (1.0 - -1.0) * u + -1.0;
    }
    int gradientCalls = 0;
    const auto gradientAt = [&](const std::vector<double>& at, std::vector<double>& out) {
        const bool real = gradientCalls++ < realGradientCalls;
        for (std::size_t i = 0; i < n; i++) {
            out[i] = real ? (at[i] + at[i]) + std::sin(18.0 * at[i]) * 18.0 : 0.0;
        }
    };
    const auto gradientInto = [&](std::vector<double>& out) { gradientAt(x, out); };
    const auto value = [](const std::vector<double>& at) {
        double f = 0.0;
        for (const double ai : at) {
            f = f + ((ai * ai) - std::cos(18.0 * ai));
        }
        return f;
    };
    for (int iter = 1;; iter++) {
        gradientAt(gradientPointOf(method, x), g);
        if constexpr (std::is_same_v<Step, later::LBFGS>) {
            method.step(g, x, value, gradientAt);
        } else {
            method.step(iter, g, x);
        }
        const double f = value(x);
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
    PlainAdam adam;
    QuietStdout quiet;
    for (auto _ : state) {
        plainRun(n, print, adam);
    }
    setIterationCounter(state);
}

// A silent Solve of method M, and the plain loop of its arithmetic.
template <class M>
void silentSolve(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    SeparableProblem problem(n);
    M method(&problem);
    method.setObserver(nullptr);
    for (auto _ : state) {
        std::srand(1);
        problem.restart();
        method.Solve();
    }
    setIterationCounter(state);
}

template <class Step>
void silentPlainLoop(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    Step step;
    for (auto _ : state) {
        plainRun(n, false, step);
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

// The typed Rastrigin's objective and gradient beside RastriginProblem's,
// at one point: what reading the tree costs over compiled code.
template <class P>
void rastriginValueAndGradient(benchmark::State& state, P& problem)
{
    std::vector<double> x{-0.3688042831461896, -0.4301131914509987};
    for (auto _ : state) {
        benchmark::DoNotOptimize(problem.funmin(x));
        benchmark::DoNotOptimize(problem.gradient(x));
    }
}

void typedRastrigin(benchmark::State& state)
{
    adamopt::ExpressionProblem typed("x^2 + y^2 - cos(18*x) - cos(18*y)");
    rastriginValueAndGradient(state, typed);
}

void compiledRastrigin(benchmark::State& state)
{
    adamopt::RastriginProblem compiled;
    rastriginValueAndGradient(state, compiled);
}

} // namespace

BENCHMARK(typedRastrigin);
BENCHMARK(compiledRastrigin);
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

// The methods beside Adam, each silent beside the plain loop of its own step.
BENCHMARK_TEMPLATE(silentSolve, adamopt::GradientDescentMethod)
    ->Arg(2)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, PlainGradientDescent)->Arg(2)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::MomentumMethod)->Arg(2)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, PlainMomentum)->Arg(2)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::RMSPropMethod)->Arg(2)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, PlainRMSProp)->Arg(2)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::AdaGradMethod)->Arg(2)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, PlainAdaGrad)->Arg(2)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::AdamWMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::AdamW)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::AdamaxMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::Adamax)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::RAdamMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::RAdam)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::NAdamMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::NAdam)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::AdadeltaMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::Adadelta)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::RpropMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::Rprop)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::ASGDMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::ASGD)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::LionMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::Lion)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::ADOPTMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::ADOPT)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::AdamWScheduleFreeMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::ScheduleFree<true>)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::SGDScheduleFreeMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::ScheduleFree<false>)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentSolve, adamopt::LBFGSMethod)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(silentPlainLoop, later::LBFGS)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
