// The box-counting dimension of an atlas's border.
//
// The border separates classes of pixels (--border):
//   trainable  trainable | divergent (| undefined), the literature's
//              criterion (app/atlas.h); the default: its border does not
//              move with the iteration limit;
//   converged  converged | not;
//   outcome    converged | at the limit | diverged: a border that also
//              follows a contour of the time to converge, which moves with
//              the limit;
//   basin      the minimum a run ends in, as the picture by basin groups
//              them (app/atlascolours.h), | diverged.
// A border pixel is one whose right or upper neighbour is of another class:
// one pixel a crossing, so that a straight border is one line of pixels.
//
// N(s) counts the boxes of s×s pixels that hold a border pixel, for
// s = MIN, 2·MIN, 4·MIN, … up to MAX (--boxes MIN:MAX; by default 4 pixels,
// above the pixel scale, to the largest such size at most an eighth of the
// map's smaller side). Only whole boxes count: from a grid's origin the
// region is the whole boxes of the largest size, and every smaller size
// tiles that same region, so that no size meets the map's edges and each
// N(s) counts the same part of the map. Sixteen origins,
// (a·MAX/4, b·MAX/4) for a, b = 0 … 3 (those whose region holds a border
// pixel), give a least-squares slope of log N(s) against log(1/s) each:
// the dimension is their mean, and its error the root of the sum of the
// squares of their standard deviation and of the mean of their fits'
// standard errors. The local slopes, (mean log N(s) − mean log N(2s))/log 2
// over the origins, hold steady when each lies within 0.1 of the
// dimension; if one does not, N(s) is no power law over these sizes and the
// number is not a dimension. N(s) is printed at the first origin, the
// map's bottom left corner.
#ifndef ADAMOPT_APP_ATLASDIMENSION_H
#define ADAMOPT_APP_ATLASDIMENSION_H

#include "atlas.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace adamopt::app {

enum class Border { Trainable, Converged, Outcome, Basin };

// Reads trainable, converged, outcome or basin; false, with why, if not one.
bool readBorder(const std::string& text, Border& border, std::string& why);
std::string borderName(Border border);
// The words of the classes a border separates: "trainable | divergent".
std::string borderClasses(Border border);

using PixelClass = std::uint32_t;

// What the basin border needs beside the records: the landscape's known
// minima and the larger side of its box (Atlas's knownMinima, boxWidth).
struct BasinsOf {
    std::vector<std::array<double, 2>> knownMinima;
    double boxWidth = 2.0;
};

// The known minima and box width a map's provenance (Atlas::provenance)
// holds; false if json holds none.
bool basinsOfProvenance(const std::string& json, BasinsOf& basins);

// Each pixel's class under that border, row 0 first.
std::vector<PixelClass> classesOf(const std::vector<AtlasPixel>& pixels, Border border,
                                  const BasinsOf& basins = {});

// The box sizes asked for; 0 for the default.
struct BoxSizes {
    int smallest = 0;
    int largest = 0;
};
// Reads MIN:MAX, whole numbers with 1 ≤ MIN and 2·MIN ≤ MAX; false, with
// why, if not.
bool readBoxes(const std::string& text, BoxSizes& sizes, std::string& why);

struct BoxDimension {
    bool measured = false; // two sizes or more, a border, and a grid origin
    std::string why;       // why not, if not
    double dimension = 0.0;
    double error = 0.0;
    double residual = 0.0;    // root mean square of the first origin's fit's misses in log N
    bool steady = false;      // two local slopes or more, each within 0.1 of the dimension
    std::vector<int> sizes;   // s, in pixels
    std::vector<long> counts; // N(s) at the first origin
    std::vector<double> localSlopes;
    int origins = 0; // grid origins measured
    long border = 0; // border pixels in the map
};
BoxDimension boxDimension(const std::vector<PixelClass>& classes, MapSize size, BoxSizes asked = {});

} // namespace adamopt::app

#endif
