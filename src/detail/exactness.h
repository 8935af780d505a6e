// The library's own sources include this header first: every printed digit
// depends on IEEE double arithmetic with each operation rounded on its own,
// so a build of the library with the flags that give that up stops here.
// It is not installed: a consumer's own code may use any flags it likes (the
// classes' results do not depend on them), and opts in to the same rules for
// its own problem code through adamopt::exact or adamopt-exact.pc.
#ifndef ADAMOPT_EXACTNESS_H
#define ADAMOPT_EXACTNESS_H

#include <cfloat>

#if defined(__FAST_MATH__)
#error "adamopt needs exact IEEE arithmetic: build it without -ffast-math"
#endif
// The build overrules -ffast-math's other parts (-funsafe-math-optimizations,
// -fassociative-math, -freciprocal-math) with their -fno- forms, which leaves
// its finite-math part to be caught here (clang's -fno-honor-nans with
// -fno-honor-infinities is the same thing).
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "adamopt needs NaN and infinity semantics: build it without -ffast-math, -Ofast or -ffinite-math-only"
#endif
#if FLT_EVAL_METHOD != 0
#error "adamopt needs double arithmetic without excess precision (FLT_EVAL_METHOD 0)"
#endif

#endif
