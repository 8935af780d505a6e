// Method's step sizes per coordinate group: the problem's groups, each
// stepped with its own step size where it has one, as torch.optim steps its
// parameter groups one after the other, each with its own lr.
#include "detail/exactness.h"
#include "method.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace adamopt {

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The group of groups named name; std::invalid_argument naming who otherwise.
const CoordinateGroup& named(const std::vector<CoordinateGroup>& groups, const std::string& name,
                             const char* who)
{
    const auto at = std::find_if(groups.begin(), groups.end(),
                                 [&name](const CoordinateGroup& group) { return group.name == name; });
    if (at == groups.end()) {
        throw std::invalid_argument(std::string(who) + ": the problem has no coordinate group named \"" +
                                    name + "\"");
    }
    return *at;
}

} // namespace

void Method::syncGroups()
{
    std::vector<Group> now;
    for (const CoordinateGroup& coordinates : borrowed->getGroups()) {
        Group group{coordinates, "step_size:" + coordinates.name, notANumber, notANumber};
        for (const Group& before : groups) {
            if (before.coordinates.name == coordinates.name) {
                group.used = before.used;
            }
        }
        for (const auto& [name, alpha] : groupStepSizes) {
            if (name == coordinates.name) {
                group.base = alpha;
            }
        }
        now.push_back(std::move(group));
    }
    groups = std::move(now);
}

void Method::setGroupStepSize(const std::string& name, double alpha)
{
    const char* const who = "Method::setGroupStepSize";
    if (stepSize() == nullptr) {
        throw std::logic_error(std::string(who) + ": this method takes no step size per coordinate group");
    }
    if (const char* const why = groupStepSizeRefusal()) {
        throw std::logic_error(std::string(who) + ": " + why);
    }
    named(borrowed->getGroups(), name, who);
    if (!(alpha > 0.0) && !std::isnan(alpha)) {
        throw std::invalid_argument(std::string(who) +
                                    ": the step size must be above 0 (NaN: none of its own)");
    }
    groupStepSizes.erase(std::remove_if(groupStepSizes.begin(), groupStepSizes.end(),
                                        [&name](const auto& own) { return own.first == name; }),
                         groupStepSizes.end());
    if (!std::isnan(alpha)) {
        groupStepSizes.emplace_back(name, alpha);
    }
    syncGroups();
}

double Method::getGroupStepSize(const std::string& name) const
{
    const char* const who = "Method::getGroupStepSize";
    // stepSize only points at the member: nothing of the method changes.
    const double* const alpha = const_cast<Method*>(this)->stepSize();
    if (alpha == nullptr) {
        throw std::logic_error(std::string(who) + ": this method has no step size");
    }
    named(borrowed->getGroups(), name, who);
    for (const auto& [group, own] : groupStepSizes) {
        if (group == name) {
            return own;
        }
    }
    return *alpha;
}

double Method::scheduledRate(int iter, double latest, double base) const
{
    if (schedule.isConstant()) {
        return base;
    }
    return iter == 1 ? schedule.first(base) : schedule.next(latest, base, iter - 1, scheduleState);
}

void Method::stepGroups(int iter, const std::vector<double>& gradient)
{
    const Range whole{0, stepTaken.size()};
    double* const rate = stepSize();
    const bool own = rate != nullptr && std::any_of(groups.begin(), groups.end(), [](const Group& group) {
                         return !std::isnan(group.base);
                     });
    if (!own) {
        step(iter, gradient, stepTaken, whole);
        scalePoint(current, whole);
        for (Group& group : groups) {
            group.used = rate != nullptr ? *rate : notANumber;
        }
        return;
    }
    std::size_t next = 0;
    for (const Group& group : groups) {
        if (group.coordinates.first != next || group.coordinates.count > whole.end - next) {
            throw std::invalid_argument("Method: the problem's coordinate groups do not cover its "
                                        "coordinates in order");
        }
        next = next + group.coordinates.count;
    }
    if (next != whole.end) {
        throw std::invalid_argument("Method: the problem's coordinate groups do not cover its coordinates");
    }
    // This iteration's alpha (as a schedule made it), which each group
    // without its own follows, put back once every group has stepped.
    struct Restore {
        double* const rate;
        const double alpha;
        explicit Restore(double* r) : rate(r), alpha(*r) {}
        Restore(const Restore&) = delete;
        Restore(Restore&&) = delete;
        Restore& operator=(const Restore&) = delete;
        Restore& operator=(Restore&&) = delete;
        ~Restore() { *rate = alpha; }
    } const restore(rate);
    for (Group& group : groups) {
        group.used = std::isnan(group.base) ? restore.alpha : scheduledRate(iter, group.used, group.base);
        *rate = group.used;
        const Range range{group.coordinates.first, group.coordinates.first + group.coordinates.count};
        step(iter, gradient, stepTaken, range);
        scalePoint(current, range);
    }
}

} // namespace adamopt
