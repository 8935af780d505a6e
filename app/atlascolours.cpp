#include "atlascolours.h"

#include <adamopt/portablemaths.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace adamopt::app {

namespace {

// Twelve hues that stay apart from each other, from grey and from red.
const std::array<Rgb, 12> hues{{{31, 119, 180},
                                {44, 160, 44},
                                {255, 127, 14},
                                {148, 103, 189},
                                {23, 190, 207},
                                {188, 189, 34},
                                {140, 86, 75},
                                {227, 119, 194},
                                {0, 90, 50},
                                {70, 50, 140},
                                {180, 140, 0},
                                {0, 140, 140}}};
const Rgb otherHue{105, 120, 60};
const Rgb limitGrey{154, 154, 154};
const Rgb divergedEarly{90, 0, 0};
const Rgb divergedLate{255, 176, 176};

// a + (b − a)·t for each channel, t in [0, 1].
Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    Rgb c{};
    for (std::size_t k = 0; k < 3; k++) {
        c[k] = static_cast<std::uint8_t>(std::lround(a[k] + (b[k] - a[k]) * t));
    }
    return c;
}

// How late in the run: log(iterations)/log(limit), 0 at one iteration and
// 1 at the limit.
double lateness(int iterations, int limit)
{
    if (limit <= 1 || iterations <= 1) {
        return 0.0;
    }
    return std::min(1.0, portable::log(iterations) / portable::log(limit));
}

std::string keyNumber(double v)
{
    std::array<char, 32> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.4g", v);
    return buffer.data();
}

// The groups of last points: each group's first point, and its count.
struct Groups {
    std::vector<std::array<double, 2>> firsts;
    std::vector<long> counts;
    double tolerance;

    // The group whose first point is nearest (x, y); the first such.
    std::size_t nearest(double x, double y) const
    {
        std::size_t best = 0;
        for (std::size_t g = 1; g < firsts.size(); g++) {
            if (std::hypot(firsts[g][0] - x, firsts[g][1] - y) <
                std::hypot(firsts[best][0] - x, firsts[best][1] - y)) {
                best = g;
            }
        }
        return best;
    }

    // The group of (x, y), a new one if it lies near none.
    std::size_t of(double x, double y)
    {
        for (std::size_t g = 0; g < firsts.size(); g++) {
            if (std::hypot(firsts[g][0] - x, firsts[g][1] - y) <= tolerance) {
                return g;
            }
        }
        firsts.push_back({x, y});
        counts.push_back(0);
        return firsts.size() - 1;
    }
};

Rgb hueOf(std::size_t group)
{
    return group < hues.size() ? hues[group] : otherHue;
}

} // namespace

std::string hexColour(const Rgb& colour)
{
    std::array<char, 8> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%02x%02x%02x", colour[0], colour[1], colour[2]);
    return buffer.data();
}

namespace {

bool placed(const AtlasPixel& p)
{
    return std::isfinite(p.x0) && std::isfinite(p.x1);
}

// The basin of a pixel that did not diverge: a converged run's group, and
// the group nearest any other run's last point (once there are groups).
std::size_t basinOf(const AtlasPixel& p, Groups& groups)
{
    const bool converged = p.outcome == Outcome::Converged;
    return !converged && !groups.firsts.empty() ? groups.nearest(p.x0, p.x1) : groups.of(p.x0, p.x1);
}

// The groups of the converged runs' last points, after the known minima.
Groups convergedGroups(const std::vector<AtlasPixel>& pixels,
                       const std::vector<std::array<double, 2>>& knownMinima, double boxWidth)
{
    Groups groups{knownMinima, std::vector<long>(knownMinima.size(), 0), 0.01 * boxWidth};
    for (const AtlasPixel& p : pixels) {
        if (p.outcome == Outcome::Converged && placed(p)) {
            groups.of(p.x0, p.x1);
        }
    }
    return groups;
}

// The colour of a pixel that did not diverge, counted in its group.
Rgb groupColour(const AtlasPixel& p, const PictureOf& of, Groups& groups)
{
    const bool converged = p.outcome == Outcome::Converged;
    const bool byBasin = of.colouring == Colouring::Basin;
    const std::size_t g = byBasin ? basinOf(p, groups) : groups.of(p.x0, p.x1);
    groups.counts[g]++;
    const Rgb hue = hueOf(g);
    const Rgb white{255, 255, 255};
    if (!byBasin) {
        return mix(hue, white, 0.7 * lateness(p.iterations, of.limit));
    }
    return converged ? hue : mix(hue, white, 0.45);
}

// The key's entries for the groups, the first twelve each with its hue.
void groupKey(const Groups& groups, const std::string& what, std::vector<KeyEntry>& key)
{
    long others = 0;
    for (std::size_t g = 0; g < groups.firsts.size(); g++) {
        if (g >= hues.size()) {
            others += groups.counts[g];
        } else if (groups.counts[g] > 0) {
            key.push_back(
                {hues[g],
                 what + " (" + keyNumber(groups.firsts[g][0]) + ", " + keyNumber(groups.firsts[g][1]) + ")",
                 groups.counts[g]});
        }
    }
    if (others > 0) {
        key.push_back({otherHue, what + " other minima", others});
    }
}

// By trainability: blue, lighter the larger the mean normalised loss
// (−measure / limit, at most 1), red, lighter the larger the mean of 1/r
// (measure / limit: the later and slower it diverged), grey where undefined.
Picture trainabilityPicture(const std::vector<AtlasPixel>& pixels, int limit)
{
    const Rgb blue{8, 48, 107};
    const Rgb red{103, 0, 13};
    const Rgb white{255, 255, 255};
    const auto shade = [limit](double sum) {
        const double mean = sum / std::max(limit, 1);
        return 0.8 * (mean >= 0.0 && mean <= 1.0 ? mean : 1.0);
    };
    Picture picture;
    std::array<long, 3> counts{};
    for (const AtlasPixel& p : pixels) {
        counts.at(static_cast<std::size_t>(p.trainable))++;
        picture.colours.push_back(p.trainable == Trainable::Trainable   ? mix(blue, white, shade(-p.measure))
                                  : p.trainable == Trainable::Divergent ? mix(red, white, shade(p.measure))
                                                                        : limitGrey);
    }
    const std::array<KeyEntry, 3> entries{
        KeyEntry{blue, "trainable (lighter: a larger mean loss)", counts[1]},
        {red, "divergent (lighter: later and slower)", counts[0]},
        {limitGrey, "undefined", counts[2]}};
    for (const KeyEntry& entry : entries) {
        if (entry.pixels > 0) {
            picture.key.push_back(entry);
        }
    }
    return picture;
}

} // namespace

Picture atlasPicture(const std::vector<AtlasPixel>& pixels, const PictureOf& of)
{
    if (of.colouring == Colouring::Trainable) {
        return trainabilityPicture(pixels, of.limit);
    }
    Picture picture;
    long limited = 0;
    long diverged = 0;
    // By basin, the minima are those of the converged runs, and every other
    // last point goes to the nearest of them.
    const bool byBasin = of.colouring == Colouring::Basin;
    Groups groups =
        byBasin ? convergedGroups(pixels, of.knownMinima, of.boxWidth)
                : Groups{of.knownMinima, std::vector<long>(of.knownMinima.size(), 0), 0.01 * of.boxWidth};
    picture.colours.reserve(pixels.size());
    for (const AtlasPixel& p : pixels) {
        if (p.outcome == Outcome::Diverged || !placed(p)) {
            picture.colours.push_back(mix(divergedEarly, divergedLate, lateness(p.iterations, of.limit)));
            diverged++;
        } else if (p.outcome == Outcome::Limit && !byBasin) {
            picture.colours.push_back(limitGrey);
            limited++;
        } else {
            picture.colours.push_back(groupColour(p, of, groups));
        }
    }
    groupKey(groups, byBasin ? "ends in the basin of" : "converged near", picture.key);
    if (limited > 0) {
        picture.key.push_back({limitGrey, "at the limit", limited});
    }
    if (diverged > 0) {
        picture.key.push_back({divergedEarly, "diverged (lighter: later)", diverged});
    }
    return picture;
}

std::vector<std::size_t> basinGroups(const std::vector<AtlasPixel>& pixels,
                                     const std::vector<std::array<double, 2>>& knownMinima, double boxWidth)
{
    Groups groups = convergedGroups(pixels, knownMinima, boxWidth);
    std::vector<std::size_t> basins(pixels.size(), noBasin);
    for (std::size_t k = 0; k < pixels.size(); k++) {
        const AtlasPixel& p = pixels[k];
        if (p.outcome != Outcome::Diverged && placed(p)) {
            basins[k] = basinOf(p, groups);
        }
    }
    return basins;
}

} // namespace adamopt::app
