// The atlas's picture: a colour for every pixel of a map, and the key that
// says what each colour means.
//
// The last points are grouped into minima as multistart groups them: the
// landscape's known minima first (the global ones first), then each last
// point that lies within a hundredth of the box's width of no group's first
// point starts a group of its own, in pixel order; the first twelve groups
// have a hue each, the others share one ("other minima").
//   By outcome (the default): a converged pixel has its minimum's hue, the
//     darker the fewer its iterations (shaded by log(iterations)/log(limit));
//     a diverged one is dark red, the lighter the later it diverged; one at
//     the limit is grey.
//   By basin: every pixel that did not diverge has the hue of the minimum its
//     last point lies at, converged or not (lighter when at the limit); a
//     diverged one is dark red as above.
//   By trainability (the criterion of atlas.h, as the literature draws its
//     maps): a trainable pixel is blue, the lighter the larger its mean
//     normalised loss over the run (−measure / limit); a divergent one red,
//     the lighter the larger its mean 1/r (measure / limit: it diverged
//     later, or slowly); an undefined one grey.
#ifndef ADAMOPT_APP_ATLASCOLOURS_H
#define ADAMOPT_APP_ATLASCOLOURS_H

#include "atlas.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace adamopt::app {

using Rgb = std::array<std::uint8_t, 3>;

enum class Colouring { Outcome, Basin, Trainable };

// What the picture is drawn from beside the pixels.
struct PictureOf {
    Colouring colouring = Colouring::Outcome;
    std::vector<std::array<double, 2>> knownMinima; // the landscape's, the global ones first
    double boxWidth = 2.0;                          // the larger side of the problem's box
    int limit = 1000;                               // the runs' iteration limit
};

// A colour's meaning, for the picture's key.
struct KeyEntry {
    Rgb colour;
    std::string meaning; // "converged near (0, 0)", "diverged", ...
    long pixels;
};

struct Picture {
    std::vector<Rgb> colours; // row 0 at the bottom, as the records
    std::vector<KeyEntry> key;
};

Picture atlasPicture(const std::vector<AtlasPixel>& pixels, const PictureOf& of);

// Each pixel's group as the picture by basin groups them: the groups of the
// converged runs' last points (after the known minima), and each other run
// that did not diverge in the group nearest its last point; noBasin for a
// run that diverged or whose last point is not finite.
constexpr std::size_t noBasin = static_cast<std::size_t>(-1);
std::vector<std::size_t> basinGroups(const std::vector<AtlasPixel>& pixels,
                                     const std::vector<std::array<double, 2>>& knownMinima, double boxWidth);

// The colour as RRGGBB in hex.
std::string hexColour(const Rgb& colour);

} // namespace adamopt::app

#endif
