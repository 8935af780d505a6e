#include "bealeproblem.h"
#include "detail/exactness.h"

namespace adamopt {

namespace {

// The three bracketed terms and the powers of b that f and its gradient share.
struct BealeTerms {
    double b2, b3, u1, u2, u3;
};

BealeTerms terms(double a, double b)
{
    const double b2 = b * b;
    const double b3 = b2 * b;
    return {b2, b3, (1.5 - a) + (a * b), (2.25 - a) + (a * b2), (2.625 - a) + (a * b3)};
}

} // namespace

BealeProblem::BealeProblem() : Problem(2)
{
    std::vector<double> left{-4.5, -4.5};
    std::vector<double> right{4.5, 4.5};
    setLeftMargin(left);
    setRightMargin(right);
}

double BealeProblem::funmin(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    const BealeTerms t = terms(a, b);
    return ((t.u1 * t.u1) + (t.u2 * t.u2)) + (t.u3 * t.u3);
}

std::vector<double> BealeProblem::gradient(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    const BealeTerms t = terms(a, b);
    return {(((2.0 * t.u1) * (b - 1.0)) + ((2.0 * t.u2) * (t.b2 - 1.0))) + ((2.0 * t.u3) * (t.b3 - 1.0)),
            (((2.0 * t.u1) * a) + ((2.0 * t.u2) * ((2.0 * a) * b))) + ((2.0 * t.u3) * ((3.0 * a) * t.b2))};
}

} // namespace adamopt
