// The library's classes in the Python module (classes.cpp).
#ifndef ADAMOPT_PYTHON_CLASSES_H
#define ADAMOPT_PYTHON_CLASSES_H

#include <pybind11/pybind11.h>

// Adds Problem, the landscapes, ExpressionProblem, FormulaError, Method and
// every method of the library to module.
void bindClasses(pybind11::module_& module);

#endif
