// The portable maths beside the system's (glibc's here): each function over
// the same 1,024 arguments of the range the programs use, and the fixed run
// (Rastrigin's sin and cos, Adam's pow) with either library. BENCHMARKS.md
// gives the ratios.
#include <adamopt/adammethod.h>
#include <adamopt/portablemaths.h>
#include <adamopt/rastriginproblem.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// 1,024 arguments spread over [low, high]; pow's exponent is 1 + i (Adam's t).
std::vector<double> spread(double low, double high)
{
    // Each argument is the midpoint of one of 1,024 equal cells, so neither end is hit: for [-18,
    // 18] the first is about -17.98 and the spacing about 0.035.
    std::vector<double> v(1024);
    for (std::size_t i = 0; i < v.size(); i++) {
        v[i] = low + (high - low) * (static_cast<double>(i) + 0.5) / static_cast<double>(v.size());
    }
    return v;
}

void unary(benchmark::State& state, double (*f)(double), double low, double high)
{
    const std::vector<double> x = spread(low, high);
    for (auto _ : state) {
        for (const double a : x) {
            // The result goes nowhere else, so without DoNotOptimize the compiler could drop the
            // call.
            benchmark::DoNotOptimize(f(a));
        }
    }
    // Counts calls rather than passes over x, so the reported rate is calls per second.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}

void binary(benchmark::State& state, double (*f)(double, double))
{
    const std::vector<double> x = spread(0.9, 0.999);
    for (auto _ : state) {
        for (std::size_t i = 0; i < x.size(); i++) {
            // Base and exponent rise together, from about 0.90005 to the power 1 up to about
            // 0.99895 to the power 1024.
            benchmark::DoNotOptimize(f(x[i], static_cast<double>(i + 1)));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(x.size()));
}

// std::pow is overloaded; this wrapper has the one signature that binary's pointer parameter
// takes.
double systemPow(double x, double y)
{
    return std::pow(x, y);
}

void fixedRun(benchmark::State& state, adamopt::Maths maths)
{
    adamopt::RastriginProblem problem(maths);
    adamopt::AdamMethod method(&problem, maths);
    method.setObserver(nullptr);
    for (auto _ : state) {
        // Reseeded inside the loop so that each Solve begins with the same rand() sequence and the
        // timed runs repeat one another.
        std::srand(100);
        method.Solve();
        benchmark::DoNotOptimize(method.getBest());
    }
}

struct Unary {
    const char* name;
    double (*system)(double);
    double (*portable)(double);
    double low;
    double high;
};

// Each function twice, system_NAME and portable_NAME, called through a
// pointer alike.
const int registered = [] {
    namespace p = adamopt::portable;
    // Captureless lambdas convert to the plain pointers Unary holds and settle which std overload
    // is called. The ranges respect the functions' domains: tan's 1.5 stops short of pi / 2, about
    // 1.571, and log's starts above 0.
    const std::array<Unary, 7> unaries{{
        {"sin", [](double x) { return std::sin(x); }, p::sin, -18.0, 18.0},
        {"cos", [](double x) { return std::cos(x); }, p::cos, -18.0, 18.0},
        {"tan", [](double x) { return std::tan(x); }, p::tan, -1.5, 1.5},
        {"exp", [](double x) { return std::exp(x); }, p::exp, -10.0, 10.0},
        {"log", [](double x) { return std::log(x); }, p::log, 0.01, 100.0},
        {"tanh", [](double x) { return std::tanh(x); }, p::tanh, -5.0, 5.0},
        {"atan", [](double x) { return std::atan(x); }, p::atan, -10.0, 10.0},
    }};
    for (const Unary& u : unaries) {
        // u is captured by value because unaries is gone by the time the benchmark runs.
        benchmark::RegisterBenchmark((std::string("system_") + u.name).c_str(),
                                     [u](benchmark::State& s) { unary(s, u.system, u.low, u.high); });
        benchmark::RegisterBenchmark((std::string("portable_") + u.name).c_str(),
                                     [u](benchmark::State& s) { unary(s, u.portable, u.low, u.high); });
    }
    benchmark::RegisterBenchmark("system_pow", [](benchmark::State& s) { binary(s, systemPow); });
    benchmark::RegisterBenchmark("portable_pow", [](benchmark::State& s) { binary(s, p::pow); });
    // The 0 only gives the constant a value; its initialiser is there to run the registrations
    // before main.
    return 0;
}();

} // namespace

// This pair differs in the Maths value alone, which reaches both the problem and the method.
BENCHMARK_CAPTURE(fixedRun, system, adamopt::Maths::System)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fixedRun, portable, adamopt::Maths::Portable)->Unit(benchmark::kMicrosecond);
