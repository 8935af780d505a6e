// Portable maths: sin, cos, tan, exp, log, pow, tanh and atan that give the
// same bits on every IEEE 754 machine, whatever its maths library.
//
// Each is computed from + - * / and exact operations only (scaling by powers
// of two, frexp, floor, integer arithmetic), each operation rounded on its
// own and grouped as written, with constants printed by
// scripts/portable-maths-constants.py. No maths-library call, no fused
// multiply-add: a machine that rounds + - * / as IEEE 754 says (x86-64,
// AArch64, WebAssembly, Python's floats) returns the same double. The
// Python twin python/portable_maths.py holds the same algorithms.
//
// Every finite result is faithful: one of the two doubles around the exact
// value, and the exact value itself where it is a double (pow(9, 0.5) = 3,
// exp(0) = 1), for every argument, subnormals and huge sin arguments
// included. docs/reproducibility.md gives each function's error bound.
// Special values are C's (Annex F): sin(inf) is NaN, exp(-inf) is 0,
// log(0) is -inf, log(-1) is NaN, pow(x, 0) is 1, pow(-8, 1/3.) is NaN,
// pow(-2, 3) is -8, and so on. A NaN argument is returned as it came (pow
// returns x's when both are NaN); an invalid result (sin(inf), log(-1),
// pow(-8, 1/3.)) is the quiet NaN of numeric_limits, the same bits on every
// machine. Floating-point exception flags are not part of the contract.
// Results are not always the correctly rounded ones, so they can differ from
// glibc's in the last place.
//
// The functions read and write no state: any thread may call them.
#ifndef ADAMOPT_PORTABLEMATHS_H
#define ADAMOPT_PORTABLEMATHS_H

namespace adamopt {

// The maths library a class computes its sin, cos and pow with: the
// system's (<cmath>, the default, as the program uses it) or this portable
// one.
enum class Maths { System, Portable };

namespace portable {

double sin(double x);
double cos(double x);
double tan(double x);
double exp(double x);
double log(double x);           // natural logarithm
double pow(double x, double y); // x to the power y
double tanh(double x);
double atan(double x);

} // namespace portable

} // namespace adamopt

#endif
