// The path of adamopt's fixed run: every point at which Adam evaluates the
// Rastrigin function, recorded through the classes themselves.
//
//   path PATH.txt
//
// Runs exactly the fixed experiment (seed 100, RastriginProblem, AdamMethod at
// its defaults), so its standard output is adamopt's progress lines, byte for
// byte. The path goes to the file named on the command line, one line per
// point: the iteration (0 for the start, then 1, 2, ...), x, y and f(x, y),
// each number with 17 significant digits, enough to give back the double
// exactly. scripts/plot-path.sh draws it over the function's landscape.
#include <adamopt/adammethod.h>
#include <adamopt/rastriginproblem.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using adamopt::AdamMethod;
using adamopt::RastriginProblem;

namespace {

struct Point {
    double x, y, f;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: path PATH.txt\n");
        return 2;
    }
    // The start is drawn as Solve() would draw it, so the run is the fixed
    // one; the observer prints each progress line and records each point.
    std::srand(100);
    RastriginProblem problem;
    std::vector<double> start = problem.getSample();
    std::vector<Point> path{{start[0], start[1], problem.funmin(start)}};
    AdamMethod method(&problem);
    const AdamMethod::Observer print = AdamMethod::printingTo(stdout);
    method.setObserver([&](int iteration, double value, const std::vector<double>& point) {
        path.push_back({point[0], point[1], value});
        return print(iteration, value, point);
    });
    method.Solve(start);
    if (std::fflush(stdout) != 0) {
        std::perror("path: standard output");
        return 1;
    }

    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    for (std::size_t i = 0; i < path.size(); i++) {
        const Point& p = path[i];
        std::fprintf(out, "%zu %.17g %.17g %.17g\n", i, p.x, p.y, p.f);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
