// What the Python module's method classes are, read from the catalogue's
// rows, for the binding (methodclasses.cpp) and the stub the build writes
// (stub.cpp) alike: each row's class, the row whose class its own derives
// from, and the words of its docstrings.
#ifndef ADAMOPT_PYTHON_CLASSNAMES_H
#define ADAMOPT_PYTHON_CLASSNAMES_H

#include <app/catalogue.h>

#include <string>
#include <vector>

namespace adamopt::python {

// The row whose class the row's class derives from (the nearest, where
// several do), or nullptr: its Python class derives from that row's, else
// from Method.
const app::MethodRow* baseRow(const app::MethodRow& row);

// A parameter's Python keyword: its option without "--", "_" for "-".
std::string optionKeyword(const std::string& option);

// torch.optim's names for adamopt's options, where each means one thing:
// the keywords of the rows' PyTorch counterparts that are not the keyword
// of a parameter of adamopt's, and that give the same options in every row
// that has them (lr=, betas=, eps=, rho=, ...), in the rows' order.
struct TorchName {
    std::string name;
    std::vector<const char*> options; // one, or a pair that a tuple gives
};
const std::vector<TorchName>& torchNames();

// The class's docstring: the method, explore's name for it and its
// counterpart in PyTorch.
std::string classDoc(const app::MethodRow& row);

// A setter's docstring: what the parameter is and which values it takes.
std::string setterDoc(const app::Parameter& parameter);

} // namespace adamopt::python

#endif
