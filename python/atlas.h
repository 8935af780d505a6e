// The atlas in the Python module (atlas.cpp).
#ifndef ADAMOPT_PYTHON_ATLAS_H
#define ADAMOPT_PYTHON_ATLAS_H

#include <pybind11/pybind11.h>

// Adds atlas() and the tile function it hands a Dask client to module.
void bindAtlas(pybind11::module_& module);

#endif
