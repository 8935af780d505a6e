// adamopt: minimises f(x, y) = x^2 + y^2 - cos(18x) - cos(18y) on [-1, 1]^2
// with the Adam method from a random point fixed by the seed 100, printing
// one progress line per iteration.
#include "adammethod.h"
#include "detail/exactness.h"
#include "rastriginproblem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main()
{
    std::srand(100);
    {
        adamopt::RastriginProblem problem;
        adamopt::AdamMethod method(&problem);
        method.Solve();
    }
    // Output is buffered: a write that fails (a full disk, a closed stream)
    // shows only here, and must not end in a success status.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (!flushed || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "adamopt: could not write the progress lines to standard output: %s\n",
                     error != 0 ? std::strerror(error) : "write error");
        return EXIT_FAILURE;
    }
    return 0;
}
