// Writes the package's stub, adamopt/__init__.pyi: the text of stub.pyi,
// its @TORCH_NAMES@ the torch.optim keywords run() takes, then a class per
// row of the catalogue, with the names and words the module binds them with
// (classnames.h, methodclasses.cpp).
//   adamopt_stub stub.pyi OUTPUT
#include "classnames.h"

#include <app/catalogue.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using adamopt::app::MethodRow;
using adamopt::app::Parameter;
using adamopt::app::StateColumn;
namespace python = adamopt::python;

// "lr= (alpha), eps= (epsilon), betas=(beta1, beta2), ...".
std::string torchNames()
{
    std::string text;
    for (const python::TorchName& t : python::torchNames()) {
        text += text.empty() ? "" : ", ";
        if (t.options.size() == 1) {
            text += t.name + "= (" + python::optionKeyword(t.options[0]) + ")";
        } else {
            text += t.name + "=(";
            for (const char* option : t.options) {
                text += (option == t.options[0] ? "" : ", ") + python::optionKeyword(option);
            }
            text += ")";
        }
    }
    return text;
}

std::string classStub(const MethodRow& row)
{
    const MethodRow* base = python::baseRow(row);
    std::string text = "\nclass " + adamopt::app::pythonClass(row) + "(" +
                       (base != nullptr ? adamopt::app::pythonClass(*base) : std::string("Method")) + "):\n";
    text += "    \"\"\"" + python::classDoc(row) + "\"\"\"\n\n";
    text +=
        std::string("    def __init__(self, problem: Problem") +
        (row.make.takesMaths ? ", maths: str = \"system\"" : "") +
        ", **parameters: Any) -> None:\n        \"\"\"The method on problem; parameters as run() takes them "
        "(alpha=, lr=, ...), checked together as run() checks them.\"\"\"\n";
    for (const Parameter& p : row.parameters) {
        const std::string accessor = adamopt::app::pythonAccessor(p);
        const char* type = p.flag ? "bool" : "float";
        text += "    def set" + accessor + "(self, " + adamopt::app::pythonArgument(p) + ": " + type +
                ") -> None:\n        \"\"\"" + python::setterDoc(p) + "\"\"\"\n";
        text += "    def get" + accessor + "(self) -> " + type + ": ...\n";
    }
    for (const StateColumn& c : row.state) {
        const std::string accessor = adamopt::app::pythonAccessor(c);
        if (!accessor.empty()) {
            text += "    def get" + accessor + "(self) -> npt.NDArray[np.float64]: ...\n";
        }
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: adamopt_stub stub.pyi OUTPUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    const std::string mark = "@TORCH_NAMES@";
    const auto at = text.find(mark);
    if (!in || at == std::string::npos) {
        std::fprintf(stderr, "adamopt_stub: %s cannot be read or has no %s\n", argv[1], mark.c_str());
        return 1;
    }
    text.replace(at, mark.size(), torchNames());
    for (const MethodRow& row : adamopt::app::methodRows()) {
        text += classStub(row);
    }
    std::ofstream out(argv[2]);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "adamopt_stub: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
