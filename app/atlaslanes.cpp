// The atlas's pixels in lanes (atlaslanes.h): the lanes' bookkeeping, one
// pixel a lane, each lane's kernel constants from its own method, and the
// iteration of all of them at once from the unit of that width.
#include "atlaslanes.h"
#include "atlas.h"
#include "atlasserved.h"
#include "atlaswatch.h"

#include <adamopt/asgdmethod.h>
#include <adamopt/bealeproblem.h>
#include <adamopt/ellipticproblem.h>
#include <adamopt/himmelblauproblem.h>
#include <adamopt/nadammethod.h>
#include <adamopt/noise.h>
#include <adamopt/rastriginproblem.h>
#include <adamopt/rosenbrockproblem.h>
#include <src/detail/floatingpointenvironment.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace adamopt::app {

namespace lanes {

int widest()
{
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
    // Asked once, whichever thread asks first.
    static const int width = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx2") ? 4 : 2;
    }();
    return width;
#elif defined(__aarch64__) || defined(__powerpc64__) || defined(__s390x__) || defined(ADAMOPT_WASM_SIMD)
    return 2;
#else
    return 1;
#endif
}

bool runs(int width)
{
    if (width != 2 && width != 4 && width != 8) {
        return false;
    }
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
    return width <= widest();
#else
    return true;
#endif
}

} // namespace lanes

namespace {

using lanes::Surface;

// A method's kernel of iteration t, whether it depends on t or not, and for
// NAdam on the product of its mu so far (its state's "product").
template <typename M>
auto kernelAt(const M& method, int t, double /*product*/) -> decltype(method.kernel(t))
{
    return method.kernel(t);
}
template <typename M>
auto kernelAt(const M& method, int /*t*/, double /*product*/) -> decltype(method.kernel())
{
    return method.kernel();
}
NAdamKernel<double> kernelAt(const NAdamMethod& method, int t, double product)
{
    return method.kernel(t, product);
}
// ASGD's of a run (its eta and mu from the iteration before), the lane's
// method object not stepping.
ASGDKernel<double> kernelAt(const ASGDMethod& method, int t, double /*product*/)
{
    return method.kernelOfRun(t);
}

// A kernel that scales the point by a factor of its own (ASGD's).
template <typename Kernel, typename = void>
struct ScalesByKernel : std::false_type {
};
template <typename Kernel>
struct ScalesByKernel<Kernel, std::void_t<decltype(Kernel::factor)>> : std::true_type {
};

// The L2 decay of a method that has one, 0 for one that has none (AdamW's
// decay is its point's factor, not an L2 decay).
template <typename M>
auto decayOf(const M& method, int /*preferred*/) -> decltype(method.getWeightDecay())
{
    return method.getWeightDecay();
}
template <typename M>
double decayOf(const M& /*method*/, long /*otherwise*/)
{
    return 0.0;
}
double decayOf(const AdamWMethod& /*method*/, int /*preferred*/)
{
    return 0.0;
}

// What a method multiplies its point by before the step: AdamW's (and
// torch's Adam's, 1) decoupled decay; 1 for the others, whose rows the
// iteration does not read.
template <typename M>
auto factorOf(const M& method, int /*preferred*/) -> decltype(method.pointFactor())
{
    return method.pointFactor();
}
template <typename M>
double factorOf(const M& /*method*/, long /*otherwise*/)
{
    return 1.0;
}

// Whether a kernel holds the step size alpha as a field of its own, on which
// nothing else of it depends (Adam's, RAdam's, ...: alpha is not folded into
// what depends on t), so that a kernel of another alpha is that one with its
// alpha replaced.
template <typename Kernel, typename = void>
struct HoldsAlpha : std::false_type {
};
template <typename Kernel>
struct HoldsAlpha<Kernel, std::void_t<decltype(Kernel::alpha)>> : std::true_type {
};

// Lane k of the kernel rows (a row of width a field) from that lane's
// kernel: a number as it is, a mask or a flag as 1 or 0.
template <typename Fields, std::size_t... I>
void putFields(Fields fields, double* rows, std::size_t width, std::size_t k,
               std::index_sequence<I...> /*fields*/)
{
    ((rows[(I * width) + k] = static_cast<double>(std::get<I>(fields))), ...);
}

// The width, the method's place in ServedMethods, the surface.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
lanes::Iterate iterateFor(int width, std::size_t method, Surface surface)
{
    switch (width) {
    case 2:
        return lanes::iterateFor<2>(method, surface);
    case 4:
        return lanes::iterateFor<4>(method, surface);
    case 8:
        return lanes::iterateFor<8>(method, surface);
    default:
        return nullptr;
    }
}

// The landscape a problem is (of its class, as the catalogue makes it).
bool surfaceOf(const Problem& problem, Surface& surface)
{
    const auto* rastrigin = dynamic_cast<const RastriginProblem*>(&problem);
    const std::array<std::pair<bool, Surface>, 5> known{
        {{dynamic_cast<const EllipticProblem*>(&problem) != nullptr, Surface::Elliptic},
         {dynamic_cast<const RosenbrockProblem*>(&problem) != nullptr, Surface::Rosenbrock},
         {dynamic_cast<const HimmelblauProblem*>(&problem) != nullptr, Surface::Himmelblau},
         {dynamic_cast<const BealeProblem*>(&problem) != nullptr, Surface::Beale},
         {rastrigin != nullptr && rastrigin->getMaths() == Maths::Portable, Surface::Rastrigin}}};
    for (const auto& [is, s] : known) {
        if (is) {
            surface = s;
            return true;
        }
    }
    return false;
}

// Whether method is one of those that lanes serve (its very class).
bool served(const Method& method)
{
    return std::apply(
        [&method](auto... entry) {
            return ((typeid(method) == typeid(typename decltype(entry)::Method)) || ...);
        },
        lanes::ServedMethods{});
}

} // namespace

// The lanes of method M: each busy lane holds a pixel's run. (Its steps,
// refill and iteration, read best together.)
template <typename Entry>
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
void Atlas::laneRuns(int width, lanes::Iterate iterate, const LaneSource& take, const LaneSink& put,
                     const std::shared_ptr<Problem>& problem, const std::atomic<int>* stop) const
{
    using M = typename Entry::Method;
    using Kernel = decltype(kernelAt(std::declval<const M&>(), 1, 1.0));
    constexpr std::size_t fields = std::tuple_size_v<decltype(Kernel::fields(std::declval<Kernel&>()))>;
    constexpr std::size_t states = Entry::states;
    const auto w = static_cast<std::size_t>(width);
    std::vector<double> points(2 * w);
    std::vector<double> slopes(2 * w);
    std::vector<double> state(states * 2 * w);
    std::vector<double> steps(2 * w);
    std::vector<double> values(w);
    std::vector<double> rmss(w);
    std::vector<double> scales(w, 1.0);
    std::vector<double> sigmas(w, 0.0);
    std::vector<double> normals(2 * w, 0.0);
    std::vector<double> lambdas(w, 0.0);
    std::vector<double> floors(w, 0.0);
    std::vector<double> aboves(w, 1.0);
    std::vector<double> losses(w);
    std::vector<double> inverses(w);
    std::vector<double> kernels(fields * w);
    const lanes::Rows block{points.data(), slopes.data(), state.data(),  steps.data(),   values.data(),
                            rmss.data(),   scales.data(), sigmas.data(), normals.data(), lambdas.data(),
                            floors.data(), aboves.data(), losses.data(), inverses.data()};
    // A method's kernels by iteration, kept for the next pixel whose
    // method has the same parameters (but for alpha, where the kernel holds
    // it apart): kernel(t) depends on them and on t alone, and the pow of its
    // bias corrections costs more than a lane's iteration.
    struct Kernels {
        std::vector<std::uint64_t> parameters; // their bits
        std::vector<Kernel> at;                // at[t - 1]: kernel(t)
    };
    std::vector<std::shared_ptr<Kernels>> kept; // the latest used last
    const auto kernelsFor = [&kept](const Solver& solver) {
        std::vector<std::uint64_t> parameters;
        for (const auto& setting : solver.settings) {
            if (HoldsAlpha<Kernel>::value && setting.first == "--alpha") {
                continue;
            }
            parameters.push_back(0);
            std::memcpy(&parameters.back(), &setting.second, sizeof(double));
        }
        for (std::size_t e = kept.size(); e-- > 0;) {
            if (kept[e]->parameters == parameters) {
                std::rotate(kept.begin() + static_cast<std::ptrdiff_t>(e),
                            kept.begin() + static_cast<std::ptrdiff_t>(e) + 1, kept.end());
                return kept.back();
            }
        }
        constexpr std::size_t most = 64;
        if (kept.size() == most) {
            kept.erase(kept.begin());
        }
        kept.push_back(std::make_shared<Kernels>(Kernels{parameters, {}}));
        return kept.back();
    };
    struct Lane {
        long id = -1; // -1: idle
        Solver solver;
        const M* method = nullptr;
        std::shared_ptr<Kernels> kernels;
        std::unique_ptr<PixelWatch> watch;
        int t = 0;
        double alpha = 0.0;      // the method's step size, read once
        double tolerance = 0.0;  // its tolerance
        int limit = 0;           // its iteration limit
        std::size_t product = 0; // the state's "product" row's, where there is one
    };
    std::vector<Lane> lane(w);
    std::vector<AtlasPixel> cut(below.size());
    const auto stopped = [stop] { return stop != nullptr && stop->load() != 0; };
    // Lane k given the next pixel that lanes serve; any other runs alone.
    const auto refill = [&](std::size_t k) {
        Lane& l = lane[k];
        l.id = -1;
        long id = 0;
        int i = 0;
        int j = 0;
        while (!stopped() && take(id, i, j)) {
            AtlasPixel record;
            record.px = x.value(i, columns);
            record.py = y.value(j, rows);
            Solver solver = build(runFor(record.px, record.py), problem);
            const auto* method = dynamic_cast<const M*>(solver.method.get());
            if (method == nullptr || solver.scheduled) {
                put(id, pixel(i, j, problem, stop, cut.data()), cut);
                continue;
            }
            const std::vector<double> from = startFor(record.px, record.py);
            std::vector<double> at = from;
            l.watch = std::make_unique<PixelWatch>(record, Criterion::Loss{problem->funmin(at), floor},
                                                   method->getIterationLimit(), below, true);
            solver.method->begin(from);
            // The method's own state vectors as its run starts, in their
            // order (the state's vectors but for Method's point).
            std::size_t s = 0;
            for (const Method::StateEntry& named : solver.method->getState()) {
                if (named.scalar || named.name == "point" || s == states) {
                    continue;
                }
                l.product = named.name == "product" ? (((s * 2) + 0) * w) + k : l.product;
                for (std::size_t c = 0; c < 2; c++) {
                    state[(((s * 2) + c) * w) + k] = named.values.at(c);
                }
                s++;
            }
            at = from;
            const std::vector<double> slope = problem->gradient(at);
            for (std::size_t c = 0; c < 2; c++) {
                points[(c * w) + k] = from[c];
                slopes[(c * w) + k] = slope.at(c);
            }
            floors[k] = l.watch->floorOfLoss();
            aboves[k] = l.watch->startAboveFloor();
            scales[k] = factorOf(*method, 0);
            sigmas[k] = method->getNoise();
            lambdas[k] = decayOf(*method, 0);
            l.kernels = kernelsFor(solver);
            l.alpha = method->getAlpha();
            l.tolerance = method->getTolerance();
            l.limit = method->getIterationLimit();
            l.solver = std::move(solver);
            l.method = method;
            l.t = 0;
            l.id = id;
            return;
        }
    };
    for (std::size_t k = 0; k < w; k++) {
        refill(k);
    }
    for (;;) {
        std::size_t first = w;
        for (std::size_t k = 0; k < w; k++) {
            if (lane[k].id >= 0) {
                first = first < w ? first : k;
                Lane& l = lane[k];
                std::vector<Kernel>& at = l.kernels->at;
                if (at.size() <= static_cast<std::size_t>(l.t)) {
                    at.push_back(kernelAt(*l.method, l.t + 1, states > 0 ? state[l.product] : 1.0));
                }
                // The iteration's noise, as Method's loop draws it.
                for (std::size_t c = 0; c < 2; c++) {
                    normals[(c * w) + k] =
                        sigmas[k] > 0.0
                            ? noise::normal(l.method->getSeed(), static_cast<std::uint64_t>(l.t) + 1, c)
                            : 0.0;
                }
                Kernel kernel = at[static_cast<std::size_t>(l.t)];
                if constexpr (ScalesByKernel<Kernel>::value) {
                    scales[k] = kernel.factor;
                }
                if constexpr (HoldsAlpha<Kernel>::value) {
                    kernel.alpha = l.alpha;
                }
                putFields(Kernel::fields(kernel), kernels.data(), w, k, std::make_index_sequence<fields>());
            }
        }
        if (first == w || stopped()) {
            return;
        }
        // An idle lane computes with the first busy one's kernel on what it
        // holds, and nothing of it is read.
        for (std::size_t k = 0; k < w; k++) {
            if (lane[k].id < 0) {
                for (std::size_t f = 0; f < fields; f++) {
                    kernels[(f * w) + k] = kernels[(f * w) + first];
                }
            }
        }
        iterate(kernels.data(), block);
        for (std::size_t k = 0; k < w; k++) {
            Lane& l = lane[k];
            if (l.id < 0) {
                continue;
            }
            l.t = l.t + 1;
            const std::array<double, 2> point{points[k], points[w + k]};
            // Solve's observer, then its stopping tests.
            const Method::StopReason reason =
                l.watch->observe(l.t, values[k], point.data(), 2, losses[k], inverses[k]) && !stopped()
                    ? Method::stoppingTest(l.t, values[k], rmss[k], l.tolerance, l.limit)
                    : Method::StopReason::Observer;
            if (reason != Method::StopReason::NotRun) {
                put(l.id,
                    l.watch->finish(reason == Method::StopReason::Converged, l.t, point.data(), 2, values[k],
                                    cut.data()),
                    cut);
                refill(k);
            }
        }
    }
}

template <typename Entry, typename... Others>
bool Atlas::laneRunsOf(std::size_t index, const Method& probe, int width, Surface surface,
                       const LaneSource& take, const LaneSink& put, const std::shared_ptr<Problem>& problem,
                       const std::atomic<int>* stop) const
{
    if (typeid(probe) == typeid(typename Entry::Method)) {
        const lanes::Iterate iterate = iterateFor(width, index, surface);
        if (iterate == nullptr) {
            return false;
        }
        laneRuns<Entry>(width, iterate, take, put, problem, stop);
        return true;
    }
    if constexpr (sizeof...(Others) > 0) {
        return laneRunsOf<Others...>(index + 1, probe, width, surface, take, put, problem, stop);
    } else {
        return false;
    }
}

std::string Atlas::whyAlone() const
{
    const std::shared_ptr<Problem> mine = problem();
    const Solver probe = build(runFor(x.value(0, columns), y.value(0, rows)), mine);
    if (probe.maths != Maths::Portable) {
        return "--maths system computes alone (the system library's vector functions are not its scalar "
               "ones): lanes need --maths portable";
    }
    Surface surface{};
    if (!surfaceOf(*mine, surface)) {
        return "lanes serve the elliptic, Rosenbrock, Himmelblau, Beale and Rastrigin landscapes";
    }
    if (!served(*probe.method)) {
        return std::string("lanes do not serve ") + probe.row->name;
    }
    return {};
}

std::vector<AtlasPixel> Atlas::pixels(const std::vector<std::array<int, 2>>& cells,
                                      const std::shared_ptr<Problem>& problem) const
{
    std::vector<AtlasPixel> records(cells.size());
    std::size_t next = 0;
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    const LaneSource take = [&](long& id, int& i, int& j) {
        if (next == cells.size()) {
            return false;
        }
        id = static_cast<long>(next);
        i = cells[next][0];
        j = cells[next][1];
        next++;
        return true;
    };
    const LaneSink put = [&records](long id, const AtlasPixel& record,
                                    const std::vector<AtlasPixel>& /*cut*/) {
        records[static_cast<std::size_t>(id)] = record;
    };
    if (!inLanes(lanes(), take, put, problem, nullptr)) {
        for (std::size_t k = 0; k < cells.size(); k++) {
            records[k] = pixel(cells[k][0], cells[k][1], problem);
        }
    }
    return records;
}

bool Atlas::inLanes(int width, const LaneSource& take, const LaneSink& put,
                    const std::shared_ptr<Problem>& problem, const std::atomic<int>* stop) const
{
    Surface surface{};
    if (width < 2 || !surfaceOf(*problem, surface)) {
        return false;
    }
    const Solver probe = build(runFor(x.value(0, columns), y.value(0, rows)), problem);
    if (probe.maths != Maths::Portable) {
        return false;
    }
    const DefaultFloatingPointEnvironment environment;
    return std::apply(
        [&](auto... entry) {
            return laneRunsOf<decltype(entry)...>(0, *probe.method, width, surface, take, put, problem, stop);
        },
        lanes::ServedMethods{});
}

} // namespace adamopt::app
