// The special doubles that the tests' tables hold, named once for every test
// file (the tests also compile as one translation unit).
#ifndef ADAMOPT_TESTS_SPECIAL_DOUBLES_H
#define ADAMOPT_TESTS_SPECIAL_DOUBLES_H

#include <limits>

namespace special_doubles {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace special_doubles

#endif
