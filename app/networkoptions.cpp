#include "networkoptions.h"

#include "catalogue.h"
#include "options.h"
#include "rundescription.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace adamopt::app {

namespace {

std::vector<std::string> splitAt(const std::string& text, char at)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (std::size_t next = text.find(at); next != std::string::npos; next = text.find(at, begin)) {
        parts.push_back(text.substr(begin, next - begin));
        begin = next + 1;
    }
    parts.push_back(text.substr(begin));
    return parts;
}

// A whole number in [low, high], digits only, the whole of text.
bool wholeNumberIn(const std::string& text, unsigned long long low, unsigned long long high,
                   unsigned long long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 10);
    return *end == '\0' && errno != ERANGE && value >= low && value <= high;
}

// A JSON number, null where it is not finite.
std::string jsonNumber(double value)
{
    if (!std::isfinite(value)) {
        return "null";
    }
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.17g", value);
    return buffer.data();
}

// values[first ...], count of them, as a JSON list.
std::string jsonList(const std::vector<double>& values, std::size_t first, std::size_t count)
{
    std::string out = "[";
    for (std::size_t k = 0; k < count; k++) {
        out += k == 0 ? "" : ", ";
        out += jsonNumber(values[first + k]);
    }
    return out + "]";
}

// A block of a matrix stored row after row from values[first].
struct MatrixAt {
    std::size_t first;
    std::size_t rows;
    std::size_t columns;
};

// rows lists of columns numbers each.
std::string jsonMatrix(const std::vector<double>& values, MatrixAt m)
{
    std::string out = "[";
    for (std::size_t r = 0; r < m.rows; r++) {
        out += r == 0 ? "" : ",\n  ";
        out += jsonList(values, m.first + (r * m.columns), m.columns);
    }
    return out + "]";
}

// Why the method refuses a group's step size (a group the problem lacks, a
// step size not above 0, a method without group step sizes), or empty:
// each tried on a method of that row.
std::string refusedSteps(const MethodRow& row, const std::shared_ptr<Problem>& problem,
                         const GroupValues& steps, Maths maths)
{
    std::string why = unknownGroup("--alpha", steps, problem->getGroups());
    const std::unique_ptr<Method> method = row.make(problem.get(), maths);
    for (const auto& [group, step] : steps) {
        const std::string given = "--alpha " + group + "=" + jsonNumber(step) + " is refused: ";
        if (why.empty() && !(step > 0.0)) {
            why = given + "a group's step size is above 0";
        }
        try {
            method->setGroupStepSize(group, step);
        } catch (const std::exception& e) {
            if (why.empty()) {
                why = given;
                why += e.what();
            }
        }
    }
    return why;
}

// A network as the final type that shared_ptr destroys.
struct OwnedNetwork final : NetworkProblem {
    using NetworkProblem::NetworkProblem;
};

} // namespace

std::string networkUsage()
{
    return "  --network paper|tanh|relu|identity|KEY=VALUE,...: the mean squared error of a small network\n"
           "    on a data set of its own, in place of --problem (keys inputs, width, depth, points,\n"
           "    activation, seed); see adamopt/networkproblem.h\n"
           "  --alpha GROUP=A,...: the step size of those groups of coordinates (a network's layers,\n"
           "    layer0, layer1, ...), as torch.optim's parameter groups  --offset GROUP=V,...: V added\n"
           "    to each of that group's coordinates of the start\n";
}

bool groupedOption(const std::string& option)
{
    return option == "--network" || option == "--offset";
}

std::shared_ptr<Problem> makeNetwork(const NetworkShape& shape, Maths maths)
{
    return std::make_shared<OwnedNetwork>(shape, maths);
}

Options::Parsed Options::takeGrouped(const std::string& option, const char* value)
{
    if (!groupedOption(option) && !(option == "--alpha" && std::strchr(value, '=') != nullptr)) {
        error = option + " takes a finite number, not '" + value + "'";
        return Parsed::Bad;
    }
    if (option == "--network") {
        NetworkShape shape;
        if (!readNetwork(value, shape, error)) {
            return Parsed::Bad;
        }
        run.network = shape;
        return Parsed::Taken;
    }
    return readGroupValues(option, value, option == "--offset" ? run.offsets : run.steps, error)
               ? Parsed::Taken
               : Parsed::Bad;
}

std::string refusedNetwork(const RunDescription& run)
{
    const bool networked = run.network.has_value();
    if (networked && (run.landscape || !run.function.empty() || !run.box.empty())) {
        return "--network excludes --problem, --function and --box";
    }
    if (networked && !run.start.empty()) {
        return "--start takes two coordinates, and a network has more: its start is its initial weights, "
               "which --offset shifts";
    }
    if (!networked && !(run.steps.empty() && run.offsets.empty())) {
        return std::string(run.steps.empty() ? "--offset" : "--alpha GROUP=A") +
               " names a group of coordinates, and only a network (--network) has groups";
    }
    if (!networked) {
        return {};
    }
    const std::shared_ptr<Problem> network = makeNetwork(*run.network, run.maths);
    const std::string why = unknownGroup("--offset", run.offsets, network->getGroups());
    return why.empty() ? refusedSteps(*findMethod(run.method), network, run.steps, run.maths) : why;
}

namespace {

// One KEY=VALUE of --network's into read; false, with why, if refused.
bool takeNetworkKey(const std::string& key, const std::string& value, NetworkShape& read, std::string& why)
{
    unsigned long long n = 0;
    if (key == "activation") {
        if (value != "tanh" && value != "relu" && value != "identity") {
            why = "--network's activation is tanh, relu or identity, not '" + value + "'";
            return false;
        }
        read.activation = activationNamed(value);
        return true;
    }
    if (key == "seed") {
        if (!wholeNumberIn(value, 0, UINT64_MAX, n)) {
            why = "--network's seed is a whole number from 0 to 18446744073709551615, not '" + value + "'";
            return false;
        }
        read.seed = n;
        return true;
    }
    const unsigned long long low = key == "depth" ? 0 : 1;
    if (!wholeNumberIn(value, low, 2147483647ULL, n)) {
        why = "--network's " + key + " is a whole number from " + std::to_string(low) +
              " to 2147483647, not '" + value + "'";
        return false;
    }
    int& field = key == "inputs"  ? read.inputs
                 : key == "width" ? read.width
                 : key == "depth" ? read.depth
                                  : read.points;
    field = static_cast<int>(n);
    return true;
}

} // namespace

bool readNetwork(const std::string& text, NetworkShape& shape, std::string& why)
{
    NetworkShape read;
    why.clear();
    if (text == "tanh" || text == "relu" || text == "identity") {
        read.activation = activationNamed(text);
    }
    const std::array<const char*, 6> keys{"inputs", "width", "depth", "points", "activation", "seed"};
    std::vector<std::string> seen;
    const bool named = text == "paper" || text == "tanh" || text == "relu" || text == "identity";
    for (const std::string& pair : named ? std::vector<std::string>{} : splitAt(text, ',')) {
        const std::size_t equals = pair.find('=');
        const std::string key = pair.substr(0, equals);
        if (std::find(keys.begin(), keys.end(), key) == keys.end() || equals == std::string::npos) {
            why = "--network takes paper, tanh, relu, identity or KEY=VALUE pairs (inputs, width, depth, "
                  "points, activation, seed) separated by commas, not '" +
                  text + "'";
            return false;
        }
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            why = "--network names " + key + " twice";
            return false;
        }
        seen.push_back(key);
        if (!takeNetworkKey(key, pair.substr(equals + 1), read, why)) {
            return false;
        }
    }
    try {
        read.weights();
    } catch (const std::invalid_argument& e) {
        why = "--network " + text + ": " + e.what();
        return false;
    }
    shape = read;
    return true;
}

std::string networkText(const NetworkShape& shape)
{
    return "inputs=" + std::to_string(shape.inputs) + ",width=" + std::to_string(shape.width) +
           ",depth=" + std::to_string(shape.depth) + ",points=" + std::to_string(shape.points) +
           ",activation=" + toString(shape.activation) + ",seed=" + std::to_string(shape.seed);
}

bool readGroupValues(const std::string& option, const std::string& text, GroupValues& values,
                     std::string& why)
{
    GroupValues read;
    for (const std::string& pair : splitAt(text, ',')) {
        const std::size_t equals = pair.find('=');
        char* end = nullptr;
        const std::string number = equals == std::string::npos ? "" : pair.substr(equals + 1);
        const double value = std::strtod(number.c_str(), &end);
        if (equals == 0 || equals == std::string::npos || number.empty() || *end != '\0' ||
            !std::isfinite(value)) {
            why = option + (option == "--alpha" ? " takes a finite number or" : " takes") +
                  " GROUP=NUMBER pairs separated by commas, each a finite number, not '";
            why += text + "'";
            return false;
        }
        read.emplace_back(pair.substr(0, equals), value);
    }
    values.insert(values.end(), read.begin(), read.end());
    return true;
}

std::pair<std::string, std::string> groupNumber(const std::string& name)
{
    const std::size_t dot = name.find('.');
    const std::string what = name.substr(0, dot);
    if (dot == std::string::npos || (what != "alpha" && what != "offset")) {
        return {};
    }
    return {"--" + what, name.substr(dot + 1)};
}

std::string refusedGroupAxis(const std::string& name, const MethodRow& method,
                             const std::vector<CoordinateGroup>& groups)
{
    const auto [option, group] = groupNumber(name);
    if (option.empty()) {
        return {};
    }
    std::string why = unknownGroup(name, {{group, 0.0}}, groups);
    if (why.empty() && option == "--alpha" && findParameter(method, "--alpha") == nullptr) {
        return std::string(method.name) + " takes no step size --alpha";
    }
    return why;
}

std::string unknownGroup(const std::string& option, const GroupValues& values,
                         const std::vector<CoordinateGroup>& groups)
{
    for (const auto& given : values) {
        const bool known = std::any_of(groups.begin(), groups.end(),
                                       [&given](const CoordinateGroup& g) { return g.name == given.first; });
        if (!known) {
            std::string names;
            for (const CoordinateGroup& g : groups) {
                names += names.empty() ? "" : ", ";
                names += g.name;
            }
            return option + " names the group '" + given.first + "', but the problem's groups are " +
                   (names.empty() ? "none (its coordinates are one group)" : names);
        }
    }
    return {};
}

std::vector<double> latestPerGroup(const GroupValues& values, const std::vector<CoordinateGroup>& groups,
                                   double fallback)
{
    std::vector<double> out(groups.size(), fallback);
    for (std::size_t k = 0; k < groups.size(); k++) {
        for (const auto& [name, value] : values) {
            out[k] = name == groups[k].name ? value : out[k];
        }
    }
    return out;
}

std::vector<double> withOffsets(std::vector<double> start, const GroupValues& offsets,
                                const std::vector<CoordinateGroup>& groups)
{
    const std::string why = unknownGroup("--offset", offsets, groups);
    if (!why.empty()) {
        throw std::invalid_argument(why);
    }
    const std::vector<double> shift = latestPerGroup(offsets, groups, 0.0);
    for (std::size_t k = 0; k < groups.size(); k++) {
        const bool given = std::any_of(offsets.begin(), offsets.end(),
                                       [&](const auto& o) { return o.first == groups[k].name; });
        for (std::size_t i = groups[k].first; given && i < groups[k].first + groups[k].count; i++) {
            start.at(i) = start.at(i) + shift[k];
        }
    }
    return start;
}

std::string networkDataJson(const NetworkProblem& network, const std::vector<double>& start)
{
    const NetworkShape& s = network.getShape();
    const auto points = static_cast<std::size_t>(s.points);
    const auto inputs = static_cast<std::size_t>(s.inputs);
    std::string out =
        R"({"format": "adamopt network data 1", "inputs": )" + std::to_string(s.inputs) +
        ", \"width\": " + std::to_string(s.width) + ", \"depth\": " + std::to_string(s.depth) +
        ", \"points\": " + std::to_string(s.points) +
        ", \"activation\": " + jsonString(toString(s.activation)) + ", \"seed\": " + std::to_string(s.seed) +
        ", \"maths\": " + jsonString(network.getMaths() == Maths::Portable ? "portable" : "system") +
        ", \"weights\": " + std::to_string(network.getDimension()) +
        ",\n \"x\": " + jsonMatrix(network.getInputs(), {0, points, inputs}) +
        ",\n \"targets\": " + jsonList(network.getTargets(), 0, points) + ",\n \"layers\": [";
    const std::vector<double> initial = network.getInitialWeights();
    const std::vector<CoordinateGroup> groups = network.getGroups();
    for (std::size_t l = 0; l < groups.size(); l++) {
        const std::size_t rows = l == 0 ? inputs : static_cast<std::size_t>(s.width);
        const std::size_t columns = groups[l].count / rows;
        out += std::string(l == 0 ? "" : ",\n ") + "{\"name\": " + jsonString(groups[l].name) +
               ", \"first\": " + std::to_string(groups[l].first) + ", \"rows\": " + std::to_string(rows) +
               ", \"columns\": " + std::to_string(columns) +
               ", \"initial\": " + jsonMatrix(initial, {groups[l].first, rows, columns}) + "}";
    }
    return out + "],\n \"start\": " + jsonList(start, 0, start.size()) + "}\n";
}

} // namespace adamopt::app
