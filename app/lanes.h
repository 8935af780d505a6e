// Lanes<W>: W doubles side by side in a vector register, the number type
// that the methods' kernels, the landscapes' formulas and the RMS gradient
// take in the atlas's lanes. Each operation is the scalar one in every
// lane: + − × ÷ and the square root are IEEE operations, correctly rounded
// lane by lane as they are alone; negation and |x| change the sign bit
// only, as they do alone; a comparison gives a mask, and select keeps one
// side's bits lane by lane. Nothing here fuses a multiply with an add (the
// build's -ffp-contract=off holds for vector code too, and no fused
// instruction is named).
//
// Only the units of the atlas's lanes include this header, each built for
// one width (and, on x86-64, for that width's instruction set): everything
// here is internal to the unit that includes it, so that no code built for
// a wider unit is shared with another.
#ifndef ADAMOPT_APP_LANES_H
#define ADAMOPT_APP_LANES_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace adamopt::app {
namespace { // one unit a width

// The same bits as another type of the same size.
template <typename To, typename From>
To sameBits(From from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The compiler's vector types of W doubles and of W 64-bit masks.
template <int W>
struct Vectors;
template <>
struct Vectors<2> {
    typedef double Numbers __attribute__((vector_size(16)));    // NOLINT(modernize-use-using)
    typedef std::int64_t Bits __attribute__((vector_size(16))); // NOLINT(modernize-use-using)
};
template <>
struct Vectors<4> {
    typedef double Numbers __attribute__((vector_size(32)));    // NOLINT(modernize-use-using)
    typedef std::int64_t Bits __attribute__((vector_size(32))); // NOLINT(modernize-use-using)
};
template <>
struct Vectors<8> {
    typedef double Numbers __attribute__((vector_size(64)));    // NOLINT(modernize-use-using)
    typedef std::int64_t Bits __attribute__((vector_size(64))); // NOLINT(modernize-use-using)
};

template <int W>
struct Mask {
    using Vector = typename Vectors<W>::Bits;
    Vector m; // all ones where true, zeros where false

    friend Mask operator||(Mask a, Mask b) { return {a.m | b.m}; }
    friend Mask operator&&(Mask a, Mask b) { return {a.m & b.m}; }
    friend Mask operator!(Mask a) { return {~a.m}; }
};

template <int W>
struct Lanes {
    using Vector = typename Vectors<W>::Numbers;
    using Bits = typename Mask<W>::Vector;
    Vector v;

    Lanes() : v{} {}
    explicit Lanes(double x) : v{}
    {
        for (int k = 0; k < W; k++) {
            v[k] = x;
        }
    }
    explicit Lanes(Vector x) : v(x) {}

    static Lanes load(const double* p)
    {
        Lanes r;
        std::memcpy(&r.v, p, sizeof r.v);
        return r;
    }
    void store(double* p) const { std::memcpy(p, &v, sizeof v); }

    friend Lanes operator+(Lanes a, Lanes b) { return Lanes(a.v + b.v); }
    friend Lanes operator-(Lanes a, Lanes b) { return Lanes(a.v - b.v); }
    friend Lanes operator*(Lanes a, Lanes b) { return Lanes(a.v * b.v); }
    friend Lanes operator/(Lanes a, Lanes b) { return Lanes(a.v / b.v); }
    friend Lanes operator-(Lanes a) { return Lanes(-a.v); }

    friend Mask<W> operator<(Lanes a, Lanes b) { return {a.v < b.v}; }
    friend Mask<W> operator>(Lanes a, Lanes b) { return {a.v > b.v}; }
    friend Mask<W> operator<=(Lanes a, Lanes b) { return {a.v <= b.v}; }
    friend Mask<W> operator!=(Lanes a, Lanes b) { return {a.v != b.v}; }

    // The kernels' operations (kernelstages.h), lane by lane.
    friend Lanes select(Mask<W> c, Lanes yes, Lanes no)
    {
        const Bits kept = (c.m & sameBits<Bits>(yes.v)) | (~c.m & sameBits<Bits>(no.v));
        return Lanes(sameBits<Vector>(kept));
    }
    friend Mask<W> isNaN(Lanes a) { return {a.v != a.v}; }
    // Whether a and b hold the same bits in every lane.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    friend bool identical(Lanes a, Lanes b)
    {
        const Bits x = sameBits<Bits>(a.v);
        const Bits y = sameBits<Bits>(b.v);
        for (int k = 0; k < W; k++) {
            if (x[k] != y[k]) {
                return false;
            }
        }
        return true;
    }
    // The sign bit cleared, as std::fabs does.
    friend Lanes magnitude(Lanes a)
    {
        Bits sign{};
        for (int k = 0; k < W; k++) {
            sign[k] = std::numeric_limits<std::int64_t>::min();
        }
        return Lanes(sameBits<Vector>(sameBits<Bits>(a.v) & ~sign));
    }
    friend Lanes squareRoot(Lanes a) { return root(a); }
    // The largest whole number not above each lane, exactly (std::floor's).
    friend Lanes floorOf(Lanes a)
    {
#if defined(__AVX512F__)
        if constexpr (W == 8) {
            return Lanes(sameBits<Vector>(_mm512_maskz_roundscale_pd(
                0xFF, sameBits<__m512d>(a.v), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)));
        }
#endif
#if defined(__AVX__)
        if constexpr (W == 4) {
            return Lanes(sameBits<Vector>(_mm256_floor_pd(sameBits<__m256d>(a.v))));
        }
#endif
        Lanes r;
        for (int k = 0; k < W; k++) {
            r.v[k] = std::floor(a.v[k]);
        }
        return r;
    }

private:
    static Lanes root(Lanes a)
    {
#if defined(__AVX512F__)
        if constexpr (W == 8) {
            // Every lane kept (the unmasked form trips a false warning of g++'s).
            return Lanes(sameBits<Vector>(_mm512_maskz_sqrt_pd(0xFF, sameBits<__m512d>(a.v))));
        }
#endif
#if defined(__AVX__)
        if constexpr (W == 4) {
            return Lanes(sameBits<Vector>(_mm256_sqrt_pd(sameBits<__m256d>(a.v))));
        }
#endif
#if defined(__SSE2__)
        if constexpr (W == 2) {
            return Lanes(sameBits<Vector>(_mm_sqrt_pd(sameBits<__m128d>(a.v))));
        }
#endif
        Lanes r;
        for (int k = 0; k < W; k++) {
            r.v[k] = std::sqrt(a.v[k]);
        }
        return r;
    }
};

// W 64-bit whole numbers side by side, for the indices and the quadrants of
// the portable sine's table: & + * >> and negation lane by lane.
template <int W>
struct Whole {
    using Vector = typename Vectors<W>::Bits;
    Vector v;

    Whole() : v{} {}
    explicit Whole(long long x) : v{}
    {
        for (int k = 0; k < W; k++) {
            v[k] = x;
        }
    }
    explicit Whole(Vector x) : v(x) {}
    // Each lane's whole number x holds (|x| below 2^51), as a cast gives it:
    // x + 1.5 * 2^52 is exact there (its unit in the last place is 1), and
    // its bits less those of 1.5 * 2^52 are x, in every lane at once (a
    // cast lane by lane would leave the vector unit).
    static Whole of(Lanes<W> x)
    {
        const Lanes<W> offset(0x1.8p52);
        return Whole(sameBits<Vector>((x + offset).v)) - Whole(sameBits<Vector>(offset.v));
    }

    friend Whole operator&(Whole a, Whole b) { return Whole(a.v & b.v); }
    friend Whole operator+(Whole a, Whole b) { return Whole(a.v + b.v); }
    friend Whole operator-(Whole a, Whole b) { return Whole(a.v - b.v); }
    friend Whole operator*(Whole a, Whole b) { return Whole(a.v * b.v); }
    friend Whole operator>>(Whole a, Whole b) { return Whole(a.v >> b.v); }
    friend Whole operator-(Whole a) { return Whole(-a.v); }
    friend Mask<W> operator!=(Whole a, Whole b) { return {a.v != b.v}; }
    friend Whole select(Mask<W> c, Whole yes, Whole no) { return Whole((c.m & yes.v) | (~c.m & no.v)); }

    // Entry v[k] of table in lane k.
    Lanes<W> gather(const double* table) const
    {
#if defined(__AVX512F__)
        if constexpr (W == 8) {
            // Every lane loaded (the unmasked form trips a false warning of g++'s).
            return Lanes<W>(sameBits<typename Lanes<W>::Vector>(
                _mm512_mask_i64gather_pd(_mm512_setzero_pd(), 0xFF, sameBits<__m512i>(v), table, 8)));
        }
#endif
#if defined(__AVX2__)
        if constexpr (W == 4) {
            return Lanes<W>(
                sameBits<typename Lanes<W>::Vector>(_mm256_i64gather_pd(table, sameBits<__m256i>(v), 8)));
        }
#endif
        Lanes<W> r;
        for (int k = 0; k < W; k++) {
            r.v[k] = table[v[k]];
        }
        return r;
    }
};

} // namespace
} // namespace adamopt::app

#endif
