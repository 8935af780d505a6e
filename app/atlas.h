// The atlas: a map of runs over two numbers of a run, each pixel one run.
// The two numbers are any of the method's numeric parameters (alpha, beta1,
// momentum, weight-decay, ...), the tolerance, the noise's sigma, a
// coordinate of the start (x, y: a basin map), a named constant of the
// typed function that --let defines (an axis that names both a constant and
// a number of the run is refused), or a coordinate group's step size or
// start offset (alpha.GROUP, offset.GROUP: a network's layer, the pixel's
// --alpha GROUP=A or --offset GROUP=V); every other option is the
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
// Its run is explore's with those two values set in its description
// (app/rundescription.h) as they are, and replayed as C hex floats (a
// constant's as a later --let NAME=VALUE), so
// `explore` replays any pixel bit for bit; it ends in one of three outcomes:
//   Converged  the stopping rule held (the RMS gradient below the tolerance);
//   Diverged   the value at an iteration was not finite or |f| grew past
//              1e6·max(1, |f(start)|): the run stops there;
//   Limit      neither, after --limit iterations.
// Beside its outcome each pixel has the trainability criterion of the
// literature on fractal trainability borders. Its normalised loss after
// iteration t is r_t = (f_t − f*)/(f_0 − f*), f* the landscape's global
// minimum value (0 for a typed function or a problem of setProblem's,
// whose minimum is not known), r_t
// taken as 10⁶ where it is above 10⁶ or not a number; a run that stopped
// early is taken on to the limit T as if its last r stayed (converged) or
// as 10⁶ (diverged). The run is trainable when the mean of its last
// min(20, T) values of r is below 1, divergent otherwise, and undefined where
// f_0 − f* is not above 0 (or not finite); its measure, continuous across
// the border, is −Σ r_t over t = 1 … T where trainable and Σ 1/r_t where
// divergent (NaN where undefined), so that the border is its change of
// sign. The run itself is explore's all the same: the criterion reads its
// values.
// Maps are the same bytes on any number of threads: the pixels share
// nothing, and each result goes to its own place.
//
// A map is made in tiles, blocks of at most 64×64 pixels (tilesOf), so that
// a long map can keep each finished tile and resume; the threads take the
// pixels of the tiles one at a time, so that a map one row high uses every
// thread as well as a square one.
#ifndef ADAMOPT_APP_ATLAS_H
#define ADAMOPT_APP_ATLAS_H

#include "atlaslanes.h"
#include "options.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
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
enum class Trainable : std::uint8_t { Divergent = 0, Trainable = 1, Undefined = 2 };

// A map's size in pixels.
struct MapSize {
    int width = 256;
    int height = 256;
};

// A block of a map: columns column .. column + width − 1 of rows
// row .. row + height − 1.
struct Tile {
    int column = 0;
    int row = 0;
    int width = 0;
    int height = 0;
};

// The side of a map's tiles, in pixels.
constexpr int tileSide = 64;

// The map's tiles of at most wide×high pixels, from the bottom left, a row
// of tiles after another: every pixel in one of them. They depend on the
// map's size alone, never on the number of threads.
std::vector<Tile> tilesOf(MapSize size, int wide = tileSide, int high = tileSide);

// A pixel's record, the fields of the .npy file's structured array; a NaN
// of x0, x1, value or measure is always the one quiet NaN
// (numeric_limits<double>::quiet_NaN(): its sign and payload are the
// machine's and the compiler's, not the run's).
struct AtlasPixel {
    double px = 0.0; // the x axis's value
    double py = 0.0; // the y axis's value
    Outcome outcome = Outcome::Limit;
    std::int32_t iterations = 0;
    double x0 = 0.0;    // the last point (its first two coordinates; x1 NaN
    double x1 = 0.0;    // for a problem of one)
    double value = 0.0; // f there
    Trainable trainable = Trainable::Undefined;
    double measure = 0.0; // NaN where trainable is Undefined
};

// What a long computation is told and asks.
struct MapControl {
    // Once not 0, no pixel more is begun and the tiles in hand are
    // abandoned (none of them is finished). An int, which every machine
    // here stores without a lock, so that a signal handler may set it.
    const std::atomic<int>* stop = nullptr;
    // Called under a lock as each tile is done, with its place in the
    // list of tiles and its records (a row of the tile after another,
    // from its bottom), followed by those of each smaller limit in turn.
    std::function<void(std::size_t, const std::vector<AtlasPixel>&)> finished;
    // Called under a lock after finished, with the pixels of the tiles
    // done so far.
    std::function<void(long)> progress;
};

class Atlas {
public:
    // shared: the shared options as given (without the program's name).
    Atlas(std::vector<std::string> shared, AtlasAxis x, AtlasAxis y, MapSize size);
    // The atlas of run, a description filled directly (Python's atlas()):
    // the options as given are its words (optionWords).
    static Atlas ofRun(const RunDescription& run, AtlasAxis x, AtlasAxis y, MapSize size);

    // Every pixel runs on a problem that make gives (one a thread; make may
    // give the same one each time for a map on one thread) in place of the
    // options' landscape, from the start from (its dimension's numbers), or
    // if from is empty from the first getSample after srand(100). Before
    // check().
    void setProblem(std::function<std::shared_ptr<Problem>()> make, std::vector<double> from);

    // Empty if the map can be made: the shared options are good, each axis
    // names a number of the run, no two pixels of an axis have the same
    // value in double precision, and every pixel's values are taken as they
    // are (none refused, none ignored as not positive). Otherwise why not.
    std::string check();

    // The record of pixel (i, j); for one thread of many, each with a
    // problem of its own (problem() gives one). Once *stop is true the run
    // ends at its next iteration, and its record is not the pixel's. With
    // atBelow, the records of the same run cut at each smaller limit go
    // there (as many as limitsBelow()): each the record of a run with that
    // limit, outcome, last point and trainability.
    AtlasPixel pixel(int i, int j, const std::shared_ptr<Problem>& problem,
                     const std::atomic<int>* stop = nullptr, AtlasPixel* atBelow = nullptr) const;

    // The records of the pixels at cells (column, row), in that order, on
    // this thread (the page's): pixel(i, j, problem)'s each, in lanes where
    // they serve.
    std::vector<AtlasPixel> pixels(const std::vector<std::array<int, 2>>& cells,
                                   const std::shared_ptr<Problem>& problem) const;

    // Limits below the runs' own, each map's records at each from the same
    // runs (atlas --limits): before check(), which refuses them unless they
    // are whole numbers from 1, ascending, below the runs' limit.
    void setLimitsBelow(std::vector<int> limits) { below = std::move(limits); }
    const std::vector<int>& limitsBelow() const { return below; }
    std::shared_ptr<Problem> problem() const;

    // The pixels' runs in the lanes of the vector unit (atlaslanes.h): 0,
    // the default, the widest the machine runs; 1 none; 2, 4 or 8 that
    // width. Any other width, or one the machine cannot run, throws
    // std::invalid_argument. A map is the same bytes at every width: lanes
    // change its speed only. Runs that lanes do not serve (--maths system
    // among them) run alone whatever the width.
    void setLanes(int width);
    // The width that a map of these runs uses: 1 where lanes do not serve
    // them. After check().
    int lanes() const;
    // Why the map's runs go alone whatever the width (--maths system, or a
    // method or landscape that lanes do not serve), or empty. After check().
    std::string whyAlone() const;

    // The given tiles on the given number of threads; false if stopped
    // before every tile was done.
    bool compute(const std::vector<Tile>& tiles, int threads, const MapControl& control) const;

    // Every pixel, row 0 first (the bottom edge), on the given number of
    // threads; progress(done) as in Control.
    std::vector<AtlasPixel> map(int threads, const std::function<void(long)>& progress = nullptr) const;
    // The pixels of one block only, a row of it after another from its
    // bottom: the same records as the map's there.
    std::vector<AtlasPixel> block(Tile tile, int threads, const MapControl& control = {}) const;

    // What made the map, as a JSON object: the project's version, the
    // method and every parameter's value, the landscape, the options as
    // given, the axes, size, limit, tolerance, start, maths, the classes
    // the boundary separates and the tile side. After check(). With limit,
    // of the map of the runs cut at that smaller limit.
    std::string provenance(const std::string& border, int limit = 0) const;

    MapSize size() const { return {columns, rows}; }

    // After check(): the landscape's known minima (none for a typed
    // function), the larger side of the problem's box and the runs'
    // iteration limit, for the picture.
    const std::vector<std::array<double, 2>>& knownMinima() const { return minima; }
    double boxWidth() const { return widest; }
    int limit() const { return iterationLimit; }
    // f*, the loss's floor of the trainability criterion.
    double lossFloor() const { return floor; }

private:
    // The run with these two values, each set in the options' description
    // as the double it is; a noise the options refuse, in their words, in
    // why (if it is given).
    RunDescription runFor(double px, double py, std::string* why = nullptr) const;
    // Why the smaller limits (--limits) are not each above the one before,
    // all below the runs' limit, or empty.
    std::string checkLimits() const;
    // Why an axis names no number of the chosen method's runs, or empty.
    std::string checkAxes(const MethodRow& method, const std::vector<CoordinateGroup>& groups) const;
    // What an axis may name, in words, for the refusal.
    std::string axisKinds(const MethodRow& method, const std::vector<CoordinateGroup>& groups) const;
    // Why an axis's pixels do not all have values of their own in double
    // precision (a map past its resolution), or empty.
    std::string checkResolution() const;
    // Why a corner pixel's run is refused or ignores a value, or empty.
    std::string checkCorners() const;
    // The start of the pixel with these two values.
    std::vector<double> startFor(double px, double py) const;

    std::vector<std::string> shared;
    bool described = false; // base holds the run already, not to be taken from shared
    AtlasAxis x, y;
    int columns, rows;
    Options base{"atlas", true};
    std::vector<double> start;                     // the run's start without a start axis
    std::function<std::shared_ptr<Problem>()> own; // setProblem's, or empty
    std::vector<double> givenStart;                // setProblem's
    std::vector<std::array<double, 2>> minima;
    double widest = 0.0;
    int iterationLimit = 0;
    double floor = 0.0;
    std::vector<int> below; // the smaller limits
    int laneWidth = 0;      // setLanes's

    // Gives the next pixel to run (an id for the sink, its column and row),
    // or false once there is none.
    using LaneSource = std::function<bool(long& id, int& i, int& j)>;
    // Takes a pixel's record and those of its runs cut at the smaller limits.
    using LaneSink =
        std::function<void(long id, const AtlasPixel& record, const std::vector<AtlasPixel>& cut)>;
    // The pixels that take gives, in lanes of width (atlaslanes.cpp), each
    // record to put; false, before any pixel is taken, where lanes do not
    // serve the map's runs (their method, landscape or maths).
    bool inLanes(int width, const LaneSource& take, const LaneSink& put,
                 const std::shared_ptr<Problem>& problem, const std::atomic<int>* stop) const;
    template <typename Entry, typename... Others>
    bool laneRunsOf(std::size_t index, const Method& probe, int width, lanes::Surface surface,
                    const LaneSource& take, const LaneSink& put, const std::shared_ptr<Problem>& problem,
                    const std::atomic<int>* stop) const;
    template <typename Entry>
    void laneRuns(int width, lanes::Iterate iterate, const LaneSource& take, const LaneSink& put,
                  const std::shared_ptr<Problem>& problem, const std::atomic<int>* stop) const;
};

// The records as a NumPy .npy file (format 1.0), a structured array of
// shape (H, W), little-endian whatever the machine: px, py <f8, outcome u1,
// iterations <i4, x0, x1, value <f8, trainable u1, measure <f8, packed.
std::string npyFile(const std::vector<AtlasPixel>& pixels, MapSize size);
// The file's two parts: its header for a map of that size, and the records.
std::string npyHeader(MapSize size);
std::string npyRecords(const std::vector<AtlasPixel>& pixels);
// A record's bytes in the file.
constexpr std::size_t npyRecordBytes = 54;
// The record whose bytes begin at bytes[at].
AtlasPixel npyRecordAt(const std::string& bytes, std::size_t at);
// The records and size of a file npyFile wrote; false, with why, if bytes
// are not such a file.
bool npyRead(const std::string& bytes, std::vector<AtlasPixel>& pixels, MapSize& size, std::string& why);

} // namespace adamopt::app

#endif
