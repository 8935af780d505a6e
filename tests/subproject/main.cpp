// The parent's program: adamopt's fixed experiment, seeded through the
// parent's own problem library.
#include "problem.h"

#include <adamopt/adammethod.h>
#include <adamopt/rastriginproblem.h>

#include <cstdlib>

int main()
{
    std::srand(static_cast<unsigned>(parentSeed()));
    RastriginProblem problem;
    AdamMethod method(&problem);
    method.Solve();
    return 0;
}
