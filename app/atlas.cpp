#include "atlas.h"

#include "threads.h"

#include <adamopt/portablemaths.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <tuple>
#include <utility>

namespace adamopt::app {

namespace {

// A finite double that is the whole of text.
bool finiteNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value);
}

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
    double value = name == "noise" ? run.method->getNoise() : given;
    for (const auto& [option, setting] : run.settings) {
        value = option == "--" + name ? setting : value;
    }
    return value;
}

// An unsigned integer's bytes, little-endian.
template <class Unsigned>
void putLittle(std::string& out, Unsigned bits)
{
    for (std::size_t b = 0; b < sizeof bits; b++) {
        out.push_back(static_cast<char>((bits >> (8 * b)) & 0xffU));
    }
}

void putDouble(std::string& out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putLittle(out, bits);
}

// The boundary between outcomes: 1 where a pixel's left, right, upper or
// lower neighbour has another outcome.
std::vector<char> boundaryOf(const std::vector<AtlasPixel>& pixels, MapSize size)
{
    const auto outcome = [&pixels, size](int i, int j) {
        return pixels[static_cast<std::size_t>(j) * size.width + i].outcome;
    };
    std::vector<char> boundary(pixels.size(), 0);
    for (int j = 0; j < size.height; j++) {
        for (int i = 0; i < size.width; i++) {
            const Outcome here = outcome(i, j);
            const bool edge =
                (i > 0 && outcome(i - 1, j) != here) || (i + 1 < size.width && outcome(i + 1, j) != here) ||
                (j > 0 && outcome(i, j - 1) != here) || (j + 1 < size.height && outcome(i, j + 1) != here);
            boundary[static_cast<std::size_t>(j) * size.width + i] = edge ? 1 : 0;
        }
    }
    return boundary;
}

// How many boxes of s×s pixels (those at the right and top edges cut short)
// hold a boundary pixel.
long boxesMet(const std::vector<char>& boundary, MapSize size, int s)
{
    long count = 0;
    for (int bj = 0; bj < size.height; bj += s) {
        for (int bi = 0; bi < size.width; bi += s) {
            bool met = false;
            for (int j = bj; j < std::min(bj + s, size.height) && !met; j++) {
                const auto row = boundary.begin() + static_cast<std::ptrdiff_t>(j) * size.width;
                met = std::find(row + bi, row + std::min(bi + s, size.width), 1) !=
                      row + std::min(bi + s, size.width);
            }
            count += met ? 1 : 0;
        }
    }
    return count;
}

// The least-squares slope of y against x, and the root mean square of the
// residuals.
std::pair<double, double> fitLine(const std::vector<double>& x, const std::vector<double>& y)
{
    const auto n = static_cast<double>(x.size());
    double meanX = 0.0;
    double meanY = 0.0;
    for (std::size_t k = 0; k < x.size(); k++) {
        meanX += x[k] / n;
        meanY += y[k] / n;
    }
    double sxy = 0.0;
    double sxx = 0.0;
    for (std::size_t k = 0; k < x.size(); k++) {
        sxy += (x[k] - meanX) * (y[k] - meanY);
        sxx += (x[k] - meanX) * (x[k] - meanX);
    }
    const double slope = sxy / sxx;
    double squares = 0.0;
    for (std::size_t k = 0; k < x.size(); k++) {
        const double miss = y[k] - (meanY + slope * (x[k] - meanX));
        squares += miss * miss;
    }
    return {slope, std::sqrt(squares / n)};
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
    if (!shaped || !finiteNumber(parts[1], read.from) || !finiteNumber(parts[2], read.to)) {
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

Options Atlas::optionsFor(double px, double py, std::string* why) const
{
    Options options = base;
    std::vector<std::string> args;
    for (const auto& [axis, value] : {std::pair<const AtlasAxis&, double>{x, px}, {y, py}}) {
        if (!isStart(axis)) {
            args.push_back("--" + axis.name);
            args.push_back(hexFloat(value));
        }
    }
    const std::string refused = options.takeAll(args);
    if (why != nullptr) {
        *why = refused;
    }
    return options;
}

std::string Atlas::check()
{
    if (columns < 1 || rows < 1) {
        return "the map needs at least one pixel each way";
    }
    const std::string why = base.takeAll(shared);
    if (!why.empty() || !base.check()) {
        return why.empty() ? base.reason() : why;
    }
    const Solver solver = base.build(false, own ? own() : nullptr);
    start = own && !givenStart.empty() ? givenStart : base.start(*solver.problem);
    if (start.size() < 2 && (isStart(x) || isStart(y))) {
        return "an x or y axis is a coordinate of the start: the problem has one";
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
    const std::string axes = checkAxes(*solver.row);
    return axes.empty() ? checkCorners() : axes;
}

std::string Atlas::checkAxes(const MethodRow& method) const
{
    if (x.name == y.name) {
        return "the two axes name the same number, " + x.name;
    }
    for (const AtlasAxis* axis : {&x, &y}) {
        const Parameter* p = findParameter(method, "--" + axis->name);
        const bool numeric = isStart(*axis) || axis->name == "tolerance" || axis->name == "noise" ||
                             (p != nullptr && !p->flag);
        if (!numeric) {
            return "an axis is x, y, tolerance, noise or a numeric parameter of " + std::string(method.name) +
                   ", not " + axis->name;
        }
    }
    return {};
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
            Options options = optionsFor(px, py, &refused);
            if (!refused.empty() || !options.check()) {
                return (refused.empty() ? options.reason() : refused) + " (at the pixel " + x.name + " = " +
                       decimal(px) + ", " + y.name + " = " + decimal(py) + ")";
            }
            const Solver run = options.build(false);
            for (const auto& [axis, value] : {std::pair<const AtlasAxis&, double>{x, px}, {y, py}}) {
                if (held(run, axis.name, value) != value) {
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

AtlasPixel Atlas::pixel(int i, int j, const std::shared_ptr<Problem>& problem) const
{
    AtlasPixel record;
    record.px = x.value(i, columns);
    record.py = y.value(j, rows);
    const Options options = optionsFor(record.px, record.py);
    const Solver solver = options.build(false, problem);
    std::vector<double> from = startFor(record.px, record.py);
    std::vector<double> at = from;
    const double bound = 1e6 * std::max(1.0, std::fabs(solver.problem->funmin(at)));
    bool diverged = false;
    solver.method->setObserver([&diverged, bound](int, double value, const std::vector<double>&) {
        diverged = !(std::fabs(value) <= bound);
        return !diverged;
    });
    solver.method->Solve(from);
    const std::vector<double> last = solver.method->getBest();
    record.outcome = diverged                                                          ? Outcome::Diverged
                     : solver.method->getStopReason() == Method::StopReason::Converged ? Outcome::Converged
                                                                                       : Outcome::Limit;
    record.iterations = solver.method->getIterations();
    record.x0 = last[0];
    record.x1 = last.size() > 1 ? last[1] : std::nan("");
    record.value = solver.method->getBestValue();
    return record;
}

std::vector<AtlasPixel> Atlas::map(int threads, const std::function<void(long)>& progress) const
{
    return tile({0, rows}, threads, progress);
}

std::vector<AtlasPixel> Atlas::tile(RowRange range, int threads,
                                    const std::function<void(long)>& progress) const
{
    const int last = std::min(range.first + std::max(range.count, 0), rows);
    const int first = std::max(range.first, 0);
    std::vector<AtlasPixel> pixels(static_cast<std::size_t>(std::max(last - first, 0)) *
                                   static_cast<std::size_t>(columns));
    std::atomic<int> next{first};
    std::mutex lock;
    long done = 0;
    onThreads(threads, [&] {
        const std::shared_ptr<Problem> own = problem();
        for (int j = next++; j < last; j = next++) {
            for (int i = 0; i < columns; i++) {
                pixels[static_cast<std::size_t>(j - first) * columns + i] = pixel(i, j, own);
            }
            const std::lock_guard<std::mutex> held(lock);
            done += columns;
            if (progress) {
                progress(done);
            }
        }
    });
    return pixels;
}

std::string npyHeader(MapSize size)
{
    std::string header =
        "{'descr': [('px', '<f8'), ('py', '<f8'), ('outcome', '|u1'), ('iterations', '<i4'), "
        "('x0', '<f8'), ('x1', '<f8'), ('value', '<f8')], 'fortran_order': False, 'shape': (" +
        std::to_string(size.height) + ", " + std::to_string(size.width) + "), }";
    // The magic, the version, the header's length and the header, padded
    // with spaces and ended by a newline: a multiple of 64 bytes.
    const std::size_t unpadded = 10 + header.size() + 1;
    header.append((64 - unpadded % 64) % 64, ' ');
    header.push_back('\n');
    std::string out("\x93NUMPY\x01\x00", 8);
    putLittle(out, static_cast<std::uint16_t>(header.size()));
    return out + header;
}

std::string npyRecords(const std::vector<AtlasPixel>& pixels)
{
    std::string out;
    out.reserve(45 * pixels.size());
    for (const AtlasPixel& p : pixels) {
        putDouble(out, p.px);
        putDouble(out, p.py);
        putLittle(out, static_cast<std::uint8_t>(p.outcome));
        putLittle(out, static_cast<std::uint32_t>(p.iterations));
        putDouble(out, p.x0);
        putDouble(out, p.x1);
        putDouble(out, p.value);
    }
    return out;
}

std::string npyFile(const std::vector<AtlasPixel>& pixels, MapSize size)
{
    return npyHeader(size) + npyRecords(pixels);
}

BoxDimension boxDimension(const std::vector<AtlasPixel>& pixels, MapSize size)
{
    BoxDimension result;
    const std::vector<char> boundary = boundaryOf(pixels, size);
    result.boundary = static_cast<long>(std::count(boundary.begin(), boundary.end(), 1));
    std::vector<double> logInverse;
    std::vector<double> logCount;
    for (int s = 2; s <= std::min(size.width, size.height) / 8; s *= 2) {
        const long count = boxesMet(boundary, size, s);
        if (count > 0) {
            logInverse.push_back(-portable::log(s));
            logCount.push_back(portable::log(static_cast<double>(count)));
            result.smallest = result.smallest == 0 ? s : result.smallest;
            result.largest = s;
        }
    }
    result.sizes = static_cast<int>(logInverse.size());
    if (result.sizes >= 2) {
        std::tie(result.dimension, result.residual) = fitLine(logInverse, logCount);
        result.measured = true;
    }
    return result;
}

} // namespace adamopt::app
