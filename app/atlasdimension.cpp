#include "atlasdimension.h"

#include "atlascolours.h"

#include <adamopt/portablemaths.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace adamopt::app {

namespace {

// 1 where a pixel's right or upper neighbour is of another class.
std::vector<char> borderOf(const std::vector<PixelClass>& classes, MapSize size)
{
    std::vector<char> border(classes.size(), 0);
    for (int j = 0; j < size.height; j++) {
        for (int i = 0; i < size.width; i++) {
            const std::size_t k = static_cast<std::size_t>(j) * size.width + i;
            const bool right = i + 1 < size.width && classes[k + 1] != classes[k];
            const bool up = j + 1 < size.height && classes[k + size.width] != classes[k];
            border[k] = right || up ? 1 : 0;
        }
    }
    return border;
}

// N(s) for s = smallest · 2^k up to largest, in the region of whole boxes of
// the largest size from the origin (o, o); empty if no such box fits.
std::vector<long> countsFrom(const std::vector<char>& border, MapSize size, std::pair<int, int> origin,
                             int smallest, int largest)
{
    const auto [ox, oy] = origin;
    const int across = (size.width - ox) / largest * (largest / smallest);
    const int up = (size.height - oy) / largest * (largest / smallest);
    if (across == 0 || up == 0) {
        return {};
    }
    // Which boxes of the smallest size hold a border pixel, then the boxes
    // twice as large, each the union of four.
    std::vector<char> met(static_cast<std::size_t>(across) * up, 0);
    for (int j = oy; j < oy + up * smallest; j++) {
        for (int i = ox; i < ox + across * smallest; i++) {
            if (border[static_cast<std::size_t>(j) * size.width + i] != 0) {
                met[static_cast<std::size_t>((j - oy) / smallest) * across + (i - ox) / smallest] = 1;
            }
        }
    }
    std::vector<long> counts;
    for (int w = across, h = up, s = smallest;; w /= 2, h /= 2, s *= 2) {
        counts.push_back(static_cast<long>(std::count(met.begin(), met.end(), 1)));
        if (s == largest) {
            break;
        }
        std::vector<char> pooled(static_cast<std::size_t>(w / 2) * (h / 2), 0);
        for (int b = 0; b < h; b++) {
            for (int a = 0; a < w; a++) {
                if (met[static_cast<std::size_t>(b) * w + a] != 0) {
                    pooled[static_cast<std::size_t>(b / 2) * (w / 2) + a / 2] = 1;
                }
            }
        }
        met = std::move(pooled);
    }
    return counts;
}

struct Fit {
    double slope = 0.0;
    double standardError = 0.0;
    double residual = 0.0; // root mean square of the misses
};

// The least-squares line of y against x.
Fit fitLine(const std::vector<double>& x, const std::vector<double>& y)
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
    Fit fit;
    fit.slope = sxy / sxx;
    double squares = 0.0;
    for (std::size_t k = 0; k < x.size(); k++) {
        const double miss = y[k] - (meanY + fit.slope * (x[k] - meanX));
        squares += miss * miss;
    }
    fit.residual = std::sqrt(squares / n);
    fit.standardError = x.size() > 2 ? std::sqrt(squares / (n - 2.0) / sxx) : 0.0;
    return fit;
}

// The sizes' range: as asked, else 4 to the largest 4·2^k at most an eighth
// of the smaller side; largest becomes smallest · 2^k.
std::pair<int, int> sizesFor(MapSize size, BoxSizes asked)
{
    const int smallest = asked.smallest > 0 ? asked.smallest : 4;
    const int cap = asked.largest > 0 ? asked.largest : std::min(size.width, size.height) / 8;
    int largest = smallest;
    while (largest <= cap / 2) {
        largest *= 2;
    }
    return {smallest, largest};
}

} // namespace

bool readBorder(const std::string& text, Border& border, std::string& why)
{
    for (const Border b : {Border::Trainable, Border::Converged, Border::Outcome, Border::Basin}) {
        if (text == borderName(b)) {
            border = b;
            return true;
        }
    }
    why = "--border takes trainable, converged, outcome or basin, not '" + text + "'";
    return false;
}

std::string borderName(Border border)
{
    return border == Border::Trainable   ? "trainable"
           : border == Border::Converged ? "converged"
           : border == Border::Outcome   ? "outcome"
                                         : "basin";
}

std::string borderClasses(Border border)
{
    return border == Border::Trainable   ? "trainable | divergent | undefined"
           : border == Border::Converged ? "converged | not"
           : border == Border::Outcome   ? "converged | at the limit | diverged"
                                         : "each basin | diverged";
}

std::vector<PixelClass> classesOf(const std::vector<AtlasPixel>& pixels, Border border,
                                  const BasinsOf& basins)
{
    if (border == Border::Basin) {
        // Group g is class g + 1; a run that diverged (or ended nowhere) is 0.
        const std::vector<std::size_t> groups = basinGroups(pixels, basins.knownMinima, basins.boxWidth);
        std::vector<PixelClass> classes(pixels.size());
        for (std::size_t k = 0; k < pixels.size(); k++) {
            classes[k] = groups[k] == noBasin ? 0 : static_cast<PixelClass>(groups[k] + 1);
        }
        return classes;
    }
    std::vector<PixelClass> classes(pixels.size());
    for (std::size_t k = 0; k < pixels.size(); k++) {
        const AtlasPixel& p = pixels[k];
        classes[k] =
            static_cast<PixelClass>(border == Border::Trainable   ? static_cast<int>(p.trainable)
                                    : border == Border::Converged ? (p.outcome == Outcome::Converged ? 1 : 0)
                                                                  : static_cast<int>(p.outcome));
    }
    return classes;
}

bool readBoxes(const std::string& text, BoxSizes& sizes, std::string& why)
{
    const std::size_t colon = text.find(':');
    // The two numbers' texts live as long as strtol's end points into them.
    const std::string lowText = colon == std::string::npos ? "" : text.substr(0, colon);
    const std::string highText = colon == std::string::npos ? "" : text.substr(colon + 1);
    char* end = nullptr;
    const long low = colon == std::string::npos ? 0 : std::strtol(lowText.c_str(), &end, 10);
    const bool lowWhole = colon != std::string::npos && colon > 0 && *end == '\0';
    const long high = lowWhole ? std::strtol(highText.c_str(), &end, 10) : 0;
    if (!lowWhole || highText.empty() || *end != '\0' || low < 1 || high < 2 * low || high > 65536) {
        why = "--boxes takes MIN:MAX, box sizes in pixels with 1 <= MIN and 2*MIN <= MAX <= 65536, not '" +
              text + "'";
        return false;
    }
    sizes = {static_cast<int>(low), static_cast<int>(high)};
    return true;
}

BoxDimension boxDimension(const std::vector<PixelClass>& classes, MapSize size, BoxSizes asked)
{
    BoxDimension result;
    const std::vector<char> border = borderOf(classes, size);
    result.border = static_cast<long>(std::count(border.begin(), border.end(), 1));
    const auto [smallest, largest] = sizesFor(size, asked);
    for (int s = smallest; s <= largest; s *= 2) {
        result.sizes.push_back(s);
    }
    if (largest > std::min(size.width, size.height)) {
        result.why = "the largest box, " + std::to_string(largest) + " pixels, is larger than the map";
        return result;
    }
    if (result.sizes.size() < 2) {
        result.why = "it needs two box sizes or more: the map is too small for boxes from " +
                     std::to_string(smallest) + " pixels to an eighth of its side";
        return result;
    }
    std::vector<double> logInverse;
    for (const int s : result.sizes) {
        logInverse.push_back(-portable::log(s));
    }
    std::vector<Fit> fits;
    std::vector<double> meanLog(result.sizes.size(), 0.0); // the sum, until divided
    for (int k = 0; k < 16; k++) {
        const std::pair<int, int> origin{k % 4 * largest / 4, k / 4 * largest / 4};
        const std::vector<long> counts = countsFrom(border, size, origin, smallest, largest);
        if (counts.empty() || counts.back() == 0) {
            continue;
        }
        std::vector<double> logCount;
        for (std::size_t m = 0; m < counts.size(); m++) {
            logCount.push_back(portable::log(static_cast<double>(counts[m])));
            meanLog[m] += logCount.back();
        }
        fits.push_back(fitLine(logInverse, logCount));
        if (result.counts.empty()) {
            result.counts = counts;
            result.residual = fits.back().residual;
        }
    }
    for (std::size_t m = 0; m + 1 < meanLog.size() && !fits.empty(); m++) {
        result.localSlopes.push_back((meanLog[m] - meanLog[m + 1]) / static_cast<double>(fits.size()) /
                                     portable::log(2.0));
    }
    result.origins = static_cast<int>(fits.size());
    if (fits.empty()) {
        result.why = result.border == 0 ? "the map has no border between its classes"
                                        : "no whole box of the largest size holds a border pixel";
        return result;
    }
    double mean = 0.0;
    double meanError = 0.0;
    for (const Fit& fit : fits) {
        mean += fit.slope / static_cast<double>(fits.size());
        meanError += fit.standardError / static_cast<double>(fits.size());
    }
    double spread = 0.0;
    for (const Fit& fit : fits) {
        spread += (fit.slope - mean) * (fit.slope - mean);
    }
    spread = fits.size() > 1 ? std::sqrt(spread / static_cast<double>(fits.size() - 1)) : 0.0;
    result.dimension = mean;
    result.error = std::sqrt(spread * spread + meanError * meanError);
    result.steady = result.localSlopes.size() >= 2 &&
                    std::all_of(result.localSlopes.begin(), result.localSlopes.end(),
                                [mean](double slope) { return std::fabs(slope - mean) <= 0.1; });
    result.measured = true;
    return result;
}

} // namespace adamopt::app
