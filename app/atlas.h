// The atlas: a map of runs over two numbers of a run, each pixel one run.
// The two numbers are any of the method's numeric parameters (alpha, beta1,
// momentum, weight-decay, ...), the tolerance, the noise's sigma, or a
// coordinate of the start (x, y: a basin map); every other option is the
// shared options' (app/options.h), the same for every pixel. The problem is
// the options' landscape or function, or one of any dimension set with
// setProblem (x and y are then its start's coordinates 0 and 1).
//
// Pixel (i, j), column i from the left and row j from the bottom of a map W
// pixels wide and H high, runs with the values at its centre:
//   linear axis:       FROM + (TO − FROM)·((i + 0.5)/W)
//   logarithmic axis:  exp(log FROM + (log TO − log FROM)·((i + 0.5)/W))
// (exp and log the portable ones, so a map's values are the same bits on
// every machine), from the start (--start, or the first getSample after
// srand(100), as explore's), at most --limit iterations (1,000 by default).
// Its run is explore's with those two values given as C hex floats, so
// `explore` replays any pixel bit for bit; it ends in one of three outcomes:
//   Converged  the stopping rule held (the RMS gradient below the tolerance);
//   Diverged   the value at an iteration was not finite or |f| grew past
//              1e6·max(1, |f(start)|): the run stops there;
//   Limit      neither, after --limit iterations.
// Maps are the same bytes on any number of threads: the pixels share
// nothing, and each result goes to its own place.
#ifndef ADAMOPT_APP_ATLAS_H
#define ADAMOPT_APP_ATLAS_H

#include "options.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace adamopt::app {

// One axis, read from NAME:FROM:TO or NAME:FROM:TO:log.
struct AtlasAxis {
    std::string name;
    double from = 0.0;
    double to = 1.0;
    bool logarithmic = false;

    // The value at the centre of cell i of count.
    double value(int i, int count) const;
};

// Reads an axis; false, with why, if text is not NAME:FROM:TO[:log] with
// finite FROM and TO (both above 0 on a log axis).
bool readAxis(const std::string& text, AtlasAxis& axis, std::string& why);

enum class Outcome : std::uint8_t { Converged = 0, Limit = 1, Diverged = 2 };

// A map's size in pixels.
struct MapSize {
    int width = 256;
    int height = 256;
};

// Rows first .. first + count − 1 of a map.
struct RowRange {
    int first = 0;
    int count = 0;
};

// A pixel's record, the fields of the .npy file's structured array.
struct AtlasPixel {
    double px = 0.0; // the x axis's value
    double py = 0.0; // the y axis's value
    Outcome outcome = Outcome::Limit;
    std::int32_t iterations = 0;
    double x0 = 0.0;    // the last point (its first two coordinates; x1 NaN
    double x1 = 0.0;    // for a problem of one)
    double value = 0.0; // f there
};

class Atlas {
public:
    // shared: the shared options as given (without the program's name).
    Atlas(std::vector<std::string> shared, AtlasAxis x, AtlasAxis y, MapSize size);

    // Every pixel runs on a problem that make gives (one a thread; make may
    // give the same one each time for a map on one thread) in place of the
    // options' landscape, from the start from (its dimension's numbers), or
    // if from is empty from the first getSample after srand(100). Before
    // check().
    void setProblem(std::function<std::shared_ptr<Problem>()> make, std::vector<double> from);

    // Empty if the map can be made: the shared options are good, each axis
    // names a number of the run, and every pixel's values are taken as they
    // are (none refused, none ignored as not positive). Otherwise why not.
    std::string check();

    // The record of pixel (i, j); for one thread of many, each with a
    // problem of its own (problem() gives one).
    AtlasPixel pixel(int i, int j, const std::shared_ptr<Problem>& problem) const;
    std::shared_ptr<Problem> problem() const;

    // Every pixel, row 0 first (the bottom edge), on the given number of
    // threads; progress(done) is called now and then from the threads, under
    // a lock.
    std::vector<AtlasPixel> map(int threads, const std::function<void(long)>& progress = nullptr) const;
    // The pixels of some rows only, in the same order: a tile of the map, the
    // same records as the map's.
    std::vector<AtlasPixel> tile(RowRange range, int threads,
                                 const std::function<void(long)>& progress = nullptr) const;

    MapSize size() const { return {columns, rows}; }

    // After check(): the landscape's known minima (none for a typed
    // function), the larger side of the problem's box and the runs'
    // iteration limit, for the picture.
    const std::vector<std::array<double, 2>>& knownMinima() const { return minima; }
    double boxWidth() const { return widest; }
    int limit() const { return iterationLimit; }

private:
    // The options of a run with these two values; why one is refused, if
    // it is and why is given.
    Options optionsFor(double px, double py, std::string* why = nullptr) const;
    // Why an axis names no number of the chosen method's runs, or empty.
    std::string checkAxes(const MethodRow& method) const;
    // Why a corner pixel's run is refused or ignores a value, or empty.
    std::string checkCorners() const;
    // The start of the pixel with these two values.
    std::vector<double> startFor(double px, double py) const;

    std::vector<std::string> shared;
    AtlasAxis x, y;
    int columns, rows;
    Options base{"atlas", true};
    std::vector<double> start;                     // the run's start without a start axis
    std::function<std::shared_ptr<Problem>()> own; // setProblem's, or empty
    std::vector<double> givenStart;                // setProblem's
    std::vector<std::array<double, 2>> minima;
    double widest = 0.0;
    int iterationLimit = 0;
};

// The records as a NumPy .npy file (format 1.0), a structured array of
// shape (H, W), little-endian whatever the machine: px, py <f8, outcome u1,
// iterations <i4, x0, x1, value <f8, packed.
std::string npyFile(const std::vector<AtlasPixel>& pixels, MapSize size);
// The file's two parts: its header for a map of that size, and the records.
std::string npyHeader(MapSize size);
std::string npyRecords(const std::vector<AtlasPixel>& pixels);

// The box-counting dimension of the boundary between outcomes: the pixels
// with a neighbour (left, right, above or below) of another outcome, counted
// in boxes of s×s pixels for s = 2, 4, 8, ... up to min(W, H)/8, and the
// least-squares slope of log N(s) against log(1/s).
struct BoxDimension {
    bool measured = false; // at least two box sizes, and a boundary
    double dimension = 0.0;
    double residual = 0.0; // root mean square of the fit's residuals in log N
    int smallest = 0;      // box sizes, in pixels
    int largest = 0;
    int sizes = 0;
    long boundary = 0; // boundary pixels
};
BoxDimension boxDimension(const std::vector<AtlasPixel>& pixels, MapSize size);

} // namespace adamopt::app

#endif
