// The parent's program: adamopt's fixed experiment, seeded through the
// parent's own problem library, whose global Problem stands beside
// adamopt::Problem. The build tree's umbrella header includes adamopt's own
// problem.h, not the parent's.
#include "problem.h"

#include <adamopt/adamopt.h>

#include <cstdlib>

int main()
{
    const Problem own = parentProblem();
    std::srand(static_cast<unsigned>(own.seed));
    adamopt::RastriginProblem problem;
    adamopt::AdamMethod method(&problem);
    method.Solve();
    return 0;
}
