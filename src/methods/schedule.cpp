#include "schedule.h"
#include "detail/exactness.h"

#include <cmath>
#include <stdexcept>

namespace adamopt {

namespace {

constexpr double pi = 3.141592653589793;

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

} // namespace

Schedule Schedule::step(long n, double gamma)
{
    require(n >= 1 && positive(gamma),
            "Schedule::step: N is a whole number from 1, gamma finite and above 0");
    Schedule s;
    s.kind = Kind::Step;
    s.count = n;
    s.factor = gamma;
    return s;
}

Schedule Schedule::exponential(double gamma)
{
    require(positive(gamma), "Schedule::exponential: gamma is finite and above 0");
    Schedule s;
    s.kind = Kind::Exponential;
    s.factor = gamma;
    return s;
}

Schedule Schedule::cosine(long t, double min, Maths maths)
{
    require(t >= 1 && min >= 0.0 && std::isfinite(min),
            "Schedule::cosine: T is a whole number from 1, min finite and 0 or more");
    Schedule s;
    s.kind = Kind::Cosine;
    s.count = t;
    s.last = min;
    s.maths = maths;
    return s;
}

Schedule Schedule::linear(double start, double end, long n)
{
    require(start > 0.0 && start <= 1.0 && end >= 0.0 && end <= 1.0 && n >= 1,
            "Schedule::linear: 0 < START <= 1, 0 <= END <= 1, N a whole number from 1");
    Schedule s;
    s.kind = Kind::Linear;
    s.factor = start;
    s.last = end;
    s.count = n;
    return s;
}

bool Schedule::isConstant() const
{
    return kind == Kind::Constant;
}

double Schedule::first(double alpha) const
{
    return kind == Kind::Linear ? alpha * factor : alpha;
}

// The recursion's two step sizes, the latest and the base, as torch's get_lr
// reads them.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
double Schedule::next(double current, double alpha, long e) const
{
    const auto cosine = [this](double x) {
        return maths == Maths::Portable ? portable::cos(x) : std::cos(x);
    };
    const auto de = static_cast<double>(e);
    const auto dn = static_cast<double>(count);
    switch (kind) {
    case Kind::Step:
        return e % count != 0 ? current : current * factor;
    case Kind::Exponential:
        return current * factor;
    case Kind::Cosine:
        if ((e - 1 - count) % (2 * count) == 0) {
            return current + (((alpha - last) * (1.0 - cosine(pi / dn))) / 2.0);
        }
        return (((1.0 + cosine((pi * de) / dn)) / (1.0 + cosine((pi * (de - 1.0)) / dn))) *
                (current - last)) +
               last;
    case Kind::Linear:
        if (e > count) {
            return current;
        }
        return current * (1.0 + ((last - factor) / ((dn * factor) + ((de - 1.0) * (last - factor)))));
    case Kind::Constant:
        break;
    }
    return current;
}

} // namespace adamopt
