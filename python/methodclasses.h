// The method classes of the Python module, one per row of the catalogue
// (methodclasses.cpp).
#ifndef ADAMOPT_PYTHON_METHODCLASSES_H
#define ADAMOPT_PYTHON_METHODCLASSES_H

#include <adamopt/method.h>

#include <pybind11/pybind11.h>

namespace adamopt::python {

// Gives Method the constructor the row classes call, and adds each row's
// class to module.
void bindMethodClasses(pybind11::module_& module, pybind11::class_<Method>& method);

} // namespace adamopt::python

#endif
