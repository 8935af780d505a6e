// Schedule's forms, their ranges and their state; the rules that step them
// are in schedulerules.cpp.
#include "schedule.h"
#include "detail/exactness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace adamopt {

namespace {

void require(bool holds, const char* what)
{
    if (!holds) {
        throw std::invalid_argument(what);
    }
}

bool positive(double x)
{
    return x > 0.0 && std::isfinite(x);
}

bool notNegative(double x)
{
    return x >= 0.0 && std::isfinite(x);
}

bool whole(double x, double from)
{
    return x >= from && x <= 9007199254740992.0 && std::floor(x) == x;
}

} // namespace

Schedule Schedule::of(Kind kind, Maths maths)
{
    Schedule s;
    s.kind = kind;
    s.maths = maths;
    return s;
}

Schedule Schedule::step(long n, double gamma)
{
    require(n >= 1 && positive(gamma),
            "Schedule::step: N is a whole number from 1, gamma finite and above 0");
    Schedule s = of(Kind::Step);
    s.count = n;
    s.factor = gamma;
    return s;
}

Schedule Schedule::exponential(double gamma)
{
    require(positive(gamma), "Schedule::exponential: gamma is finite and above 0");
    Schedule s = of(Kind::Exponential);
    s.factor = gamma;
    return s;
}

Schedule Schedule::cosine(long t, double min, Maths maths)
{
    require(t >= 1 && notNegative(min),
            "Schedule::cosine: T is a whole number from 1, min finite and 0 or more");
    Schedule s = of(Kind::Cosine, maths);
    s.count = t;
    s.last = min;
    return s;
}

Schedule Schedule::linear(double start, double end, long n)
{
    require(start > 0.0 && start <= 1.0 && end >= 0.0 && end <= 1.0 && n >= 1,
            "Schedule::linear: 0 < START <= 1, 0 <= END <= 1, N a whole number from 1");
    Schedule s = of(Kind::Linear);
    s.factor = start;
    s.last = end;
    s.count = n;
    return s;
}

Schedule Schedule::multiStep(const std::vector<long>& milestones, double gamma, Maths maths)
{
    require(!milestones.empty() && milestones.front() >= 1 &&
                std::is_sorted(milestones.begin(), milestones.end()) && positive(gamma),
            "Schedule::multiStep: milestones are whole numbers from 1, non-decreasing, gamma finite and "
            "above 0");
    Schedule s = of(Kind::MultiStep, maths);
    s.milestones = milestones;
    s.factor = gamma;
    return s;
}

Schedule Schedule::constantFactor(double factor, long n)
{
    require(factor > 0.0 && factor <= 1.0 && n >= 1,
            "Schedule::constantFactor: 0 < FACTOR <= 1, N a whole number from 1");
    Schedule s = of(Kind::ConstantFactor);
    s.factor = factor;
    s.count = n;
    return s;
}

Schedule Schedule::polynomial(long n, double power, Maths maths)
{
    require(n >= 1 && positive(power),
            "Schedule::polynomial: N is a whole number from 1, POWER finite and above 0");
    Schedule s = of(Kind::Polynomial, maths);
    s.count = n;
    s.factor = power;
    return s;
}

Schedule Schedule::multiplicative(double factor)
{
    require(positive(factor), "Schedule::multiplicative: FACTOR is finite and above 0");
    Schedule s = of(Kind::Multiplicative);
    s.factor = factor;
    return s;
}

Schedule Schedule::restarts(long t0, long mult, double min, Maths maths)
{
    require(t0 >= 1 && mult >= 1 && notNegative(min),
            "Schedule::restarts: T0 and TMULT are whole numbers from 1, MIN finite and 0 or more");
    Schedule s = of(Kind::Restarts, maths);
    s.count = t0;
    s.count2 = mult;
    s.last = min;
    return s;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
Schedule Schedule::cyclic(double max, long up, long down, Cycle mode, double gamma, Maths maths)
{
    require(notNegative(max) && up >= 1 && down >= 0 &&
                (mode == Cycle::ExpRange ? gamma > 0.0 && gamma <= 1.0 : gamma == 1.0),
            "Schedule::cyclic: MAX finite and 0 or more, UP a whole number from 1, DOWN from 0, "
            "0 < GAMMA <= 1 (exp_range only)");
    Schedule s = of(Kind::Cyclic, maths);
    s.factor = max;
    s.count = up;
    s.count2 = down;
    s.mode = static_cast<int>(mode);
    s.third = gamma;
    return s;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
Schedule Schedule::oneCycle(long n, double pct, bool cosine, double div, double final, Maths maths)
{
    require(n >= 1 && pct >= 0.0 && pct <= 1.0 && pct * static_cast<double>(n) != 1.0 && positive(div) &&
                positive(final),
            "Schedule::oneCycle: TOTAL a whole number from 1, 0 <= PCT <= 1 with PCT * TOTAL not 1, DIV "
            "and FINAL finite and above 0");
    Schedule s = of(Kind::OneCycle, maths);
    s.count = n;
    s.factor = pct;
    s.mode = cosine ? 1 : 0;
    s.last = div;
    s.third = final;
    return s;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
Schedule Schedule::plateau(double factor, long patience, double threshold, bool relative, long cooldown,
                           double min, double eps)
{
    require(factor >= 0.0 && factor < 1.0 && patience >= 0 && notNegative(threshold) && cooldown >= 0 &&
                notNegative(min) && notNegative(eps),
            "Schedule::plateau: 0 <= FACTOR < 1, PATIENCE and COOLDOWN whole numbers from 0, THRESHOLD, "
            "MIN and EPS finite and 0 or more");
    Schedule s = of(Kind::Plateau);
    s.factor = factor;
    s.count = patience;
    s.third = threshold;
    s.mode = relative ? 1 : 0;
    s.count2 = cooldown;
    s.last = min;
    s.fourth = eps;
    return s;
}

namespace {

// A part torch's composites can step: not the constant one (no scheduler),
// not ReduceLROnPlateau (stepped on a value) nor OneCycleLR (not chainable).
template <class Kind>
bool steppable(Kind kind)
{
    return kind != Kind::Constant && kind != Kind::Plateau && kind != Kind::OneCycle;
}

} // namespace

Schedule Schedule::sequential(const std::vector<Schedule>& parts, const std::vector<long>& milestones)
{
    bool plain = parts.size() >= 2;
    for (const Schedule& part : parts) {
        plain = plain && steppable(part.kind) && part.kind != Kind::Sequential && part.kind != Kind::Chained;
    }
    bool increasing =
        milestones.size() + 1 == parts.size() && (milestones.empty() || milestones.front() >= 1);
    for (std::size_t i = 1; i < milestones.size(); i++) {
        increasing = increasing && milestones[i] > milestones[i - 1];
    }
    require(plain && increasing,
            "Schedule::sequential: two parts or more, none constant, plateau, onecycle or composite, and "
            "one milestone fewer, increasing whole numbers from 1");
    Schedule s = of(Kind::Sequential);
    s.parts = parts;
    s.milestones = milestones;
    return s;
}

Schedule Schedule::chained(const std::vector<Schedule>& parts)
{
    bool steppableParts = !parts.empty();
    for (const Schedule& part : parts) {
        steppableParts = steppableParts && steppable(part.kind);
    }
    require(steppableParts, "Schedule::chained: one part or more, none constant, plateau or onecycle");
    Schedule s = of(Kind::Chained);
    s.parts = parts;
    return s;
}

bool Schedule::isConstant() const
{
    return kind == Kind::Constant;
}

bool Schedule::readsValue() const
{
    return kind == Kind::Plateau;
}

std::size_t Schedule::stateSize() const
{
    std::size_t size = kind == Kind::Restarts ? 2 : kind == Kind::Plateau ? 4 : 0;
    for (const Schedule& part : parts) {
        size += part.stateSize();
    }
    return size;
}

Schedule::State Schedule::initialState() const
{
    State state(stateSize());
    initialAt(state.begin());
    return state;
}

void Schedule::initialAt(State::iterator state) const
{
    if (kind == Kind::Restarts) {
        state[0] = 0.0;
        state[1] = static_cast<double>(count);
    } else if (kind == Kind::Plateau) {
        state[0] = std::numeric_limits<double>::infinity();
        state[1] = 0.0;
        state[2] = 0.0;
        state[3] = 0.0;
    }
    for (const Schedule& part : parts) {
        part.initialAt(state);
        state += static_cast<State::difference_type>(part.stateSize());
    }
}

bool Schedule::holds(const State& state) const
{
    return state.size() == stateSize() && holdsAt(state.begin());
}

bool Schedule::holdsAt(State::const_iterator state) const
{
    bool holds = true;
    if (kind == Kind::Restarts) {
        holds = whole(state[0], 0.0) && whole(state[1], 1.0) && state[0] < state[1];
    } else if (kind == Kind::Plateau) {
        holds = !std::isnan(state[0]) && whole(state[1], 0.0) && whole(state[2], 0.0) &&
                state[2] <= static_cast<double>(count2) && (state[3] == 0.0 || state[3] == 1.0);
    }
    for (const Schedule& part : parts) {
        holds = holds && part.holdsAt(state);
        state += static_cast<State::difference_type>(part.stateSize());
    }
    return holds;
}

} // namespace adamopt
