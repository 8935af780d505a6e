// How the landscapes' tests hold a value to an exact one (mpmath's, rounded
// to the nearest double): within 1e-14 of its size, or of 1 below 1; one
// rule for every test file that compares with such a table.
#ifndef ADAMOPT_TESTS_EXACT_VALUES_H
#define ADAMOPT_TESTS_EXACT_VALUES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

inline void expectClose(double got, double exact)
{
    EXPECT_NEAR(got, exact, 1e-14 * std::max(1.0, std::fabs(exact)));
}

#endif
