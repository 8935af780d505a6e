#include "atlasmeasure.h"

#include "atlastiles.h"

#include <array>
#include <cstdio>
#include <string>

void printDimension(const std::vector<adamopt::app::AtlasPixel>& pixels, adamopt::app::MapSize size,
                    adamopt::app::Border border, adamopt::app::BoxSizes boxes,
                    const adamopt::app::BasinsOf& basins)
{
    const adamopt::app::BoxDimension d =
        adamopt::app::boxDimension(adamopt::app::classesOf(pixels, border, basins), size, boxes);
    const std::string classes = adamopt::app::borderClasses(border);
    if (!d.measured) {
        std::printf(
            "box-counting dimension of the boundary: not measured (border %s; %ld border pixels; %s)\n",
            classes.c_str(), d.border, d.why.c_str());
        return;
    }
    std::printf(
        "box-counting dimension of the boundary: %.4f +- %.4f (border %s; box sizes %d to %d, %zu sizes; "
        "%d grid origins; %ld border pixels; residual %.4f)\n",
        d.dimension, d.error, classes.c_str(), d.sizes.front(), d.sizes.back(), d.sizes.size(), d.origins,
        d.border, d.residual);
    for (std::size_t k = 0; k < d.counts.size(); k++) {
        std::printf("N(%d) = %ld", d.sizes[k], d.counts[k]);
        if (k > 0) {
            std::printf(", local slope from %d to %d: %.4f", d.sizes[k - 1], d.sizes[k],
                        d.localSlopes[k - 1]);
        }
        std::printf("\n");
    }
    if (d.localSlopes.size() < 2) {
        std::printf("too few box sizes to see whether the local slopes hold steady\n");
    } else if (!d.steady) {
        std::printf(
            "the local slopes do not hold steady (one is more than 0.1 from the fit's slope): N(s) is no "
            "power law over these box sizes, and the number above is not a dimension\n");
    }
}

int measureFile(const char* name, adamopt::app::Border border, adamopt::app::BoxSizes boxes)
{
    adamopt::app::BasinsOf basins;
    std::string made;
    if (border == adamopt::app::Border::Basin &&
        !(readWhole(std::string(name) + ".json", made) && adamopt::app::basinsOfProvenance(made, basins))) {
        std::fprintf(stderr,
                     "atlas: %s.json: the basin border needs the provenance beside the records (the "
                     "landscape's known minima and box width)\n",
                     name);
        return 2;
    }
    std::string bytes;
    if (!readWhole(name, bytes)) {
        std::perror(name);
        return 2;
    }
    std::vector<adamopt::app::AtlasPixel> pixels;
    adamopt::app::MapSize size;
    std::string why;
    if (!adamopt::app::npyRead(bytes, pixels, size, why)) {
        std::fprintf(stderr, "atlas: %s: %s\n", name, why.c_str());
        return 2;
    }
    std::array<long, 3> counts{};
    for (const adamopt::app::AtlasPixel& p : pixels) {
        counts.at(static_cast<std::size_t>(p.outcome) % 3)++;
    }
    std::printf("%dx%d pixels: %ld converged, %ld at the limit, %ld diverged\n", size.width, size.height,
                counts[0], counts[1], counts[2]);
    printDimension(pixels, size, border, boxes, basins);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
