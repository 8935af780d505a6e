// What the classes' bindings share (classes.cpp, latermethods.cpp): the
// handle Python holds of a problem (problemhandle.h), a method made from Python, and the
// conversions of their arguments and results.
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

// A method of class M as Python makes it: printing to sys.stdout (longrun.h).
template <class M, class... Args>
std::unique_ptr<M> made(Args&&... args)
{
    return std::make_unique<Made<M>>(std::forward<Args>(args)...);
}

// Adds the classes that latermethods.cpp binds to module.
void bindLaterMethods(pybind11::module_& module);

} // namespace adamopt::python

#endif
