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

// Solve computes the gradient first at the starting point, then calls funmin
// once per iteration at the new point: those are the points of the path.
class RecordingRastrigin : public RastriginProblem {
public:
    struct Point {
        double x, y, f;
    };

    std::vector<Point> path;

    double funmin(std::vector<double>& x) override
    {
        const double f = RastriginProblem::funmin(x);
        path.push_back({x[0], x[1], f});
        return f;
    }

    std::vector<double> gradient(std::vector<double>& x) override
    {
        if (path.empty()) {
            path.push_back({x.at(0), x.at(1), RastriginProblem::funmin(x)});
        }
        return RastriginProblem::gradient(x);
    }
};

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: path PATH.txt\n");
        return 2;
    }
    std::srand(100);
    RecordingRastrigin problem;
    AdamMethod method(&problem);
    method.Solve();
    if (std::fflush(stdout) != 0) {
        std::perror("path: standard output");
        return 1;
    }

    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    for (std::size_t i = 0; i < problem.path.size(); i++) {
        const RecordingRastrigin::Point& p = problem.path[i];
        std::fprintf(out, "%zu %.17g %.17g %.17g\n", i, p.x, p.y, p.f);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
