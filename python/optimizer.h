// The stepping object's compiled part in the Python module (optimizer.cpp).
#ifndef ADAMOPT_PYTHON_OPTIMIZER_H
#define ADAMOPT_PYTHON_OPTIMIZER_H

#include <pybind11/pybind11.h>

// Adds _Stepper, one parameter group of adamopt.optimizer, to module.
void bindOptimizer(pybind11::module_& module);

#endif
