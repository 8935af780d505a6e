/*
 * Computes a sum of three squared residuals in two variables, together with its hand-derived
 * gradient. Both functions build the same residuals u1, u2 and u3, so a change to one must be
 * mirrored in the other. All three vanish at (3, 0.5), where the value is 0.
 */
#include "bealeproblem.h"
#include "exactness.h"

namespace adamopt {

BealeProblem::BealeProblem() : Problem(2)
{
    std::vector<double> left{-4.5, -4.5};
    std::vector<double> right{4.5, 4.5};
    setLeftMargin(left);
    setRightMargin(right);
}

double BealeProblem::funmin(std::vector<double>& x)
{
    // Checked access throws std::out_of_range for a point with fewer than two coordinates.
    const double a = x.at(0);
    const double b = x.at(1);
    const double b2 = b * b;
    const double b3 = b2 * b;
    const double u1 = (1.5 - a) + (a * b);
    const double u2 = (2.25 - a) + (a * b2);
    const double u3 = (2.625 - a) + (a * b3);
    return ((u1 * u1) + (u2 * u2)) + (u3 * u3);
}

std::vector<double> BealeProblem::gradient(std::vector<double>& x)
{
    const double a = x.at(0);
    const double b = x.at(1);
    const double b2 = b * b;
    const double b3 = b2 * b;
    const double u1 = (1.5 - a) + (a * b);
    const double u2 = (2.25 - a) + (a * b2);
    const double u3 = (2.625 - a) + (a * b3);
    // Chain rule, 2u times each residual's partial derivative, by a and then by b. At (0, 0) the
    // residuals are 1.5, 2.25 and 2.625, giving -12.75 and 0.
    return {(((2.0 * u1) * (b - 1.0)) + ((2.0 * u2) * (b2 - 1.0))) + ((2.0 * u3) * (b3 - 1.0)),
            (((2.0 * u1) * a) + ((2.0 * u2) * ((2.0 * a) * b))) + ((2.0 * u3) * ((3.0 * a) * b2))};
}

} // namespace adamopt
