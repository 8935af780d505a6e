// One iteration of the atlas's lanes at one width, ADAMOPT_LANES (2, 4 or
// 8): this file is built once a width, on x86-64 with that width's
// instruction set (SSE2, AVX2, AVX-512F), and names nothing of its own
// outside iterateFor<ADAMOPT_LANES>, so that no code for a wider unit is
// shared with the rest of the program.
#include "atlaslanes.h"
#include "atlasloss.h"
#include "atlasserved.h"
#include "lanes.h"

#include <adamopt/bealeproblem.h>
#include <adamopt/ellipticproblem.h>
#include <adamopt/himmelblauproblem.h>
#include <adamopt/rastriginproblem.h>
#include <adamopt/rosenbrockproblem.h>

#include <src/maths/detail/trigkernel.h>

#include <cfloat>

#include <array>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>

#ifndef ADAMOPT_LANES
#error "ADAMOPT_LANES names the width this unit is built for"
#endif

namespace adamopt::app::lanes {

namespace {

constexpr int width = ADAMOPT_LANES;
using L = Lanes<width>;

// A kernel's field from its row of the lanes' kernels (lane k's at k): a
// number, a mask (a comparison's outcome, 1 where true) or a flag, which
// every lane of a map shares (lane 0's).
void load(L& to, const double* row)
{
    to = L::load(row);
}
void load(Mask<width>& to, const double* row)
{
    for (int k = 0; k < width; k++) {
        to.m[k] = row[k] != 0.0 ? -1 : 0;
    }
}
void load(bool& to, const double* row)
{
    to = row[0] != 0.0;
}

template <typename Fields, std::size_t... I>
void loadFields(Fields fields, const double* rows, std::index_sequence<I...> /*fields*/)
{
    (load(std::get<I>(fields), rows + (I * width)), ...);
}

// The kernel of lanes from its rows, field after field.
template <template <typename> class Kernel>
Kernel<L> gathered(const double* rows)
{
    Kernel<L> all{};
    constexpr std::size_t count = std::tuple_size_v<decltype(Kernel<L>::fields(all))>;
    loadFields(Kernel<L>::fields(all), rows, std::make_index_sequence<count>());
    return all;
}

// The kernel on coordinate c's gradient and state (row s * 2 + c of the
// state), and the point where the kernel reads it.
template <bool readsPoint, typename Kernel, std::size_t... S>
L stepOf(const Kernel& kernel, L g, std::array<L, sizeof...(S) * 2>& state, std::size_t c, L x,
         std::index_sequence<S...> /*states*/)
{
    if constexpr (readsPoint) {
        return kernel(g, state[(S * 2) + c]..., x);
    } else {
        return kernel(g, state[(S * 2) + c]...);
    }
}

// The kernel's own move of coordinate c of the point, from the state.
template <typename Kernel, std::size_t... S>
L movedOf(const Kernel& kernel, L x, std::array<L, sizeof...(S) * 2>& state, std::size_t c,
          std::index_sequence<S...> /*states*/)
{
    return kernel.moved(x, state[(S * 2) + c]...);
}

L root(L x)
{
    return squareRoot(x);
}

// Entry k of the portable sine's table (k = 4 j + f: field f of pair j,
// the same f in every lane) in each lane. With AVX-512, field f's sixteen
// entries held in two registers and each lane's picked by a permutation,
// which costs less than a gather; else gathered. Either loads the table's
// own bits.
Lanes<width> tableEntry(Whole<width> k)
{
#if defined(__AVX512F__)
    if constexpr (width == 8) {
        // The table's fields apart: byField[f][j], entry 4 j + f.
        static const std::array<std::array<double, 16>, 4> byField = [] {
            const double* const table = portable::detail::trigTable();
            std::array<std::array<double, 16>, 4> fields{};
            for (std::size_t j = 0; j < 16; j++) {
                for (std::size_t f = 0; f < 4; f++) {
                    fields[f][j] = table[(4 * j) + f];
                }
            }
            return fields;
        }();
        const auto& field = byField[static_cast<std::size_t>(k.v[0] & 3)];
        const auto j = sameBits<__m512i>((k >> Whole<width>(2)).v);
        return Lanes<width>(sameBits<Lanes<width>::Vector>(
            _mm512_permutex2var_pd(_mm512_loadu_pd(field.data()), j, _mm512_loadu_pd(field.data() + 8))));
    }
#endif
    return k.gather(portable::detail::trigTable());
}

// The portable sine and cosine of each lane, from the scalar functions'
// templates: Cody and Waite's reduction in lanes where |x| is below 1024
// (and not below 2^-27), the table's entries and the quadrant's turn lane by
// lane, each other lane's argument reduced alone by the scalar reduction;
// then the addition formulas, the quadrant and the special values in lanes.
struct SineCosine {
    L sine;
    L cosine;
};
SineCosine portableSineCosine(L x)
{
    namespace maths = portable::detail;
    using N = Whole<width>;
    const L a = magnitude(x);
    const Mask<width> near = !(a < L(0x1p-27)) && a < L(1024.0);
    const L nf = select(near, floorOf(a * L(maths::TRIG_SPLIT[0]) + L(0.5)), L(0.0));
    maths::PairOf<L> r = maths::codyWaite(a, nf);
    N n = N::of(nf);
    maths::withSign(x < L(0.0), n, r);
    const maths::TableEntries<L, Mask<width>> t = maths::tableEntries<L>(n, tableEntry);
    L rh = r.hi;
    L rl = r.lo;
    L sh = t.sh;
    L sl = t.sl;
    L ch = t.ch;
    L cl = t.cl;
    maths::TurnOf<Mask<width>> turn = t.turn;
    // A lane far out (or tiny, or not finite) is reduced alone.
    for (int k = 0; k < width; k++) {
        if (near.m[k] == 0) {
            const maths::TrigArgument alone = maths::trigArgument(x.v[k]);
            rh.v[k] = alone.rh;
            rl.v[k] = alone.rl;
            sh.v[k] = alone.sh;
            sl.v[k] = alone.sl;
            ch.v[k] = alone.ch;
            cl.v[k] = alone.cl;
            turn.odd.m[k] = alone.turn.odd ? -1 : 0;
            turn.sineNegative.m[k] = alone.turn.sineNegative ? -1 : 0;
            turn.cosineNegative.m[k] = alone.turn.cosineNegative ? -1 : 0;
        }
    }
    const maths::SineCosineOf<L> v =
        maths::sineCosineOf(rh, rl, sh, sl, ch, cl, turn.odd, turn.sineNegative, turn.cosineNegative);
    const Mask<width> tiny = a < L(0x1p-27);
    const Mask<width> infinite = a > L(DBL_MAX);
    return {maths::sineOf(x, v, isNaN(x), tiny, infinite), maths::cosineOf(x, v, isNaN(x), tiny, infinite)};
}

// A landscape's formulas in lanes, for an iteration.
template <typename P>
struct Formulas {
    L value(L a, L b) const { return P::value(a, b); }
    void slope(L a, L b, L& da, L& db) const { P::slope(a, b, da, db); }
};

// Rastrigin's formulas in lanes with the portable sine and cosine, each
// argument's both computed once in an iteration (the value takes cos 18a
// and cos 18b, the gradient sin 18a and sin 18b: the same arguments, bit
// for bit).
struct RastriginFormulas {
    struct Kept {
        L u;
        SineCosine of;
    };
    std::array<Kept, 2> kept{};
    std::size_t count = 0;

    const SineCosine& at(L u)
    {
        for (std::size_t e = 0; e < count; e++) {
            if (identical(kept[e].u, u)) {
                return kept[e].of;
            }
        }
        const std::size_t e = count < kept.size() ? count++ : 0;
        kept[e] = {u, portableSineCosine(u)};
        return kept[e].of;
    }
    L value(L a, L b)
    {
        return RastriginProblem::value(a, b, [this](L u) { return at(u).cosine; });
    }
    void slope(L a, L b, L& da, L& db)
    {
        RastriginProblem::slope(a, b, da, db, [this](L u) { return at(u).sine; });
    }
};

// Iteration of the method whose kernel is Kernel (with states state
// vectors) on Surface, in every lane: Method's step and move, the value at
// the moved point, its normalised loss and the RMS gradient there.
//
// Everything it calls is inlined into it (flatten): the landscape's, the
// sine's and the pair arithmetic's templates otherwise stay calls, whose
// wide vectors pass through memory. Inlining changes no operation and no
// rounding (-ffp-contract=off holds).
template <typename Entry, typename Surface>
__attribute__((flatten)) void iterate(const double* kernels, const Rows& rows)
{
    constexpr std::size_t states = Entry::states;
    constexpr bool scales = Entry::scales;
    const auto kernel = gathered<Entry::template Kernel>(kernels);
    std::array<L, 2> x{L::load(rows.x), L::load(rows.x + width)};
    std::array<L, 2> g{L::load(rows.g), L::load(rows.g + width)};
    std::array<L, states * 2> state;
    for (std::size_t r = 0; r < state.size(); r++) {
        state[r] = L::load(rows.state + (r * width));
    }
    const L sigma = L::load(rows.sigma);
    const L lambda = L::load(rows.l2);
    for (std::size_t c = 0; c < 2; c++) {
        // Method's loop: the noise where sigma is above 0, then the L2 decay
        // where lambda is not 0, on the point before the step.
        const L noisyG = select(sigma > L(0.0), noisy(g[c], sigma, L::load(rows.z + (c * width))), g[c]);
        const L decayed = select(lambda != L(0.0), l2Decayed(noisyG, lambda, x[c]), noisyG);
        const L step =
            stepOf<Entry::readsPoint>(kernel, decayed, state, c, x[c], std::make_index_sequence<states>());
        step.store(rows.step + (c * width));
        if constexpr (scales) {
            // Method's scalePoint, then the move.
            x[c] = x[c] * L::load(rows.scale);
        }
        if constexpr (Entry::moves) {
            x[c] = movedOf(kernel, x[c], state, c, std::make_index_sequence<states>());
        }
        x[c] = x[c] - step;
        x[c].store(rows.x + (c * width));
    }
    for (std::size_t r = 0; r < state.size(); r++) {
        state[r].store(rows.state + (r * width));
    }
    Surface surface;
    const L value = surface.value(x[0], x[1]);
    value.store(rows.value);
    // The trainability criterion's normalised loss there, and its inverse.
    const L loss = normalisedLoss(value, L::load(rows.floor), L::load(rows.above));
    loss.store(rows.loss);
    (L(1.0) / loss).store(rows.inverse);
    surface.slope(x[0], x[1], g[0], g[1]);
    g[0].store(rows.g);
    g[1].store(rows.g + width);
    rootMeanSquare<L>(g.data(), 2, root).store(rows.rms);
}

// The iteration of each served method on Surface, in ServedMethods' order.
template <typename Surface, std::size_t... I>
Iterate on(std::size_t method, std::index_sequence<I...> /*methods*/)
{
    const std::array<Iterate, sizeof...(I)> each{iterate<std::tuple_element_t<I, ServedMethods>, Surface>...};
    return method < each.size() ? each[method] : nullptr;
}

template <typename Surface>
Iterate on(std::size_t method)
{
    return on<Surface>(method, std::make_index_sequence<std::tuple_size_v<ServedMethods>>());
}

} // namespace

template <>
Iterate iterateFor<width>(std::size_t method, Surface surface)
{
    switch (surface) {
    case Surface::Elliptic:
        return on<Formulas<EllipticProblem>>(method);
    case Surface::Rosenbrock:
        return on<Formulas<RosenbrockProblem>>(method);
    case Surface::Himmelblau:
        return on<Formulas<HimmelblauProblem>>(method);
    case Surface::Beale:
        return on<Formulas<BealeProblem>>(method);
    case Surface::Rastrigin:
        return on<RastriginFormulas>(method);
    }
    return nullptr;
}

} // namespace adamopt::app::lanes
