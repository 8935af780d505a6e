#include "atlaszoom.h"

#include "atlastiles.h"

#include <adamopt/portablemaths.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace {

bool finite(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value);
}

// Takes one option of zoom's and its value; empty, or why not.
std::string takeOne(const std::string& option, std::string_view given, ZoomSettings& zoom)
{
    const std::string value(given);
    if (option == "--levels") {
        char* end = nullptr;
        const long levels = std::strtol(value.c_str(), &end, 10);
        zoom.levels =
            !value.empty() && *end == '\0' && levels >= 1 && levels <= 64 ? static_cast<int>(levels) : 0;
        return zoom.levels > 0 ? std::string() : "--levels takes a whole number from 1 to 64";
    }
    if (option == "--factor") {
        return finite(value, zoom.factor) && zoom.factor > 1.0 ? std::string()
                                                               : "--factor takes a finite number above 1";
    }
    const std::size_t comma = value.find(',');
    zoom.about = comma != std::string::npos && finite(value.substr(0, comma), zoom.aboutX) &&
                 finite(value.substr(comma + 1), zoom.aboutY);
    return zoom.about ? std::string() : "--about takes X,Y, two finite numbers";
}

} // namespace

std::string takeZoomOptions(std::vector<std::string>& words, ZoomSettings& zoom)
{
    std::vector<std::string> rest;
    for (std::size_t k = 0; k < words.size(); k++) {
        const std::string& word = words[k];
        if (word == "--recentre") {
            zoom.recentre = true;
        } else if (word == "--levels" || word == "--factor" || word == "--about") {
            if (k + 1 == words.size()) {
                return word + " needs a value";
            }
            std::string why = takeOne(word, words[++k], zoom);
            if (!why.empty()) {
                return why;
            }
        } else {
            rest.push_back(word);
        }
    }
    words = rest;
    return zoom.about && zoom.recentre ? "--about and --recentre choose the centre two ways: give one" : "";
}

double middleOf(const adamopt::app::AtlasAxis& axis)
{
    if (!axis.logarithmic) {
        return axis.from + (axis.to - axis.from) / 2.0;
    }
    const double low = adamopt::portable::log(axis.from);
    return adamopt::portable::exp(low + (adamopt::portable::log(axis.to) - low) / 2.0);
}

adamopt::app::AtlasAxis zoomedAxis(const adamopt::app::AtlasAxis& axis, double centre,
                                   const ZoomSettings& zoom)
{
    adamopt::app::AtlasAxis zoomed = axis;
    if (!axis.logarithmic) {
        const double half = (axis.to - axis.from) / 2.0 / zoom.factor;
        zoomed.from = centre - half;
        zoomed.to = centre + half;
        return zoomed;
    }
    const double half =
        (adamopt::portable::log(axis.to) - adamopt::portable::log(axis.from)) / 2.0 / zoom.factor;
    const double middle = adamopt::portable::log(centre);
    zoomed.from = adamopt::portable::exp(middle - half);
    zoomed.to = adamopt::portable::exp(middle + half);
    return zoomed;
}

bool nearestBorder(const std::vector<adamopt::app::AtlasPixel>& pixels, const ZoomMap& map,
                   std::array<double, 2>& centre)
{
    const adamopt::app::MapSize size = map.size;
    const std::vector<adamopt::app::PixelClass> classes =
        adamopt::app::classesOf(pixels, map.border, map.basins);
    double best = std::numeric_limits<double>::infinity();
    for (int j = 0; j < size.height; j++) {
        for (int i = 0; i < size.width; i++) {
            const std::size_t k = static_cast<std::size_t>(j) * size.width + i;
            const bool edge = (i + 1 < size.width && classes[k + 1] != classes[k]) ||
                              (j + 1 < size.height && classes[k + size.width] != classes[k]);
            const double distance = std::hypot(i + 0.5 - size.width / 2.0, j + 0.5 - size.height / 2.0);
            if (edge && distance < best) {
                best = distance;
                centre = {pixels[k].px, pixels[k].py};
            }
        }
    }
    return std::isfinite(best);
}

std::string levelName(const std::string& name, int level)
{
    return taggedName(name, std::to_string(level));
}

void printZoom(const std::vector<ZoomLevel>& levels)
{
    std::printf("zoom: level, x from, x to, y from, y to, dimension, error, local slopes steady\n");
    std::vector<double> slopes;
    for (std::size_t k = 0; k < levels.size(); k++) {
        const ZoomLevel& level = levels[k];
        const adamopt::app::BoxDimension& d = level.dimension;
        std::printf("zoom %zu %.17g %.17g %.17g %.17g ", k, level.x.from, level.x.to, level.y.from,
                    level.y.to);
        if (d.measured) {
            std::printf("%.4f %.4f %s\n", d.dimension, d.error,
                        d.localSlopes.size() < 2 ? "too-few-sizes"
                        : d.steady               ? "yes"
                                                 : "no");
        } else {
            std::printf("- - not measured: %s\n", d.why.c_str());
        }
        slopes.insert(slopes.end(), d.localSlopes.begin(), d.localSlopes.end());
    }
    if (slopes.empty()) {
        std::printf("pooled: no level was measured\n");
        return;
    }
    std::sort(slopes.begin(), slopes.end());
    const std::size_t n = slopes.size();
    const double median = n % 2 == 1 ? slopes[n / 2] : (slopes[n / 2 - 1] + slopes[n / 2]) / 2.0;
    std::printf("pooled: the median of %zu local slopes over %zu levels: %.4f (from %.4f to %.4f)\n", n,
                levels.size(), median, slopes.front(), slopes.back());
}

int runZoom(const ZoomSettings& zoom, const ZoomMap& first, const LevelMaker& make)
{
    std::vector<ZoomLevel> levels;
    adamopt::app::AtlasAxis x = first.x;
    adamopt::app::AtlasAxis y = first.y;
    std::array<double, 2> centre{zoom.about ? zoom.aboutX : middleOf(x),
                                 zoom.about ? zoom.aboutY : middleOf(y)};
    for (int k = 0; k < zoom.levels; k++) {
        std::printf("zoom level %d: --x %s:%.17g:%.17g%s --y %s:%.17g:%.17g%s\n", k, x.name.c_str(), x.from,
                    x.to, x.logarithmic ? ":log" : "", y.name.c_str(), y.from, y.to,
                    y.logarithmic ? ":log" : "");
        std::fflush(stdout);
        std::vector<adamopt::app::AtlasPixel> pixels;
        const int status = make(k, x, y, pixels);
        if (status == zoomStops) {
            std::printf("zoom: level %d would be finer than double precision resolves: the zoom stops here\n",
                        k);
            break;
        }
        if (status != 0) {
            return status;
        }
        levels.push_back(
            {x, y,
             adamopt::app::boxDimension(adamopt::app::classesOf(pixels, first.border, first.basins),
                                        first.size, first.boxes)});
        if (zoom.recentre && !nearestBorder(pixels, first, centre)) {
            std::printf("zoom: level %d has no border to centre the next on: the zoom stops here\n", k);
            break;
        }
        x = zoomedAxis(x, centre[0], zoom);
        y = zoomedAxis(y, centre[1], zoom);
    }
    printZoom(levels);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
