// Fuzz harness for the classes. Each input scripts one use of Problem,
// RastriginProblem and one method of the catalogue, right or wrong, and the harness checks the
// outcome against what the headers promise: nothing crashes, reads out of
// bounds or trips a sanitizer, and each misuse raises its documented exception
// and nothing else. A broken promise aborts, so the fuzzer keeps the input.
//
// An input is read front to back (see FuzzInput for integers and numbers):
//   dimension in [-1, 4]; a negative one ends the case (std::length_error)
//   problem: 0..4 gradient values, gradient length in [0, n + 2], number of
//            gradient calls before the gradient turns to zero in [0, 64],
//            left and right bounds of length [0, n + 2] with their values
//   seed byte for getSample; a point of length [0, n + 3] for grms
//   a point of length [0, 4] for RastriginProblem
//   the method, by its place in the catalogue (0 is Adam); a value for each
//   of its parameters in the row's order; a byte whose low bit swaps in a new problem, read as
//   above with a dimension in [0, 4]; an iteration limit in [-1, 70] (the
//   ones below 1 are ignored); a tolerance; the iteration in [0, 70] at which
//   the observer stops the run (0: never); a byte whose low bit gives Solve a
//   start, of length [0, n + 2] with its values; then Solve
#include "fuzz_input.h"

#include <adamopt/rastriginproblem.h>
#include <app/catalogue.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using adamopt::Problem;
using adamopt::RastriginProblem;

namespace {

using Vector = std::vector<double>;

// Aborts with the promise that was broken.
void require(bool condition, const char* promise)
{
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// Runs operation and requires std::out_of_range exactly when misuse is true.
// Any other exception escapes and is reported by the fuzzer as a crash.
template <class Operation>
void outOfRangeExactlyWhen(bool misuse, const char* promise, Operation operation)
{
    bool thrown = false;
    try {
        operation();
    } catch (const std::out_of_range&) {
        thrown = true;
    }
    require(thrown == misuse, promise);
}

// Equal lengths and equal bits (NaNs included).
bool sameBits(const Vector& a, const Vector& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

Vector vectorOf(FuzzInput& in, int longest)
{
    Vector values(static_cast<std::size_t>(in.integer(0, longest)));
    for (double& value : values) {
        value = in.number();
    }
    return values;
}

// What a ScriptedProblem's gradient does: it has gradientSize components,
// which repeat slopes for the first slopedCalls calls and are zero after.
struct GradientScript {
    Vector slopes;
    std::size_t gradientSize = 0;
    int slopedCalls = 0;
};

// A problem whose gradient follows a script: Solve on it always ends.
class ScriptedProblem : public Problem {
public:
    ScriptedProblem(int n, GradientScript given) : Problem(n), script(std::move(given)) {}

    std::size_t getGradientSize() const { return script.gradientSize; }

    // The sum of the point's coordinates: reads every coordinate it is given.
    double funmin(Vector& x) override
    {
        double sum = 0.0;
        for (const double xi : x) {
            sum = sum + xi;
        }
        return sum;
    }

    Vector gradient(Vector& /*x*/) override
    {
        Vector g(script.gradientSize, 0.0);
        const Vector& slopes = script.slopes;
        if (calls < script.slopedCalls && !slopes.empty()) {
            for (std::size_t i = 0; i < g.size(); i++) {
                g[i] = slopes[i % slopes.size()];
            }
        }
        calls++;
        return g;
    }

private:
    GradientScript script;
    int calls = 0;
};

ScriptedProblem scriptedProblem(FuzzInput& in, int n)
{
    GradientScript script;
    script.slopes = vectorOf(in, 4);
    script.gradientSize = static_cast<std::size_t>(in.integer(0, n + 2));
    script.slopedCalls = in.integer(0, 64);
    ScriptedProblem problem(n, std::move(script));
    Vector left = vectorOf(in, n + 2);
    Vector right = vectorOf(in, n + 2);
    problem.setLeftMargin(left);
    problem.setRightMargin(right);
    require(sameBits(problem.getLeftMargin(), left) && sameBits(problem.getRightMargin(), right),
            "the bounds read back as they were set");
    return problem;
}

bool boundsShorterThanDimension(const Problem& problem)
{
    const auto n = static_cast<std::size_t>(problem.getDimension());
    return problem.getLeftMargin().size() < n || problem.getRightMargin().size() < n;
}

void checkSampleAndGrms(FuzzInput& in, ScriptedProblem& problem)
{
    const auto n = static_cast<std::size_t>(problem.getDimension());
    const bool shortBounds = boundsShorterThanDimension(problem);
    const unsigned seed = in.byte();
    std::srand(seed);
    Vector sample;
    outOfRangeExactlyWhen(shortBounds, "getSample throws out_of_range exactly when a bound is short",
                          [&] { sample = problem.getSample(); });
    if (shortBounds) {
        const int next = std::rand();
        std::srand(seed);
        require(next == std::rand(), "a rejected getSample draws no number");
    } else {
        require(sample.size() == n, "getSample gives one coordinate per dimension");
    }

    Vector point = vectorOf(in, static_cast<int>(n) + 3);
    double rms = 0.0;
    outOfRangeExactlyWhen(problem.getGradientSize() < point.size(),
                          "grms throws out_of_range exactly when the gradient is shorter than the point",
                          [&] { rms = problem.grms(point); });
    if (problem.getGradientSize() >= point.size()) {
        require(point.empty() ? std::isnan(rms) : !(rms < 0.0),
                "grms is NaN for no coordinates, never negative");
    }
}

void checkRastrigin(FuzzInput& in)
{
    RastriginProblem problem;
    Vector point = vectorOf(in, 4);
    const bool tooShort = point.size() < 2;
    outOfRangeExactlyWhen(tooShort, "funmin throws out_of_range exactly for fewer than two coordinates",
                          [&] { problem.funmin(point); });
    Vector g;
    outOfRangeExactlyWhen(tooShort, "gradient throws out_of_range exactly for fewer than two coordinates",
                          [&] { g = problem.gradient(point); });
    require(tooShort || g.size() == 2, "the gradient has two components");
}

// A parameter's setter: a number is stored exactly when it is above zero,
// or, for a parameter with a rule of its own, when the rule accepts it (any
// other throws std::invalid_argument and changes nothing); a flag is on
// exactly when given a value other than zero.
void checkSetter(adamopt::Method& method, const adamopt::app::Parameter& parameter, double value)
{
    const double before = parameter.get(method);
    if (parameter.accepts != nullptr && !parameter.accepts(value)) {
        bool refused = false;
        try {
            parameter.set(method, value);
        } catch (const std::invalid_argument&) {
            refused = true;
        }
        require(refused && parameter.get(method) == before,
                "a value outside the rule is refused, changing nothing");
        return;
    }
    parameter.set(method, value);
    const double after = parameter.get(method);
    if (parameter.flag) {
        require(after == (value != 0.0 ? 1.0 : 0.0), "a flag is on exactly for a value other than zero");
    } else if (parameter.accepts != nullptr) {
        require(after == value, "a value the rule accepts is stored exactly");
    } else {
        require(value > 0.0 ? after == value : after == before,
                "a setter stores exactly the values above zero");
    }
}

// The noise: sigma stored when finite and 0 or more, refused otherwise.
void checkNoise(adamopt::Method& method, double sigma)
{
    const double before = method.getNoise();
    bool refused = false;
    try {
        method.setNoise(sigma);
    } catch (const std::invalid_argument&) {
        refused = true;
    }
    const bool good = sigma >= 0.0 && std::isfinite(sigma);
    require(refused != good && method.getNoise() == (good ? sigma : before),
            "the noise stores a finite sigma of 0 or more and refuses the rest");
}

void checkMethod(FuzzInput& in, ScriptedProblem& problem)
{
    const auto& rows = adamopt::app::methodRows();
    const auto& row = rows[static_cast<std::size_t>(in.integer(0, static_cast<int>(rows.size()) - 1))];
    const std::unique_ptr<adamopt::Method> owned = row.make(&problem, adamopt::Maths::System);
    adamopt::Method& method = *owned;
    for (const adamopt::app::Parameter& parameter : row.parameters) {
        checkSetter(method, parameter, in.number());
    }
    // Noise in one run of four, small enough to leave the run's checks
    // their meaning.
    if ((in.byte() & 3U) == 0) {
        checkNoise(method, in.number());
        const std::uint64_t seed = in.byte();
        method.setSeed(seed);
        require(method.getSeed() == seed, "the seed is stored");
    }

    // The method holds a pointer: a problem assigned anew behind it, perhaps
    // with another dimension, is what the next Solve works on.
    if ((in.byte() & 1U) != 0) {
        problem = scriptedProblem(in, in.integer(0, 4));
    }
    const int limit = in.integer(-1, 70);
    method.setIterationLimit(limit);
    require(method.getIterationLimit() == (limit > 0 ? limit : 0), "the iteration limit stores only n > 0");
    const double tolerance = in.number();
    const double toleranceBefore = method.getTolerance();
    method.setTolerance(tolerance);
    require(method.getTolerance() == (tolerance > 0.0 ? tolerance : toleranceBefore),
            "the tolerance stores exactly the values above zero");

    const auto n = static_cast<std::size_t>(problem.getDimension());
    // The observer checks what it is shown and stops the run at stopAt.
    const int stopAt = in.integer(0, 70);
    int seen = 0;
    // The parameters are the Observer's, in its order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    method.setObserver([&](int iteration, double value, const Vector& point) {
        require(iteration == seen + 1, "the observer sees iterations 1, 2, ... in order");
        require(point.size() == n, "the observer sees a point of the problem's dimension");
        Vector copy = point;
        require(sameBits({value}, {problem.funmin(copy)}), "the observer sees funmin at the point");
        seen = iteration;
        return iteration != stopAt;
    });

    const bool givenStart = (in.byte() & 1U) != 0;
    const Vector start = givenStart ? vectorOf(in, static_cast<int>(n) + 2) : Vector{};
    bool badStart = false;
    for (const double xi : start) {
        badStart = badStart || !std::isfinite(xi);
    }
    // Dimension 0 is refused by both Solves, before the start is looked at.
    badStart = n == 0 || (givenStart && (badStart || start.size() != n));
    const Vector bestBefore = method.getBest();
    const int iterationsBefore = method.getIterations();
    const bool shortBounds = !givenStart && boundsShorterThanDimension(problem);
    const bool misuse = shortBounds || problem.getGradientSize() != n;

    bool refused = false;
    try {
        outOfRangeExactlyWhen(
            !badStart && misuse,
            "Solve throws out_of_range exactly for short bounds or a gradient of another length", [&] {
                if (givenStart) {
                    method.Solve(start);
                } else {
                    method.Solve();
                }
            });
    } catch (const std::invalid_argument&) {
        refused = true;
    }
    require(refused == badStart, "Solve throws invalid_argument exactly for a bad start or dimension 0");
    if (refused) {
        require(seen == 0 && sameBits(method.getBest(), bestBefore) &&
                    method.getIterations() == iterationsBefore,
                "a refused start changes nothing and reports nothing");
        return;
    }
    using Reason = adamopt::Method::StopReason;
    const Reason reason = method.getStopReason();
    if (misuse) {
        require(reason == Reason::NotRun, "a Solve that throws leaves NotRun");
        return;
    }
    const int iterations = method.getIterations();
    require(method.getBest().size() == n, "Solve ends on a point of the problem's dimension");
    require(iterations >= 1 && (limit <= 0 || iterations <= limit),
            "Solve takes at least one iteration and no more than the limit");
    require(seen == iterations, "the observer sees every iteration");
    require((reason == Reason::Observer) == (stopAt == iterations),
            "the observer's false ends the run first");
    require(reason != Reason::IterationLimit || iterations == limit, "the limit ends the run at the limit");
    require(reason != Reason::NotRun, "a Solve that returns says why");
    require(reason != Reason::Converged || !std::isnan(method.getBestValue()), "a NaN value never converges");
    Vector best = method.getBest();
    require(sameBits({method.getBestValue()}, {problem.funmin(best)}), "getBestValue is funmin at getBest");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Solve prints a line per iteration; the fuzzer has no use for them.
    static const bool silenced = std::freopen("/dev/null", "w", stdout) != nullptr;
    static_cast<void>(silenced);

    FuzzInput in(data, size);
    const int dimension = in.integer(-1, 4);
    if (dimension < 0) {
        bool thrown = false;
        try {
            ScriptedProblem problem(dimension, GradientScript{});
        } catch (const std::length_error&) {
            thrown = true;
        }
        require(thrown, "a negative dimension throws length_error");
        return 0;
    }
    ScriptedProblem problem = scriptedProblem(in, dimension);
    checkSampleAndGrms(in, problem);
    checkRastrigin(in);
    checkMethod(in, problem);
    return 0;
}
