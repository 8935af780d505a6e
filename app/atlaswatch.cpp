#include "atlaswatch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace adamopt::app {

namespace {

// A number of a record: a NaN as the one quiet NaN. Which NaN an invalid
// operation leaves (its sign, its payload) is the machine's (x86-64's is
// negative, aarch64's positive) and the compiler's, which may turn -(a / b)
// into (-a) / b, differently in a lane and alone: what a NaN is matters, its
// bits do not, and a record's bytes are the same everywhere.
double recorded(double x)
{
    return std::isnan(x) ? std::numeric_limits<double>::quiet_NaN() : x;
}

} // namespace

PixelWatch::PixelWatch(const AtlasPixel& start, Criterion::Loss loss, int limit,
                       const std::vector<int>& limits, bool keepBelow)
    : record(start),
      bound(1e6 * std::max(1.0, std::fabs(loss.start))),
      criterion(loss, limit),
      below(limits),
      stood(keepBelow ? limits.size() : 0, start)
{
    for (const int l : below) {
        cut.emplace_back(loss, l);
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
bool PixelWatch::observe(int iteration, double value, const double* point, std::size_t n)
{
    const double r = normalisedLoss(value, criterion.floorOfLoss(), criterion.startAboveFloor());
    return observe(iteration, value, point, n, r, 1.0 / r);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void PixelWatch::observeBelow(int iteration, double value, const double* point, std::size_t n, double r,
                              double inverseOfR)
{
    for (std::size_t e = 0; e < cut.size(); e++) {
        cut[e].add(r, inverseOfR);
        if (e < stood.size() && iteration == below[e]) {
            stood[e].iterations = iteration;
            stood[e].x0 = recorded(point[0]);
            stood[e].x1 = recorded(n > 1 ? point[1] : std::nan(""));
            stood[e].value = recorded(value);
        }
    }
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
AtlasPixel PixelWatch::finish(bool converged, int iterations, const double* last, std::size_t n, double value,
                              AtlasPixel* atBelow)
{
    record.outcome = diverged ? Outcome::Diverged : converged ? Outcome::Converged : Outcome::Limit;
    record.iterations = iterations;
    record.x0 = recorded(last[0]);
    record.x1 = recorded(n > 1 ? last[1] : std::nan(""));
    record.value = recorded(value);
    criterion.finish(diverged, record);
    // A run that ended by a smaller limit is that limit's run; one that went
    // on was at that limit there.
    for (std::size_t e = 0; e < stood.size(); e++) {
        const bool ended = record.iterations <= below[e];
        atBelow[e] = ended ? record : stood[e];
        cut[e].finish(ended && diverged, atBelow[e]);
    }
    return record;
}

} // namespace adamopt::app
