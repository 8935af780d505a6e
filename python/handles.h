// What the classes' bindings share (classes.cpp, methodclasses.cpp): the
// handle Python holds of a problem (problemhandle.h) and the conversions of
// their arguments and results.
#ifndef ADAMOPT_PYTHON_HANDLES_H
#define ADAMOPT_PYTHON_HANDLES_H

#include "longrun.h"
#include "problemhandle.h"

#include <adamopt/portablemaths.h>
#include <adamopt/problem.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace adamopt::python {

inline pybind11::array_t<double> array(const std::vector<double>& values)
{
    return pybind11::array_t<double>(static_cast<pybind11::ssize_t>(values.size()), values.data());
}

inline Maths mathsNamed(const std::string& name)
{
    if (name != "system" && name != "portable") {
        throw pybind11::value_error("maths takes 'system' or 'portable', not '" + name + "'");
    }
    return name == "portable" ? Maths::Portable : Maths::System;
}

} // namespace adamopt::python

#endif
