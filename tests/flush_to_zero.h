// The processor's flush-to-zero controls, for the tests that set them the way
// a caller (or -ffast-math's start-up code) would: on x86-64 the MXCSR bits
// FTZ (15) and DAZ (6), on aarch64 the FPCR bit FZ (24). Elsewhere
// flushToZeroSupported is false and nothing is read or written.
#ifndef ADAMOPT_TESTS_FLUSH_TO_ZERO_H
#define ADAMOPT_TESTS_FLUSH_TO_ZERO_H

#if defined(__x86_64__) || defined(__SSE2_MATH__)
#include <xmmintrin.h>

constexpr bool flushToZeroSupported = true;
constexpr unsigned long flushToZeroBits = 0x8040UL;
inline unsigned long flushToZero()
{
    return _mm_getcsr() & flushToZeroBits;
}
inline void setFlushToZero(unsigned long bits)
{
    _mm_setcsr(static_cast<unsigned>((_mm_getcsr() & ~flushToZeroBits) | bits));
}
#elif defined(__aarch64__)
constexpr bool flushToZeroSupported = true;
constexpr unsigned long flushToZeroBits = 1UL << 24;
inline unsigned long flushToZero()
{
    unsigned long fpcr = 0;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr & flushToZeroBits;
}
inline void setFlushToZero(unsigned long bits)
{
    unsigned long fpcr = 0;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    fpcr = (fpcr & ~flushToZeroBits) | bits;
    __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
}
#else
constexpr bool flushToZeroSupported = false;
constexpr unsigned long flushToZeroBits = 0;
inline unsigned long flushToZero()
{
    return 0;
}
inline void setFlushToZero(unsigned long /*bits*/) {}
#endif

#endif
