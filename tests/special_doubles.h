// The special doubles that the tests' tables hold, named once for every test
// file: a unity build puts several test files in one translation unit, where
// a name defined in two of them would clash.
#ifndef ADAMOPT_TESTS_SPECIAL_DOUBLES_H
#define ADAMOPT_TESTS_SPECIAL_DOUBLES_H

#include <limits>

namespace special_doubles {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace special_doubles

#endif
