// Schedule's rules: each form's step size as torch 1.13's scheduler computes
// it, with its grouping (schedule.h writes each out).
#include "detail/exactness.h"
#include "schedule.h"

#include <algorithm>
#include <cmath>

namespace adamopt {

namespace {

constexpr double pi = 3.141592653589793;

using Offset = Schedule::State::difference_type;

} // namespace

double Schedule::cos(double x) const
{
    return maths == Maths::Portable ? portable::cos(x) : std::cos(x);
}

double Schedule::pow(double x, double y) const
{
    return maths == Maths::Portable ? portable::pow(x, y) : std::pow(x, y);
}

double Schedule::first(double base) const
{
    return firstFrom(base, base);
}

// torch's get_lr at last_epoch 0, as the scheduler is built: from the step
// size the schedulers built before it left (current).
double Schedule::firstFrom(double current, double base) const
{
    switch (kind) {
    case Kind::Linear:
    case Kind::ConstantFactor:
        return current * factor;
    case Kind::Restarts:
    case Kind::Cyclic:
    case Kind::OneCycle:
        return restarted(current, base);
    case Kind::Sequential:
        // SequentialLR puts each lr back to its initial_lr and builds its
        // first part again.
        return parts.front().firstFrom(base, base);
    case Kind::Chained:
        for (const Schedule& part : parts) {
            current = part.firstFrom(current, base);
        }
        return current;
    default:
        return current;
    }
}

// torch's step(0): the closed form at 0 where the scheduler has one, its
// get_lr at 0 otherwise.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
double Schedule::restarted(double current, double base) const
{
    switch (kind) {
    case Kind::Linear:
    case Kind::ConstantFactor:
        // base * (s + (((f - s) * 0) / N)), base * (F + (0 * (1 - F))).
        return base * factor;
    case Kind::Cosine:
    case Kind::Restarts:
        // eta_min + (((base - eta_min) * (1 + cos((pi * 0) / T))) / 2).
        return last + (((base - last) * (1.0 + cos((pi * 0.0) / static_cast<double>(count)))) / 2.0);
    case Kind::Cyclic:
        return cyclicAt(base, 0);
    case Kind::OneCycle:
        return oneCycleAt(base, 0);
    case Kind::Multiplicative:
        return current;
    default:
        // base * pow(gamma, 0) (step, exponential, multistep), base *
        // pow(1 - (0 / N), p) (polynomial): base * 1.
        return base * 1.0;
    }
}

std::size_t Schedule::partAt(long e, long& own) const
{
    const auto after = std::upper_bound(milestones.begin(), milestones.end(), e);
    own = after == milestones.begin() ? e : e - *(after - 1);
    return static_cast<std::size_t>(after - milestones.begin());
}

void Schedule::update(State& state, long e, double value) const
{
    updateAt(state.begin(), e, value);
}

void Schedule::updateAt(State::iterator state, long e, double value) const
{
    switch (kind) {
    case Kind::Restarts:
        state[0] = state[0] + 1.0;
        if (state[0] >= state[1]) {
            state[0] = state[0] - state[1];
            state[1] = state[1] * static_cast<double>(count2);
        }
        return;
    case Kind::Plateau: {
        // best, bad epochs, cooldown counter, cut.
        const bool better = mode == 1 ? value < state[0] * (1.0 - third) : value < state[0] - third;
        if (better) {
            state[0] = value;
            state[1] = 0.0;
        } else {
            state[1] = state[1] + 1.0;
        }
        if (state[2] > 0.0) {
            state[2] = state[2] - 1.0;
            state[1] = 0.0;
        }
        state[3] = state[1] > static_cast<double>(count) ? 1.0 : 0.0;
        if (state[3] == 1.0) {
            state[2] = static_cast<double>(count2);
            state[1] = 0.0;
        }
        return;
    }
    case Kind::Sequential: {
        long own = 0;
        const std::size_t at = partAt(e, own);
        for (std::size_t k = 0; k < at; k++) {
            state += static_cast<Offset>(parts[k].stateSize());
        }
        if (own == 0) {
            parts[at].initialAt(state);
        } else {
            parts[at].updateAt(state, own, value);
        }
        return;
    }
    case Kind::Chained:
        for (const Schedule& part : parts) {
            part.updateAt(state, e, value);
            state += static_cast<Offset>(part.stateSize());
        }
        return;
    default:
        return;
    }
}

double Schedule::next(double current, double base, long e, const State& state) const
{
    return nextAt(current, base, e, state.begin());
}

// The recursion's two step sizes, the latest and the base, as torch's get_lr
// reads them.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters, readability-function-cognitive-complexity)
double Schedule::nextAt(double current, double base, long e, State::const_iterator state) const
{
    const auto de = static_cast<double>(e);
    const auto dn = static_cast<double>(count);
    switch (kind) {
    case Kind::Step:
        return e % count != 0 ? current : current * factor;
    case Kind::Exponential:
        return current * factor;
    case Kind::Cosine:
        if ((e - 1 - count) % (2 * count) == 0) {
            return current + (((base - last) * (1.0 - cos(pi / dn))) / 2.0);
        }
        return (((1.0 + cos((pi * de) / dn)) / (1.0 + cos((pi * (de - 1.0)) / dn))) * (current - last)) +
               last;
    case Kind::Linear:
        if (e > count) {
            return current;
        }
        return current * (1.0 + ((last - factor) / ((dn * factor) + ((de - 1.0) * (last - factor)))));
    case Kind::MultiStep: {
        const auto k = std::count(milestones.begin(), milestones.end(), e);
        return k == 0 ? current : current * pow(factor, static_cast<double>(k));
    }
    case Kind::ConstantFactor:
        return e != count ? current : current * (1.0 / factor);
    case Kind::Polynomial:
        if (e > count) {
            return current;
        }
        return current * pow((1.0 - (de / dn)) / (1.0 - ((de - 1.0) / dn)), factor);
    case Kind::Multiplicative:
        return current * factor;
    case Kind::Restarts:
        return last + (((base - last) * (1.0 + cos((pi * state[0]) / state[1]))) / 2.0);
    case Kind::Cyclic:
        return cyclicAt(base, e);
    case Kind::OneCycle:
        return e < count ? oneCycleAt(base, e) : current;
    case Kind::Plateau: {
        if (state[3] != 1.0) {
            return current;
        }
        const double cut = current * factor;
        const double lowered = last > cut ? last : cut;
        return current - lowered > fourth ? lowered : current;
    }
    case Kind::Sequential: {
        long own = 0;
        const std::size_t at = partAt(e, own);
        for (std::size_t k = 0; k < at; k++) {
            state += static_cast<Offset>(parts[k].stateSize());
        }
        return own == 0 ? parts[at].restarted(current, base) : parts[at].nextAt(current, base, own, state);
    }
    case Kind::Chained:
        for (const Schedule& part : parts) {
            current = part.nextAt(current, base, e, state);
            state += static_cast<Offset>(part.stateSize());
        }
        return current;
    case Kind::Constant:
        break;
    }
    return current;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
double Schedule::cyclicAt(double base, long e) const
{
    const auto de = static_cast<double>(e);
    const double size = static_cast<double>(count) + static_cast<double>(count2);
    const double ratio = static_cast<double>(count) / size;
    const double cycle = std::floor(1.0 + (de / size));
    const double x = (1.0 + (de / size)) - cycle;
    const double scale = x <= ratio ? x / ratio : (x - 1.0) / (ratio - 1.0);
    const double height = (factor - base) * scale;
    switch (static_cast<Cycle>(mode)) {
    case Cycle::Triangular2:
        return base + (height * (1.0 / pow(2.0, cycle - 1.0)));
    case Cycle::ExpRange:
        return base + (height * pow(third, de));
    case Cycle::Triangular:
        break;
    }
    return base + (height * 1.0);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
double Schedule::oneCycleAt(double base, long e) const
{
    const auto de = static_cast<double>(e);
    const double initial = base / last;
    const double lowest = initial / third;
    const double end = (factor * static_cast<double>(count)) - 1.0;
    const auto anneal = [this](double from, double to, double t) {
        return mode == 1 ? to + (((from - to) / 2.0) * (cos(pi * t) + 1.0)) : ((to - from) * t) + from;
    };
    if (de <= end) {
        return anneal(initial, base, de / end);
    }
    return anneal(base, lowest, (de - end) / (static_cast<double>(count - 1) - end));
}

} // namespace adamopt
