// Minimising your own function with the adamopt classes.
//
// Bowl is the elongated quadratic f(x, y) = (x - 1)^2 + 10 (y + 0.5)^2 on the
// box [-2, 2]^2. Its minimum is 0 at (1, -0.5), so the program can check the
// answer: it prints Adam's progress lines, then the point it found, and exits
// with status 1 if that point is not within 1e-3 of the minimum.
#include <adamopt/adammethod.h>
#include <adamopt/problem.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using adamopt::AdamMethod;
using adamopt::Problem;

class Bowl : public Problem {
public:
    Bowl() : Problem(2)
    {
        std::vector<double> left{-2.0, -2.0};
        std::vector<double> right{2.0, 2.0};
        setLeftMargin(left);
        setRightMargin(right);
    }

    // f = (x - 1)^2 + 10 (y + 0.5)^2
    double funmin(std::vector<double>& x) override
    {
        const double a = x.at(0) - 1.0;
        const double b = x.at(1) + 0.5;
        return a * a + 10.0 * (b * b);
    }

    // {2 (x - 1), 20 (y + 0.5)}
    std::vector<double> gradient(std::vector<double>& x) override
    {
        return {2.0 * (x.at(0) - 1.0), 20.0 * (x.at(1) + 0.5)};
    }
};

int main()
{
    std::srand(1);
    Bowl bowl;
    AdamMethod adam(&bowl);
    adam.setAlpha(0.01); // larger steps than the default 0.0001
    adam.Solve();

    const std::vector<double> best = adam.getBest();
    const double distance = std::hypot(best[0] - 1.0, best[1] + 0.5);
    const double tolerance = 1e-3;
    std::printf("best point (%.6f, %.6f), %.2e from the minimum (1, -0.5)\n", best[0], best[1], distance);
    if (!(distance <= tolerance)) {
        std::printf("not within %g of the minimum\n", tolerance);
        return 1;
    }
    std::printf("within %g of the minimum\n", tolerance);
    return 0;
}
