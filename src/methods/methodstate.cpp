// Method's state for a stepped run, saved and resumed by name: the entries
// that Method itself holds, then those its derived method lists.
#include "detail/exactness.h"
#include "method.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace adamopt {

namespace {

// The one entry of state named name, of that kind (a scalar, or a vector of
// size numbers); std::invalid_argument naming it otherwise.
const Method::StateEntry& entryNamed(const std::vector<Method::StateEntry>& state, const std::string& name,
                                     bool scalar, std::size_t size)
{
    const auto named = [&name](const Method::StateEntry& e) { return e.name == name; };
    const auto at = std::find_if(state.begin(), state.end(), named);
    const std::string who = "Method::setState: " + name;
    if (at == state.end()) {
        throw std::invalid_argument(who + " is missing");
    }
    if (std::find_if(at + 1, state.end(), named) != state.end()) {
        throw std::invalid_argument(who + " is given twice");
    }
    const auto kind = [](bool one, std::size_t n) {
        return one ? std::string("a number") : std::to_string(n) + " numbers";
    };
    if (at->scalar != scalar || (scalar ? at->values.size() != 1 : at->values.size() != size)) {
        throw std::invalid_argument(who + " takes " + kind(scalar, size) + ", not " +
                                    kind(at->scalar && at->values.size() == 1, at->values.size()));
    }
    return *at;
}

} // namespace

void Method::listAll(StateList& list, double& count)
{
    list("iteration", count);
    list("point", current);
    list("step_size", stepSizeUsed);
    for (Group& group : groups) {
        list(group.entry.c_str(), group.used);
    }
    if (schedule.stateSize() > 0) {
        list("schedule", scheduleState);
    }
    listState(list);
}

std::vector<Method::StateEntry> Method::getState() const
{
    struct Reader final : StateList {
        std::vector<StateEntry> entries;
        void operator()(const char* name, std::vector<double>& values) override
        {
            entries.push_back({name, values, false});
        }
        void operator()(const char* name, double& value) override
        {
            entries.push_back({name, {value}, true});
        }
    } reader;
    double count = iterations;
    // The reader only copies: nothing of the method changes.
    const_cast<Method*>(this)->listAll(reader, count);
    return reader.entries;
}

void Method::setState(const std::vector<StateEntry>& state)
{
    const auto size = static_cast<std::size_t>(borrowed->getDimension());
    // The names and kinds the method lists, each one's entry found and
    // checked before anything changes.
    struct Names final : StateList {
        std::vector<std::pair<std::string, bool>> listed; // name, scalar
        void operator()(const char* name, std::vector<double>& /*values*/) override
        {
            listed.emplace_back(name, false);
        }
        void operator()(const char* name, double& /*value*/) override { listed.emplace_back(name, true); }
    } names;
    // The state holds the problem's groups as they are now.
    syncGroups();
    double count = 0.0;
    listAll(names, count);
    for (const StateEntry& e : state) {
        if (std::none_of(names.listed.begin(), names.listed.end(),
                         [&e](const auto& n) { return n.first == e.name; })) {
            throw std::invalid_argument("Method::setState: " + e.name + " is not in this method's state");
        }
    }
    std::vector<const StateEntry*> found;
    for (const auto& [name, scalar] : names.listed) {
        found.push_back(&entryNamed(state, name, scalar, name == "schedule" ? schedule.stateSize() : size));
        if (name == "schedule" && !schedule.holds(found.back()->values)) {
            throw std::invalid_argument("Method::setState: schedule holds a state the schedule cannot reach");
        }
    }
    const double iteration = found.front()->values[0];
    if (!(iteration >= 0.0 && iteration <= std::numeric_limits<int>::max() &&
          std::floor(iteration) == iteration)) {
        throw std::invalid_argument(
            "Method::setState: iteration takes a whole number from 0 to the largest int");
    }
    // Then the state, sized as a run sizes it, with the entries written in
    // the order they are listed.
    reset(size);
    struct Writer final : StateList {
        std::vector<const StateEntry*>::const_iterator next;
        void operator()(const char* /*name*/, std::vector<double>& values) override
        {
            values = (*next++)->values;
        }
        void operator()(const char* /*name*/, double& value) override { value = (*next++)->values[0]; }
    } writer;
    writer.next = found.begin();
    listAll(writer, count);
    iterations = static_cast<int>(count);
}

} // namespace adamopt
