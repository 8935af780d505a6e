// The atlas: where a method goes over two numbers of its run, one run a
// pixel (app/atlas.h says how each pixel is run and judged).
//
// Its command line is usageText's below (the shared options are
// app/options.h's; atlas zoom's are tools/atlaszoom.h's). A name of a step
// size or start offset of a coordinate group (alpha.GROUP, offset.GROUP)
// names a network's layer: layer0, layer1, ...
// --size is 256x256 and --limit 1000 unless given; --threads all cores. It
// prints how many pixels ended in each outcome; --npy writes every pixel's
// record (px, py, outcome, iterations, x0, x1, value; row 0 at the bottom
// edge) as a NumPy structured array; --png draws the map, a pixel a record
// (app/atlascolours.h says its colours), and prints its key, a line a
// colour ("key RRGGBB COUNT MEANING"; scripts/plot-atlas.sh adds the axes
// and the key); --dimension prints the box-counting dimension of the border
// between the classes --border names (trainable by default), over the box
// sizes --boxes gives, with its error, N(s) and the local slopes
// (app/atlasdimension.h); --measure prints those of a map saved with --npy,
// without computing a pixel; --limits L1,...,L runs to L and writes beside
// FILE the maps of the same runs cut at each smaller limit (FILE-limitL1...,
// app/atlas.h). What it writes does not depend on the number of threads,
// nor on --lanes, the width of the vector lanes that run pixels side by side
// (app/atlaslanes.h; auto, the widest the machine runs, by default; off,
// each pixel alone), which says so when the map's runs cannot use lanes.
//
// Every output's folder is checked before the first pixel. The map is made
// in tiles (app/atlas.h); with --npy or --png each finished tile is kept
// beside the first of them (tools/atlastiles.h), so that an interrupted run
// (SIGINT or SIGTERM: the tiles in hand are dropped, status 130) resumes
// when run again with the same arguments, to the same bytes as a run never
// interrupted. Beside the .npy file, FILE.json says what made it
// (Atlas::provenance). Progress shows on a terminal; --progress writes it
// as a line every few seconds, for logs.
#include <app/atlas.h>
#include <app/atlascolours.h>
#include <app/atlasdimension.h>
#include <app/recording.h>

#include "atlasmeasure.h"
#include "atlaspng.h"
#include "atlasrun.h"
#include "atlastiles.h"
#include "atlaszoom.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

using adamopt::app::Atlas;
using adamopt::app::AtlasAxis;
using adamopt::app::Options;

namespace {

const char* const usageText =
    "usage: atlas [options] [--start X,Y] --x NAME:FROM:TO[:log] --y NAME:FROM:TO[:log]\n"
    "             [--size WxH] [--threads N] [--npy FILE] [--png FILE [--colour outcome|basin|trainable]]\n"
    "             [--dimension [--border CLASSES] [--boxes MIN:MAX]] [--progress] [--limits L1,...,L]\n"
    "             [--lanes auto|off|2|4|8]\n"
    "       atlas --measure FILE [--border CLASSES] [--boxes MIN:MAX]\n"
    "       atlas zoom [options as above] --npy FILE [--levels N] [--factor F] [--about X,Y | --recentre]\n"
    "  NAME: a numeric parameter of the method, tolerance, noise, x or y (the start's), a\n"
    "  constant of the typed function that --let defines, or alpha.GROUP or offset.GROUP\n"
    "  (a group's step size or start offset: a network's layer0, ...);\n"
    "  W and H from 1 to 65536 (default 256x256), N from 1 to 1024 (default: all cores);\n"
    "  --limit is 1000 unless given; CLASSES: trainable (default), converged, outcome or basin\n";

int usage(const std::string& reason)
{
    if (!reason.empty()) {
        std::fprintf(stderr, "atlas: %s\n", reason.c_str());
    }
    std::fputs(usageText, stderr);
    std::fputs(Options::sharedUsage().c_str(), stderr);
    return 2;
}

struct Settings {
    std::vector<std::string> shared{"--limit", "1000"};
    AtlasAxis x, y;
    bool xGiven = false;
    bool yGiven = false;
    adamopt::app::MapSize size;
    int threads = 1;
    const char* npy = nullptr;
    const char* png = nullptr;
    adamopt::app::Colouring colouring = adamopt::app::Colouring::Outcome;
    bool dimension = false;
    bool progressLines = false;
    adamopt::app::Border border = adamopt::app::Border::Trainable;
    adamopt::app::BoxSizes boxes;
    const char* measure = nullptr;
    bool mapOptions = false; // any option of a map, which --measure does not take
    std::vector<int> limits; // --limits, ascending
    int lanes = 0;           // --lanes: 0 auto, 1 off, or a width
    bool lanesGiven = false;
};

// A whole number from 1 to limit, or 0.
int whole(const std::string& text, int limit)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= 1 && value <= limit ? static_cast<int>(value) : 0;
}

bool readSize(const std::string& text, adamopt::app::MapSize& size)
{
    const std::size_t by = text.find('x');
    size.width = by == std::string::npos ? 0 : whole(text.substr(0, by), 65536);
    size.height = by == std::string::npos ? 0 : whole(text.substr(by + 1), 65536);
    return size.width > 0 && size.height > 0;
}

// Reads --limits L1,L2,...: whole numbers from 1 to 10^9, ascending; the
// runs' limit becomes the last. Empty, or why not.
std::string readLimits(const std::string& text, Settings& settings)
{
    std::vector<int> limits;
    std::size_t begin = 0;
    for (std::size_t comma = text.find(','); begin <= text.size(); comma = text.find(',', begin)) {
        const std::size_t end = comma == std::string::npos ? text.size() : comma;
        limits.push_back(whole(text.substr(begin, end - begin), 1000000000));
        begin = end + 1;
        const bool ascending = limits.size() < 2 || limits.back() > limits[limits.size() - 2];
        if (limits.back() == 0 || !ascending || limits.size() > 16) {
            return "--limits takes up to 16 whole numbers from 1, each above the one before: " + text;
        }
    }
    settings.limits = limits;
    return {};
}

// Takes --border, --boxes or --measure with its value (taken set); empty,
// or why not.
// --lanes auto|off|2|4|8: the width, or why not.
std::string readLanes(const std::string& name, Settings& settings)
{
    settings.lanes = name == "auto" ? 0 : name == "off" ? 1 : whole(name, 8);
    if (!(name == "auto" || name == "off" || settings.lanes == 2 || settings.lanes == 4 ||
          settings.lanes == 8)) {
        return "--lanes takes auto, off, 2, 4 or 8";
    }
    if (settings.lanes > 1 && !adamopt::app::lanes::runs(settings.lanes)) {
        return "--lanes " + name + ": this machine's vector unit runs at most " +
               std::to_string(adamopt::app::lanes::widest()) + " lanes";
    }
    settings.lanesGiven = true;
    return {};
}

std::string takeMeasuring(const std::string& option, const char* value, Settings& settings, bool& taken)
{
    std::string why;
    taken = true;
    if (option == "--border") {
        return adamopt::app::readBorder(value, settings.border, why) ? std::string() : why;
    }
    if (option == "--boxes") {
        return adamopt::app::readBoxes(value, settings.boxes, why) ? std::string() : why;
    }
    taken = option == "--measure";
    settings.measure = taken ? value : settings.measure;
    return {};
}

// Takes one of the atlas's own options with its value; empty, or why not.
// --colour's value into colouring; why not, or empty.
std::string takeColouring(const std::string& name, adamopt::app::Colouring& colouring)
{
    if (name != "outcome" && name != "basin" && name != "trainable") {
        return "--colour takes outcome, basin or trainable";
    }
    colouring = name == "basin"       ? adamopt::app::Colouring::Basin
                : name == "trainable" ? adamopt::app::Colouring::Trainable
                                      : adamopt::app::Colouring::Outcome;
    return {};
}

std::string takeOwn(const std::string& option, const char* value, Settings& settings)
{
    bool taken = false;
    std::string why = takeMeasuring(option, value, settings, taken);
    if (taken) {
        return why;
    }
    if (option == "--x" || option == "--y") {
        const bool isX = option == "--x";
        if (!adamopt::app::readAxis(value, isX ? settings.x : settings.y, why)) {
            return why;
        }
        (isX ? settings.xGiven : settings.yGiven) = true;
    } else if (option == "--size") {
        if (!readSize(value, settings.size)) {
            return "--size takes WxH, two whole numbers from 1 to 65536";
        }
    } else if (option == "--threads") {
        settings.threads = whole(value, 1024);
        if (settings.threads == 0) {
            return "--threads takes a whole number from 1 to 1024";
        }
    } else if (option == "--limits") {
        return readLimits(value, settings);
    } else if (option == "--npy") {
        settings.npy = value;
    } else if (option == "--png") {
        settings.png = value;
    } else if (option == "--colour") {
        return takeColouring(value, settings.colouring);
    } else {
        return "unknown option, or one that needs a value: " + option;
    }
    return {};
}

// The reason a command line is refused; empty if it is not. The shared
// options go to settings.shared as they were given.
std::string parse(int argc, char** argv, Settings& settings)
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    settings.threads = cores > 0 ? cores : 1;
    Options scratch("atlas", true);
    for (int i = 1; i < argc; i++) {
        const int first = i;
        const Options::Parsed parsed = scratch.take(argc, argv, i);
        if (parsed == Options::Parsed::Bad) {
            return scratch.reason();
        }
        const std::string option = argv[i];
        std::string why;
        settings.mapOptions = settings.mapOptions || (option != "--measure" && option != "--border" &&
                                                      option != "--boxes" && option != "--dimension");
        if (parsed == Options::Parsed::Taken) {
            settings.shared.insert(settings.shared.end(), argv + first, argv + i + 1);
        } else if (option == "--dimension") {
            settings.dimension = true;
        } else if (option == "--progress") {
            settings.progressLines = true;
        } else if (i + 1 == argc) {
            why = "unknown option, or one that needs a value: " + option;
        } else {
            const char* const value = argv[++i];
            why = option == "--lanes" ? readLanes(value, settings) : takeOwn(option, value, settings);
        }
        if (!why.empty()) {
            return why;
        }
    }
    if (settings.measure != nullptr) {
        return settings.mapOptions ? "--measure reads a map's records: it takes only --border and --boxes"
                                   : std::string();
    }
    if (!settings.limits.empty()) {
        // The first two words are the default limit's.
        if (std::find(settings.shared.begin() + 2, settings.shared.end(), "--limit") !=
            settings.shared.end()) {
            return "give --limits or --limit, not both";
        }
        settings.shared.insert(settings.shared.end(), {"--limit", std::to_string(settings.limits.back())});
    }
    return settings.xGiven && settings.yGiven ? std::string() : "--x and --y are needed";
}

// The picture and its key; false if it cannot be written.
bool drawPicture(const Settings& settings, const Atlas& atlas,
                 const std::vector<adamopt::app::AtlasPixel>& pixels)
{
#ifdef ADAMOPT_HAVE_PNG
    const adamopt::app::PictureOf of{settings.colouring, atlas.knownMinima(), atlas.boxWidth(),
                                     atlas.limit()};
    const adamopt::app::Picture picture = adamopt::app::atlasPicture(pixels, of);
    for (const adamopt::app::KeyEntry& entry : picture.key) {
        std::printf("key %s %ld %s\n", adamopt::app::hexColour(entry.colour).c_str(), entry.pixels,
                    entry.meaning.c_str());
    }
    return writePng(settings.png, picture, settings.size);
#else
    (void)atlas;
    (void)pixels;
    std::fprintf(stderr, "atlas: %s: this atlas was built without libpng (Debian: libpng-dev)\n",
                 settings.png);
    return false;
#endif
}

// The limits of --limits below the runs' own, for the atlas's records.
// The settings that the Atlas takes besides its options: the smaller
// limits and the lanes.
void limitsBelow(Atlas& atlas, const Settings& settings)
{
    if (!settings.limits.empty()) {
        atlas.setLimitsBelow({settings.limits.begin(), settings.limits.end() - 1});
    }
    atlas.setLanes(settings.lanes);
}

// Why an output cannot be written, or empty: checked before the first pixel.
std::string unwritableOutput(const Settings& settings)
{
#ifndef ADAMOPT_HAVE_PNG
    if (settings.png != nullptr) {
        return std::string(settings.png) + ": this atlas was built without libpng (Debian: libpng-dev)";
    }
#endif
    for (const char* name : {settings.npy, settings.png}) {
        std::string why = name != nullptr ? unwritable(name) : std::string();
        if (!why.empty()) {
            return why;
        }
    }
    std::string why =
        settings.npy != nullptr ? unwritable(std::string(settings.npy) + ".json") : std::string();
    for (std::size_t e = 0; e + 1 < settings.limits.size() && why.empty() && settings.npy != nullptr; e++) {
        why = unwritable(taggedName(settings.npy, "limit" + std::to_string(settings.limits[e])));
    }
    return why;
}

// For the map, then the same runs cut at each smaller limit: the counts,
// the dimension if asked, and the .npy file with its provenance; false if
// a file cannot be written.
bool reportAndWrite(const Settings& settings, const Atlas& atlas,
                    const std::vector<std::vector<adamopt::app::AtlasPixel>>& maps)
{
    for (std::size_t m = 0; m < maps.size(); m++) {
        const int limit = m == 0 ? 0 : atlas.limitsBelow()[m - 1];
        std::array<long, 3> counts{};
        for (const adamopt::app::AtlasPixel& p : maps[m]) {
            counts.at(static_cast<std::size_t>(p.outcome) % 3)++;
        }
        std::printf("%s%dx%d pixels: %ld converged, %ld at the limit, %ld diverged\n",
                    m == 0 ? "" : ("at --limit " + std::to_string(limit) + ": ").c_str(), settings.size.width,
                    settings.size.height, counts[0], counts[1], counts[2]);
        if (settings.dimension) {
            printDimension(maps[m], settings.size, settings.border, settings.boxes,
                           {atlas.knownMinima(), atlas.boxWidth()});
        }
        const std::string name = settings.npy == nullptr ? ""
                                 : m == 0                ? settings.npy
                                          : taggedName(settings.npy, "limit" + std::to_string(limit));
        const std::string bytes = adamopt::app::npyFile(maps[m], settings.size);
        const std::string made = atlas.provenance(adamopt::app::borderName(settings.border), limit);
        const auto writing = [](const std::string& text) {
            return [&text](std::FILE* out) { std::fwrite(text.data(), 1, text.size(), out); };
        };
        if (!name.empty() && (!adamopt::app::writeFile(name.c_str(), writing(bytes)) ||
                              !adamopt::app::writeFile((name + ".json").c_str(), writing(made)))) {
            return false;
        }
    }
    return true;
}

// Makes the map and writes what the settings ask for, its records into
// pixels; the exit status.
int makeMap(const Settings& settings, const Atlas& atlas, std::vector<adamopt::app::AtlasPixel>& pixels)
{
    const std::string why = unwritableOutput(settings);
    if (!why.empty()) {
        std::fprintf(stderr, "atlas: %s\n", why.c_str());
        return 2;
    }
    const char* first = settings.npy != nullptr ? settings.npy : settings.png;
    // The tiles do not depend on the border measured: its provenance is
    // left out of theirs, so that another --border resumes them too.
    TileStore store(first != nullptr ? std::string(first) + ".tiles" : std::string(), atlas.provenance(""));
    const std::string refused = store.open();
    if (!refused.empty()) {
        std::fprintf(stderr, "atlas: %s\n", refused.c_str());
        return 2;
    }
    catchInterrupts();
    std::vector<std::vector<adamopt::app::AtlasPixel>> maps;
    if (!keptRecords(atlas, {settings.size, settings.threads, settings.progressLines}, store, maps)) {
        return 130;
    }
    pixels = maps[0];
    if (!reportAndWrite(settings, atlas, maps)) {
        return 1;
    }
    if (settings.png != nullptr && !drawPicture(settings, atlas, pixels)) {
        return 1;
    }
    store.remove(adamopt::app::tilesOf(settings.size).size());
    if (std::fflush(stdout) != 0) {
        std::perror("atlas: standard output");
        return 1;
    }
    return 0;
}

// atlas zoom (tools/atlaszoom.h): each level a map of its own, its files
// named by levelName; a level whose file and provenance are there is read.
int zoomMain(int argc, char** argv)
{
    std::vector<std::string> words(argv + 2, argv + argc);
    ZoomSettings zoom;
    std::string why = takeZoomOptions(words, zoom);
    std::vector<char*> args{argv[0]};
    for (std::string& word : words) {
        args.push_back(word.data());
    }
    Settings settings;
    why = why.empty() ? parse(static_cast<int>(args.size()), args.data(), settings) : why;
    if (why.empty() && (settings.npy == nullptr || settings.measure != nullptr)) {
        why = "atlas zoom writes each level's records: it needs --npy FILE, and takes no --measure";
    }
    if (!why.empty()) {
        return usage(why);
    }
    settings.dimension = true;
    const std::string npy = settings.npy;
    const std::string png = settings.png != nullptr ? settings.png : "";
    const auto level = [&](int k, const AtlasAxis& x, const AtlasAxis& y,
                           std::vector<adamopt::app::AtlasPixel>& pixels) {
        Settings one = settings;
        const std::string npyName = levelName(npy, k);
        const std::string pngName = levelName(png, k);
        one.x = x;
        one.y = y;
        one.npy = npyName.c_str();
        one.png = png.empty() ? nullptr : pngName.c_str();
        Atlas atlas(one.shared, x, y, one.size);
        limitsBelow(atlas, one);
        const std::string refused = atlas.check();
        if (!refused.empty()) {
            return k > 0 && refused.find("distinct values") != std::string::npos ? zoomStops : usage(refused);
        }
        std::string made;
        std::string bytes;
        adamopt::app::MapSize size;
        if (readWhole(npyName + ".json", made) &&
            made == atlas.provenance(adamopt::app::borderName(one.border)) && readWhole(npyName, bytes) &&
            adamopt::app::npyRead(bytes, pixels, size, why)) {
            std::printf("kept from an earlier run: %s\n", npyName.c_str());
            return 0;
        }
        return makeMap(one, atlas, pixels);
    };
    Atlas first(settings.shared, settings.x, settings.y, settings.size);
    limitsBelow(first, settings);
    why = first.check();
    if (!why.empty()) {
        return usage(why);
    }
    return runZoom(zoom,
                   {settings.x,
                    settings.y,
                    settings.size,
                    settings.border,
                    settings.boxes,
                    {first.knownMinima(), first.boxWidth()}},
                   level);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "zoom") {
        return zoomMain(argc, argv);
    }
    Settings settings;
    const std::string refused = parse(argc, argv, settings);
    if (!refused.empty()) {
        return usage(refused);
    }
    if (settings.measure != nullptr) {
        return measureFile(settings.measure, settings.border, settings.boxes);
    }
    Atlas atlas(settings.shared, settings.x, settings.y, settings.size);
    limitsBelow(atlas, settings);
    const std::string why = atlas.check();
    if (!why.empty()) {
        return usage(why);
    }
    // A word where lanes were asked for and the map's runs cannot use them.
    const std::string alone = settings.lanesGiven && settings.lanes > 1 ? atlas.whyAlone() : std::string();
    if (!alone.empty()) {
        std::fprintf(stderr, "atlas: --lanes: each pixel runs alone: %s\n", alone.c_str());
    }
    try {
        std::vector<adamopt::app::AtlasPixel> pixels;
        return makeMap(settings, atlas, pixels);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "atlas: a map of %dx%d pixels does not fit in this machine's memory\n",
                     settings.size.width, settings.size.height);
        return 1;
    }
}
