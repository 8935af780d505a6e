#include "atlas.h"

#include <adamopt/portablemaths.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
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

// value as a C hex float, which strtod reads back exactly.
std::string hex(double value)
{
    std::array<char, 40> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%a", value);
    return buffer.data();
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

// Takes every option of args into options; empty, or why not.
std::string takeAll(Options& options, const std::vector<std::string>& args)
{
    std::vector<std::string> words{"atlas"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    const int argc = static_cast<int>(argv.size());
    for (int i = 1; i < argc; i++) {
        const Options::Parsed parsed = options.take(argc, argv.data(), i);
        if (parsed == Options::Parsed::Bad) {
            return options.reason();
        }
        if (parsed == Options::Parsed::NotMine) {
            return std::string("unknown option, or one that needs a value: ") + argv[i];
        }
    }
    return {};
}

// Little-endian bytes of an integer of that many bytes.
void putLittle(std::string& out, std::uint64_t bits, int bytes)
{
    for (int b = 0; b < bytes; b++) {
        out.push_back(static_cast<char>((bits >> (8 * b)) & 0xffU));
    }
}

void putDouble(std::string& out, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putLittle(out, bits, 8);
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

Atlas::Atlas(std::vector<std::string> sharedOptions, AtlasAxis xAxis, AtlasAxis yAxis, int width, int height)
    : shared(std::move(sharedOptions)), x(std::move(xAxis)), y(std::move(yAxis)), columns(width), rows(height)
{
}

Options Atlas::optionsFor(double px, double py) const
{
    Options options = base;
    std::vector<double> from = start;
    std::vector<std::string> args;
    for (const auto& [axis, value] : {std::pair<const AtlasAxis&, double>{x, px}, {y, py}}) {
        if (isStart(axis)) {
            from[axis.name == "x" ? 0 : 1] = value;
        } else {
            args.push_back("--" + axis.name);
            args.push_back(hex(value));
        }
    }
    args.emplace_back("--start");
    args.push_back(hex(from[0]) + "," + hex(from[1]));
    takeAll(options, args);
    return options;
}

std::string Atlas::check()
{
    if (columns < 1 || rows < 1) {
        return "the map needs at least one pixel each way";
    }
    std::string why = takeAll(base, shared);
    if (!why.empty() || !base.check()) {
        return why.empty() ? base.reason() : why;
    }
    const Solver solver = base.build(false);
    start = base.start(*solver.problem);
    if (start.size() != 2) {
        return "the atlas maps problems of two variables";
    }
    if (x.name == y.name) {
        return "the two axes name the same number, " + x.name;
    }
    for (const AtlasAxis* axis : {&x, &y}) {
        const Parameter* p = findParameter(*solver.row, "--" + axis->name);
        const bool numeric = isStart(*axis) || axis->name == "tolerance" || axis->name == "noise" ||
                             (p != nullptr && !p->flag);
        if (!numeric) {
            return "an axis is x, y, tolerance, noise or a numeric parameter of " + std::string(solver.row->name) +
                   ", not " + axis->name;
        }
    }
    // The values of a pixel lie between those of the corner pixels, and
    // every rule of a parameter is a range or an order between two: the
    // corners' runs are taken as they are, or the map is refused.
    for (const int i : {0, columns - 1}) {
        for (const int j : {0, rows - 1}) {
            const double px = x.value(i, columns);
            const double py = y.value(j, rows);
            Options options = optionsFor(px, py);
            if (!options.check()) {
                return options.reason() + " (at the pixel " + x.name + " = " + decimal(px) + ", " + y.name +
                       " = " + decimal(py) + ")";
            }
            const Solver run = options.build(false);
            for (const auto& [axis, value] : {std::pair<const AtlasAxis&, double>{x, px}, {y, py}}) {
                double held = value;
                if (axis.name == "noise") {
                    held = run.method->getNoise();
                }
                for (const auto& [option, setting] : run.settings) {
                    held = option == "--" + axis.name ? setting : held;
                }
                if (held != value) {
                    return "--" + axis.name + " " + decimal(value) +
                           " is not positive, and a run would ignore it: the atlas maps only values a run takes";
                }
            }
        }
    }
    return {};
}

std::shared_ptr<Problem> Atlas::problem() const
{
    return base.build(false).problem;
}

AtlasPixel Atlas::pixel(int i, int j, const std::shared_ptr<Problem>& problem) const
{
    AtlasPixel record;
    record.px = x.value(i, columns);
    record.py = y.value(j, rows);
    const Options options = optionsFor(record.px, record.py);
    const Solver solver = options.build(false, problem);
    std::vector<double> from = options.start(*solver.problem);
    std::vector<double> at = from;
    const double bound = 1e6 * std::max(1.0, std::fabs(solver.problem->funmin(at)));
    bool diverged = false;
    solver.method->setObserver([&diverged, bound](int, double value, const std::vector<double>&) {
        diverged = !(std::fabs(value) <= bound);
        return !diverged;
    });
    solver.method->Solve(from);
    const std::vector<double> last = solver.method->getBest();
    record.outcome = diverged ? Outcome::Diverged
                     : solver.method->getStopReason() == Method::StopReason::Converged ? Outcome::Converged
                                                                                      : Outcome::Limit;
    record.iterations = solver.method->getIterations();
    record.x0 = last[0];
    record.x1 = last[1];
    record.value = solver.method->getBestValue();
    return record;
}

std::vector<AtlasPixel> Atlas::map(int threads, const std::function<void(long)>& progress) const
{
    std::vector<AtlasPixel> pixels(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    std::atomic<int> next{0};
    std::mutex lock;
    long done = 0;
    std::exception_ptr failure;
    const auto work = [&] {
        try {
            const std::shared_ptr<Problem> own = problem();
            for (int j = next++; j < rows; j = next++) {
                for (int i = 0; i < columns; i++) {
                    pixels[static_cast<std::size_t>(j) * columns + i] = pixel(i, j, own);
                }
                const std::lock_guard<std::mutex> held(lock);
                done += columns;
                if (progress) {
                    progress(done);
                }
            }
        } catch (...) {
            const std::lock_guard<std::mutex> held(lock);
            failure = std::current_exception();
            next = rows;
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; t++) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return pixels;
}

std::string npyFile(const std::vector<AtlasPixel>& pixels, int width, int height)
{
    std::string header = "{'descr': [('px', '<f8'), ('py', '<f8'), ('outcome', '|u1'), ('iterations', '<i4'), "
                         "('x0', '<f8'), ('x1', '<f8'), ('value', '<f8')], 'fortran_order': False, 'shape': (" +
                         std::to_string(height) + ", " + std::to_string(width) + "), }";
    // The magic, the version, the header's length and the header, padded
    // with spaces and ended by a newline: a multiple of 64 bytes.
    const std::size_t unpadded = 10 + header.size() + 1;
    header.append((64 - unpadded % 64) % 64, ' ');
    header.push_back('\n');
    std::string out("\x93NUMPY\x01\x00", 8);
    putLittle(out, header.size(), 2);
    out += header;
    for (const AtlasPixel& p : pixels) {
        putDouble(out, p.px);
        putDouble(out, p.py);
        putLittle(out, static_cast<std::uint8_t>(p.outcome), 1);
        putLittle(out, static_cast<std::uint32_t>(p.iterations), 4);
        putDouble(out, p.x0);
        putDouble(out, p.x1);
        putDouble(out, p.value);
    }
    return out;
}

BoxDimension boxDimension(const std::vector<AtlasPixel>& pixels, int width, int height)
{
    BoxDimension result;
    const auto outcome = [&pixels, width](int i, int j) {
        return pixels[static_cast<std::size_t>(j) * width + i].outcome;
    };
    std::vector<char> boundary(pixels.size(), 0);
    for (int j = 0; j < height; j++) {
        for (int i = 0; i < width; i++) {
            const Outcome here = outcome(i, j);
            const bool edge = (i > 0 && outcome(i - 1, j) != here) || (i + 1 < width && outcome(i + 1, j) != here) ||
                              (j > 0 && outcome(i, j - 1) != here) || (j + 1 < height && outcome(i, j + 1) != here);
            boundary[static_cast<std::size_t>(j) * width + i] = edge ? 1 : 0;
            result.boundary += edge ? 1 : 0;
        }
    }
    std::vector<double> logInverse, logCount;
    for (int s = 2; s <= std::min(width, height) / 8; s *= 2) {
        long count = 0;
        for (int bj = 0; bj < height; bj += s) {
            for (int bi = 0; bi < width; bi += s) {
                bool any = false;
                for (int j = bj; j < std::min(bj + s, height) && !any; j++) {
                    for (int i = bi; i < std::min(bi + s, width) && !any; i++) {
                        any = boundary[static_cast<std::size_t>(j) * width + i] != 0;
                    }
                }
                count += any ? 1 : 0;
            }
        }
        if (count > 0) {
            logInverse.push_back(-portable::log(s));
            logCount.push_back(portable::log(static_cast<double>(count)));
            result.smallest = result.smallest == 0 ? s : result.smallest;
            result.largest = s;
        }
    }
    result.sizes = static_cast<int>(logInverse.size());
    if (result.sizes < 2) {
        return result;
    }
    // The least-squares line through (log 1/s, log N).
    const double n = result.sizes;
    double meanX = 0.0, meanY = 0.0;
    for (int k = 0; k < result.sizes; k++) {
        meanX += logInverse[k] / n;
        meanY += logCount[k] / n;
    }
    double sxy = 0.0, sxx = 0.0;
    for (int k = 0; k < result.sizes; k++) {
        sxy += (logInverse[k] - meanX) * (logCount[k] - meanY);
        sxx += (logInverse[k] - meanX) * (logInverse[k] - meanX);
    }
    result.dimension = sxy / sxx;
    double squares = 0.0;
    for (int k = 0; k < result.sizes; k++) {
        const double miss = logCount[k] - (meanY + result.dimension * (logInverse[k] - meanX));
        squares += miss * miss;
    }
    result.residual = std::sqrt(squares / n);
    result.measured = true;
    return result;
}

} // namespace adamopt::app
