// What the atlas watches in a pixel's run, iteration by iteration, whether
// the run is alone (Atlas::pixel, through Solve's observer) or in a lane
// beside others (atlaslanes.cpp): divergence, the trainability criterion
// (app/atlas.h) and the records of the runs cut at the smaller limits; and
// the pixel's record when the run ends. One bookkeeping for both, so that
// their records are the same bytes.
#ifndef ADAMOPT_APP_ATLASWATCH_H
#define ADAMOPT_APP_ATLASWATCH_H

#include "atlas.h"
#include "atlasloss.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace adamopt::app {

// The trainability criterion's sums over a run's normalised losses
// (app/atlas.h), added iteration by iteration.
class Criterion {
public:
    // f at the start and f*, the loss's floor.
    struct Loss {
        double start;
        double floor;
    };

    Criterion(Loss loss, int iterationLimit)
        : floor(loss.floor),
          loss0(loss.start - loss.floor),
          defined(loss0 > 0.0 && std::isfinite(loss0)),
          limit(iterationLimit)
    {
    }

    // After the next iteration, f's normalised loss r (normalisedLoss) and
    // 1 / r; none beyond the limit.
    void add(double r, double inverseOfR)
    {
        if (defined && count < limit) {
            put(r, inverseOfR);
        }
    }
    // The floor, and f at the start less it, as the loss is normalised.
    [[nodiscard]] double floorOfLoss() const { return floor; }
    [[nodiscard]] double startAboveFloor() const { return loss0; }

    // After the run's last iteration: how it ended, into the record.
    void finish(bool diverged, AtlasPixel& record)
    {
        if (!defined) {
            record.trainable = Trainable::Undefined;
            record.measure = std::numeric_limits<double>::quiet_NaN();
            return;
        }
        const long remaining = limit - count;
        const double fill = diverged ? clip : count > 0 ? slot(count - 1) : 1.0;
        if (remaining > 0) {
            sum += static_cast<double>(remaining) * fill;
            inverse += static_cast<double>(remaining) * (1.0 / fill);
            for (long k = 0; k < std::min<long>(remaining, window); k++) {
                slot(count++) = fill;
            }
        }
        const long kept = std::min<long>(count, window);
        double mean = 0.0;
        for (long k = count - kept; k < count; k++) {
            mean += slot(k);
        }
        mean = mean / static_cast<double>(kept);
        record.trainable = mean < 1.0 ? Trainable::Trainable : Trainable::Divergent;
        record.measure = record.trainable == Trainable::Trainable ? -sum : inverse;
    }

private:
    double& slot(long k) { return last[static_cast<std::size_t>(k % window)]; }

    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    void put(double r, double inverseOfR)
    {
        // slot(count), the window's next, without a division.
        last[next] = r;
        next = next + 1 == window ? 0 : next + 1;
        count++;
        sum += r;
        inverse += inverseOfR;
    }

    static constexpr double clip = lossClip;
    static constexpr long window = 20;
    double floor;
    double loss0;
    bool defined;
    long limit;
    long count = 0;
    std::size_t next = 0; // count % window while iterations are added
    double sum = 0.0;
    double inverse = 0.0;
    std::array<double, window> last{};
};

class PixelWatch {
public:
    // record: the pixel's axis values; loss: f at the start and f*; limit:
    // the run's iteration limit; below: the smaller limits (atlas
    // --limits), whose records are kept when keepBelow.
    PixelWatch(const AtlasPixel& start, Criterion::Loss loss, int limit, const std::vector<int>& limits,
               bool keepBelow);

    // After iteration with value at point (n coordinates): false once the
    // run diverged, which ends it. (Solve's observer's first two, in order.)
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    bool observe(int iteration, double value, const double* point, std::size_t n);
    // The same with value's normalised loss (normalisedLoss) and its
    // inverse computed already, in lanes beside other runs'.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    bool observe(int iteration, double value, const double* point, std::size_t n, double r, double inverseOfR)
    {
        diverged = !(std::fabs(value) <= bound);
        criterion.add(r, inverseOfR);
        if (!cut.empty()) {
            observeBelow(iteration, value, point, n, r, inverseOfR);
        }
        return !diverged;
    }

    // The floor and f at the start less it, as the criterion normalises f.
    [[nodiscard]] double floorOfLoss() const { return criterion.floorOfLoss(); }
    [[nodiscard]] double startAboveFloor() const { return criterion.startAboveFloor(); }

    // The record of the run that ended after iterations at last (n
    // coordinates) with value there, converged or not; with atBelow, the
    // records of the runs cut at each smaller limit go there.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    AtlasPixel finish(bool converged, int iterations, const double* last, std::size_t n, double value,
                      AtlasPixel* atBelow);

private:
    // The runs cut at the smaller limits, after the iteration.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    void observeBelow(int iteration, double value, const double* point, std::size_t n, double r,
                      double inverseOfR);

    AtlasPixel record;
    double bound; // |f| above it: diverged
    bool diverged = false;
    Criterion criterion;
    const std::vector<int>& below;
    // The runs cut at each smaller limit: their criteria, and where they
    // stood at their last iteration.
    std::vector<Criterion> cut;
    std::vector<AtlasPixel> stood;
};

} // namespace adamopt::app

#endif
