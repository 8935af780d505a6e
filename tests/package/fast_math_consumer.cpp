// A consumer built and linked with -ffast-math: its own code may use any
// flags, and -ffast-math's start-up code turns on flush-to-zero for the whole
// process. Through the library it still prints the fixed run's exact lines,
// and its own floating-point environment is the same after Solve as before.
#include "../flush_to_zero.h"
#include <adamopt/adammethod.h>
#include <adamopt/rastriginproblem.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>

int main()
{
    const int rounding = std::fegetround();
    const unsigned long flush = flushToZero();
    std::srand(100);
    adamopt::RastriginProblem problem;
    adamopt::AdamMethod method(&problem);
    method.Solve();
    if (std::fegetround() != rounding || flushToZero() != flush) {
        std::fprintf(stderr, "Solve changed the consumer's floating-point environment\n");
        return EXIT_FAILURE;
    }
    // Where the processor's flush-to-zero control is known, -ffast-math's
    // start-up code must have turned it on: otherwise this consumer would
    // not test what it claims to.
    if (flushToZeroSupported && flush == 0) {
        std::fprintf(stderr, "flush-to-zero is off: the consumer was not linked with -ffast-math\n");
        return EXIT_FAILURE;
    }
    return 0;
}
