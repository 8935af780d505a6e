// atlas zoom: a sequence of maps, each FACTOR times narrower on both axes
// than the one before, about a point (--about X,Y; by default the first
// map's centre, the middle of a log axis taken in its logarithms) or, with
// --recentre, about the border pixel of the map before that lies nearest
// its centre (in pixels; the first in row order of those as near).
//
//   atlas zoom [atlas's options] --npy FILE [--levels N] [--factor F]
//              [--about X,Y | --recentre]
//
// Level K is written to FILE with -K before its .npy (and the PNG's, if
// asked, likewise), with its provenance beside it. Each level prints what
// atlas --dimension prints, and the zoom ends with a table of the levels'
// axes and dimensions and the pooled dimension: the median of the local
// slopes of every level (the literature's pooling over a zoom). It stops,
// and says so, at the first level whose axes' values would not all be
// distinct in double precision. Run again with the same arguments, it
// reads the levels already written (their provenance the same) and resumes
// the one that was interrupted from its tiles.
#ifndef ADAMOPT_TOOLS_ATLASZOOM_H
#define ADAMOPT_TOOLS_ATLASZOOM_H

#include <app/atlasdimension.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

struct ZoomSettings {
    int levels = 6;
    double factor = 4.0;
    bool about = false;
    double aboutX = 0.0;
    double aboutY = 0.0;
    bool recentre = false;
};

struct ZoomMap {
    adamopt::app::AtlasAxis x, y;
    adamopt::app::MapSize size;
    adamopt::app::Border border = adamopt::app::Border::Trainable;
    adamopt::app::BoxSizes boxes;
    adamopt::app::BasinsOf basins;
};

// Takes zoom's own options (with their values) out of words; empty, or why
// one is refused.
std::string takeZoomOptions(std::vector<std::string>& words, ZoomSettings& zoom);

// The axis zoom.factor times narrower about centre (in the logarithms on a
// log axis).
adamopt::app::AtlasAxis zoomedAxis(const adamopt::app::AtlasAxis& axis, double centre,
                                   const ZoomSettings& zoom);

// The middle of an axis (in the logarithms on a log axis).
double middleOf(const adamopt::app::AtlasAxis& axis);

// The values (x, y) of the border pixel nearest the map's centre into
// centre; false if the map has no border.
bool nearestBorder(const std::vector<adamopt::app::AtlasPixel>& pixels, const ZoomMap& map,
                   std::array<double, 2>& centre);

// FILE with -K before its extension, if it has one.
std::string levelName(const std::string& name, int level);

struct ZoomLevel {
    adamopt::app::AtlasAxis x, y;
    adamopt::app::BoxDimension dimension;
};

// The table of the levels and the pooled dimension, on standard output.
void printZoom(const std::vector<ZoomLevel>& levels);

// Makes level's map over the axes x and y (or reads it, kept by an earlier
// run): 0 with its records in pixels, zoomStops where the axes' values are
// not all distinct in double precision, or the exit status to end with.
using LevelMaker =
    std::function<int(int level, const adamopt::app::AtlasAxis& x, const adamopt::app::AtlasAxis& y,
                      std::vector<adamopt::app::AtlasPixel>& pixels)>;
constexpr int zoomStops = -1;

// The zoom's levels, then its table; the exit status.
int runZoom(const ZoomSettings& zoom, const ZoomMap& first, const LevelMaker& make);

#endif
