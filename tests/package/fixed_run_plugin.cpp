// A shared library with the classes linked in: it runs adamopt's fixed
// experiment and says how many iterations it took. It includes the installed
// umbrella header, which brings every public header.
#include <adamopt/adamopt.h>

#include <cstdlib>

using adamopt::AdamMethod;
using adamopt::RastriginProblem;

extern "C" __attribute__((visibility("default"))) int runFixedExperiment()
{
    std::srand(100);
    RastriginProblem problem;
    AdamMethod method(&problem);
    method.Solve();
    return method.getIterations();
}
