// A parameter's value on a method, read through its catalogue row.
#ifndef ADAMOPT_TESTS_ROW_VALUES_H
#define ADAMOPT_TESTS_ROW_VALUES_H

#include <app/catalogue.h>

namespace row_values {

// The method's alpha, through its row (for a row that has one).
inline double alphaOf(const adamopt::app::MethodRow& row, const adamopt::Method& method)
{
    return adamopt::app::findParameter(row, "--alpha")->get(method);
}

} // namespace row_values

#endif
