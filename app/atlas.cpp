#include "atlas.h"

#include "atlaswatch.h"
#include "threads.h"

#include <adamopt/portablemaths.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace adamopt::app {

namespace {

std::string decimal(double value)
{
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.17g", value);
    return buffer.data();
}

bool isStart(const AtlasAxis& axis)
{
    return axis.name == "x" || axis.name == "y";
}

// What the run holds of the number an axis names (given, for a start
// coordinate).
double held(const Solver& run, const std::string& name, double given)
{
    const auto [option, group] = groupNumber(name);
    if (option == "--alpha") {
        return run.method->getGroupStepSize(group);
    }
    double value = name == "noise" ? run.method->getNoise() : given;
    for (const auto& [settingName, setting] : run.settings) {
        value = settingName == "--" + name ? setting : value;
    }
    return value;
}

// The shared options' words taken into base, unless it holds its run
// already (described): empty, or why one is refused.
std::string takenOnce(Options& base, const std::vector<std::string>& shared, bool described)
{
    return described ? std::string() : base.takeAll(shared);
}

} // namespace

double AtlasAxis::value(int i, int count) const
{
    const double at = (i + 0.5) / count;
    if (!logarithmic) {
        return from + (to - from) * at;
    }
    const double low = portable::log(from);
    return portable::exp(low + (portable::log(to) - low) * at);
}

bool readAxis(const std::string& text, AtlasAxis& axis, std::string& why)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (std::size_t colon = text.find(':'); colon != std::string::npos; colon = text.find(':', begin)) {
        parts.push_back(text.substr(begin, colon - begin));
        begin = colon + 1;
    }
    parts.push_back(text.substr(begin));
    AtlasAxis read;
    const bool shaped = (parts.size() == 3 || (parts.size() == 4 && parts[3] == "log")) && !parts[0].empty();
    if (!shaped || !parseNumber(parts[1].c_str(), read.from) || !parseNumber(parts[2].c_str(), read.to)) {
        why = "an axis is NAME:FROM:TO or NAME:FROM:TO:log with finite FROM and TO, not '" + text + "'";
        return false;
    }
    read.name = parts[0];
    read.logarithmic = parts.size() == 4;
    if (read.logarithmic && !(read.from > 0.0 && read.to > 0.0)) {
        why = "a log axis takes FROM and TO above 0: '" + text + "'";
        return false;
    }
    if (!std::isfinite(read.to - read.from)) {
        why = "an axis's TO - FROM must be a finite number: '" + text + "'";
        return false;
    }
    axis = read;
    return true;
}

Atlas::Atlas(std::vector<std::string> sharedOptions, AtlasAxis xAxis, AtlasAxis yAxis, MapSize size)
    : shared(std::move(sharedOptions)),
      x(std::move(xAxis)),
      y(std::move(yAxis)),
      columns(size.width),
      rows(size.height)
{
}

Atlas Atlas::ofRun(const RunDescription& run, AtlasAxis xAxis, AtlasAxis yAxis, MapSize size)
{
    Atlas atlas(optionWords(run), std::move(xAxis), std::move(yAxis), size);
    atlas.described = true;
    atlas.base = Options("atlas", true, run);
    return atlas;
}

void Atlas::setProblem(std::function<std::shared_ptr<Problem>()> make, std::vector<double> from)
{
    own = std::move(make);
    givenStart = std::move(from);
}

std::vector<double> Atlas::startFor(double px, double py) const
{
    std::vector<double> from = start;
    for (const auto& [axis, value] : {std::pair<const AtlasAxis&, double>{x, px}, {y, py}}) {
        if (isStart(axis)) {
            from[axis.name == "x" ? 0 : 1] = value;
        }
    }
    return from;
}

RunDescription Atlas::runFor(double px, double py, std::string* why) const
{
    RunDescription run = base.description();
    for (const auto& [axis, value] : {std::pair<const AtlasAxis&, double>{x, px}, {y, py}}) {
        const auto [option, group] = groupNumber(axis.name);
        if (definesConstant(run, axis.name)) {
            setConstant(run.constants, axis.name, value);
        } else if (!option.empty()) {
            (option == "--offset" ? run.offsets : run.steps).emplace_back(group, value);
        } else if (axis.name == "noise") {
            run.noise = value;
            if (why != nullptr && why->empty() && !(value >= 0.0)) {
                // The options' own refusal of that noise, in their words.
                *why = Options("atlas", true).takeAll({"--noise", hexFloat(value)});
            }
        } else if (!isStart(axis)) {
            run.parameters.push_back({"--" + axis.name, value});
        }
    }
    return run;
}

std::string Atlas::check()
{
    if (columns < 1 || rows < 1) {
        return "the map needs at least one pixel each way";
    }
    const std::string why = takenOnce(base, shared, described);
    if (!why.empty() || !base.check()) {
        return why.empty() ? base.reason() : why;
    }
    const Solver solver = base.build(false, own ? own() : nullptr);
    start = own && !givenStart.empty() ? givenStart : base.plainStart(*solver.problem);
    if (start.size() < 2 && (isStart(x) || isStart(y))) {
        return "an x or y axis is a coordinate of the start: the problem has one";
    }
    if (base.network() != nullptr && (isStart(x) || isStart(y))) {
        // explore replays a pixel with --start X,Y, which a network refuses.
        return "an x or y axis is a coordinate of the start, and a network starts from its initial weights: "
               "offset.GROUP shifts them";
    }
    minima =
        solver.landscape != nullptr && !own ? solver.landscape->minima : std::vector<std::array<double, 2>>{};
    const std::vector<double> left = solver.problem->getLeftMargin();
    const std::vector<double> right = solver.problem->getRightMargin();
    widest = 0.0;
    for (std::size_t i = 0; i < start.size(); i++) {
        widest = i == 0 ? right[i] - left[i] : std::max(widest, right[i] - left[i]);
    }
    iterationLimit = solver.method->getIterationLimit();
    floor = solver.landscape != nullptr && !own ? solver.landscape->minimum : 0.0;
    std::string refused = checkLimits();
    refused = refused.empty() ? checkAxes(*solver.row, solver.problem->getGroups()) : refused;
    refused = refused.empty() ? checkResolution() : refused;
    return refused.empty() ? checkCorners() : refused;
}

std::string Atlas::checkLimits() const
{
    for (std::size_t e = 0; e < below.size(); e++) {
        if (below[e] < 1 || below[e] >= iterationLimit || (e > 0 && below[e] <= below[e - 1])) {
            return "the smaller limits are whole numbers from 1, each above the one before, all below the "
                   "runs' limit " +
                   std::to_string(iterationLimit);
        }
    }
    return {};
}

std::string Atlas::checkResolution() const
{
    for (const auto& [axis, count, which] :
         {std::tuple<const AtlasAxis&, int, const char*>{x, columns, "x"}, {y, rows, "y"}}) {
        int distinct = 1;
        for (int i = 1; i < count; i++) {
            distinct += axis.value(i, count) != axis.value(i - 1, count) ? 1 : 0;
        }
        if (distinct < count) {
            return "the " + std::string(which) + " axis's " + std::to_string(count) + " pixels from " +
                   decimal(axis.from) + " to " + decimal(axis.to) + " hold only " + std::to_string(distinct) +
                   " distinct values of " + axis.name +
                   " in double precision: the map would repeat pixels; widen the axis or use fewer pixels";
        }
    }
    return {};
}

std::string Atlas::checkAxes(const MethodRow& method, const std::vector<CoordinateGroup>& groups) const
{
    if (x.name == y.name) {
        return "the two axes name the same number, " + x.name;
    }
    std::string grouped = refusedGroupAxis(x.name, method, groups);
    grouped = grouped.empty() ? refusedGroupAxis(y.name, method, groups) : grouped;
    if (!grouped.empty()) {
        return grouped;
    }
    for (const AtlasAxis* axis : {&x, &y}) {
        const Parameter* p = findParameter(method, "--" + axis->name);
        const bool numeric = isStart(*axis) || axis->name == "tolerance" || axis->name == "noise" ||
                             (p != nullptr && !p->flag) || !groupNumber(axis->name).first.empty();
        const bool constant = base.definesConstant(axis->name);
        if (numeric && constant) {
            return "the axis " + axis->name + " names both a constant of the function and a number of " +
                   std::string(method.name) + "'s runs: give the constant another name";
        }
        if (!numeric && !constant) {
            return "an axis is " + axisKinds(method, groups) + ", not " + axis->name;
        }
    }
    return {};
}

// What an axis may name: x, y, tolerance, noise, a coordinate group's
// numbers where the problem has groups, a numeric parameter of the method,
// and a typed function's constants too, once --let defines them.
std::string Atlas::axisKinds(const MethodRow& method, const std::vector<CoordinateGroup>& groups) const
{
    std::string kinds = "x, y, tolerance, noise";
    if (!groups.empty()) {
        kinds += ", alpha.GROUP, offset.GROUP (GROUP " + groups[0].name + ", ...)";
    }
    const bool typedFunction = !base.function().empty();
    kinds += typedFunction ? ", " : " or ";
    kinds += "a numeric parameter of " + std::string(method.name);
    return typedFunction ? kinds + " or a constant that --let defines" : kinds;
}

// The values of a pixel lie between those of the corner pixels, and every
// rule of a parameter is a range or an order between two: the corners' runs
// are taken as they are, or the map is refused.
std::string Atlas::checkCorners() const
{
    for (const int i : {0, columns - 1}) {
        for (const int j : {0, rows - 1}) {
            const double px = x.value(i, columns);
            const double py = y.value(j, rows);
            std::string refused;
            const RunDescription pixelRun = runFor(px, py, &refused);
            // A value of the options said as given, an axis's as a C hex float.
            const std::size_t given = base.description().parameters.size();
            refused = refused.empty() ? refusalWords(pixelRun, refusal(pixelRun),
                                                     [&](std::size_t k) {
                                                         return k < given
                                                                    ? base.givenText(k)
                                                                    : hexFloat(pixelRun.parameters[k].value);
                                                     })
                                      : refused;
            if (!refused.empty()) {
                return refused + " (at the pixel " + x.name + " = " + decimal(px) + ", " + y.name + " = " +
                       decimal(py) + ")";
            }
            const Solver run = build(pixelRun);
            for (const auto& [axis, value] : {std::pair<const AtlasAxis&, double>{x, px}, {y, py}}) {
                // A constant takes every finite value as it is.
                if (!base.definesConstant(axis.name) && held(run, axis.name, value) != value) {
                    return "--" + axis.name + " " + decimal(value) +
                           " is not positive, and a run would ignore it: the atlas maps only values a run "
                           "takes";
                }
            }
        }
    }
    return {};
}

std::shared_ptr<Problem> Atlas::problem() const
{
    return own ? own() : base.build(false).problem;
}

AtlasPixel Atlas::pixel(int i, int j, const std::shared_ptr<Problem>& problem, const std::atomic<int>* stop,
                        AtlasPixel* atBelow) const
{
    AtlasPixel record;
    record.px = x.value(i, columns);
    record.py = y.value(j, rows);
    const RunDescription run = runFor(record.px, record.py);
    const Solver solver = build(run, problem);
    std::vector<double> from = offsetStart(run, startFor(record.px, record.py), *solver.problem);
    std::vector<double> at = from;
    PixelWatch watch(record, {solver.problem->funmin(at), floor}, solver.method->getIterationLimit(), below,
                     atBelow != nullptr);
    // Method::Observer's parameters, in its order.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    solver.method->setObserver([&](int iteration, double value, const std::vector<double>& point) {
        return watch.observe(iteration, value, point.data(), point.size()) &&
               (stop == nullptr || stop->load() == 0);
    });
    solver.method->Solve(from);
    const std::vector<double> last = solver.method->getBest();
    return watch.finish(solver.method->getStopReason() == Method::StopReason::Converged,
                        solver.method->getIterations(), last.data(), last.size(),
                        solver.method->getBestValue(), atBelow);
}

std::vector<Tile> tilesOf(MapSize size, int wide, int high)
{
    std::vector<Tile> tiles;
    const int across = std::max(wide, 1);
    const int up = std::max(high, 1);
    for (int row = 0; row < size.height; row += up) {
        for (int column = 0; column < size.width; column += across) {
            tiles.push_back(
                {column, row, std::min(across, size.width - column), std::min(up, size.height - row)});
        }
    }
    return tiles;
}

bool Atlas::compute(const std::vector<Tile>& tiles, int threads, const MapControl& control) const
{
    // Pixel k of the list is pixel k − first[t] of tile t, the last tile
    // whose first is at most k.
    std::vector<long> first;
    long total = 0;
    for (const Tile& t : tiles) {
        first.push_back(total);
        total += static_cast<long>(std::max(t.width, 0)) * std::max(t.height, 0);
    }
    // A tile's records, then those of each smaller limit's runs.
    const std::size_t parts = 1 + below.size();
    std::vector<std::vector<AtlasPixel>> records(tiles.size());
    std::vector<std::atomic<long>> left(tiles.size());
    for (std::size_t t = 0; t < tiles.size(); t++) {
        left[t] = static_cast<long>(std::max(tiles[t].width, 0)) * std::max(tiles[t].height, 0);
        records[t].resize(static_cast<std::size_t>(left[t]) * parts);
    }
    const auto stopped = [&control] { return control.stop != nullptr && control.stop->load() != 0; };
    std::atomic<long> next{0};
    std::mutex lock;
    long done = 0;
    // Pixel k of the list: its tile and its place in the tile.
    const auto tileOf = [&](long k) {
        return static_cast<std::size_t>(std::upper_bound(first.begin(), first.end(), k) - first.begin() - 1);
    };
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
    const LaneSource take = [&](long& k, int& i, int& j) {
        k = next++;
        if (k >= total || stopped()) {
            return false;
        }
        const Tile& tile = tiles[tileOf(k)];
        const long in = k - first[tileOf(k)];
        i = tile.column + static_cast<int>(in % tile.width);
        j = tile.row + static_cast<int>(in / tile.width);
        return true;
    };
    const LaneSink put = [&](long k, const AtlasPixel& record, const std::vector<AtlasPixel>& cut) {
        const std::size_t t = tileOf(k);
        const auto in = static_cast<std::size_t>(k - first[t]);
        records[t][in] = record;
        const std::size_t count = records[t].size() / parts;
        for (std::size_t e = 0; e < cut.size(); e++) {
            records[t][count * (1 + e) + in] = cut[e];
        }
        if (--left[t] == 0 && !stopped()) {
            const std::lock_guard<std::mutex> held(lock);
            done += static_cast<long>(records[t].size() / parts);
            if (control.finished) {
                control.finished(t, records[t]);
            }
            if (control.progress) {
                control.progress(done);
            }
        }
    };
    const int width = lanes();
    onThreads(threads, [&] {
        const std::shared_ptr<Problem> mine = problem();
        if (inLanes(width, take, put, mine, control.stop)) {
            return;
        }
        long k = 0;
        int i = 0;
        int j = 0;
        while (take(k, i, j)) {
            std::vector<AtlasPixel> cut(below.size());
            const AtlasPixel record = pixel(i, j, mine, control.stop, cut.data());
            put(k, record, cut);
        }
    });
    return !stopped();
}

void Atlas::setLanes(int width)
{
    if (width != 0 && width != 1 && !lanes::runs(width)) {
        throw std::invalid_argument(
            "Atlas::setLanes: " + std::to_string(width) + " lanes: the widths are 0 (the widest here, " +
            std::to_string(lanes::widest()) + "), 1 (none), 2, 4 and 8, up to the widest");
    }
    laneWidth = width;
}

int Atlas::lanes() const
{
    return laneWidth == 0 ? lanes::widest() : laneWidth;
}

std::vector<AtlasPixel> Atlas::map(int threads, const std::function<void(long)>& progress) const
{
    return block({0, 0, columns, rows}, threads, {nullptr, nullptr, progress});
}

std::vector<AtlasPixel> Atlas::block(Tile tile, int threads, const MapControl& control) const
{
    const Tile inside{std::max(tile.column, 0), std::max(tile.row, 0),
                      std::max(std::min(tile.column + tile.width, columns) - std::max(tile.column, 0), 0),
                      std::max(std::min(tile.row + tile.height, rows) - std::max(tile.row, 0), 0)};
    std::vector<AtlasPixel> pixels(static_cast<std::size_t>(inside.width) *
                                   static_cast<std::size_t>(inside.height));
    const std::vector<Tile> tiles = tilesOf({inside.width, inside.height});
    MapControl placing = control;
    placing.finished = [&](std::size_t t, const std::vector<AtlasPixel>& records) {
        const Tile& part = tiles[t];
        for (int j = 0; j < part.height; j++) {
            std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(j) * part.width, part.width,
                        pixels.begin() + static_cast<std::ptrdiff_t>(part.row + j) * inside.width +
                            part.column);
        }
        if (control.finished) {
            control.finished(t, records);
        }
    };
    std::vector<Tile> placed = tiles;
    for (Tile& part : placed) {
        part.column += inside.column;
        part.row += inside.row;
    }
    compute(placed, threads, placing);
    return pixels;
}

} // namespace adamopt::app
