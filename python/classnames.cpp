#include "classnames.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace adamopt::python {

namespace {

// Each row's own method, made once on the catalogue's first landscape, to
// be compared with the other rows' classes.
const std::vector<std::unique_ptr<Method>>& ownMethods()
{
    static const std::shared_ptr<Problem> problem = app::landscapeRows().front().make(Maths::System);
    static const std::vector<std::unique_ptr<Method>> own = [] {
        std::vector<std::unique_ptr<Method>> made;
        for (const app::MethodRow& row : app::methodRows()) {
            made.push_back(row.make(problem.get(), Maths::System));
        }
        return made;
    }();
    return own;
}

} // namespace

std::string optionKeyword(const std::string& option)
{
    std::string name = option.substr(2);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

const std::vector<TorchName>& torchNames()
{
    static const std::vector<TorchName> names = [] {
        std::vector<std::string> own;
        for (const app::MethodRow& row : app::methodRows()) {
            for (const app::Parameter& p : row.parameters) {
                own.push_back(optionKeyword(p.option));
            }
        }
        std::vector<TorchName> found;
        std::vector<std::string> ambiguous;
        for (const app::MethodRow& row : app::methodRows()) {
            for (const app::TorchArgument& a : row.torch.arguments) {
                if (std::find(own.begin(), own.end(), a.keyword) != own.end()) {
                    continue;
                }
                const auto at = std::find_if(found.begin(), found.end(),
                                             [&a](const TorchName& t) { return t.name == a.keyword; });
                if (at == found.end()) {
                    found.push_back({a.keyword, a.options});
                } else if (!std::equal(at->options.begin(), at->options.end(), a.options.begin(),
                                       a.options.end(),
                                       [](const char* x, const char* y) { return std::string(x) == y; })) {
                    ambiguous.emplace_back(a.keyword);
                }
            }
        }
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&ambiguous](const TorchName& t) {
                                       return std::find(ambiguous.begin(), ambiguous.end(), t.name) !=
                                              ambiguous.end();
                                   }),
                    found.end());
        return found;
    }();
    return names;
}

const app::MethodRow* baseRow(const app::MethodRow& row)
{
    const std::vector<app::MethodRow>& rows = app::methodRows();
    const std::vector<std::unique_ptr<Method>>& own = ownMethods();
    const auto k = static_cast<std::size_t>(&row - rows.data());
    const app::MethodRow* base = nullptr;
    for (std::size_t j = 0; j < rows.size(); j++) {
        // A nearer base than the one found is of that one's class too.
        if (j != k && rows[j].make.isOf(*own[k]) && (base == nullptr || base->make.isOf(*own[j]))) {
            base = &rows[j];
        }
    }
    return base;
}

std::string classDoc(const app::MethodRow& row)
{
    std::string doc = std::string(row.label) + ", as explore --method " + row.name + " runs it";
    if (row.torch.optimiser[0] != '\0') {
        // A step of its own that derives its class from one of torch.optim's
        // optimisers (L-BFGS's) still has that one for its counterpart.
        const std::string step = row.torch.step;
        const std::string derived = "(torch.optim.";
        const std::size_t at = step.find(derived);
        const std::string base =
            at == std::string::npos ? "" : step.substr(at + 1, step.find(')', at) - (at + 1));
        if (step.empty()) {
            doc += std::string("; PyTorch's counterpart: ") + row.torch.optimiser;
        } else if (!base.empty() && base != "torch.optim.Optimizer") {
            doc += "; PyTorch's counterpart: " + base;
        } else {
            doc += "; PyTorch has no class for it";
        }
    }
    return doc + ".";
}

std::string setterDoc(const app::Parameter& parameter)
{
    std::string doc = parameter.symbol[0] != '\0' ? std::string(parameter.symbol) + ", " : std::string();
    doc += parameter.meaning;
    if (parameter.flag) {
        return doc + ": True or False.";
    }
    if (parameter.accepted != nullptr) {
        doc += std::string(": ") + parameter.accepted + " (ValueError otherwise)";
    } else {
        doc += ": a value that is not positive raises ValueError, the method keeping its own";
    }
    if (parameter.torchAccepted != nullptr) {
        doc += std::string("; it takes ") + parameter.torchAccepted;
    }
    return doc + ".";
}

} // namespace adamopt::python
