// What the atlas tool prints of a border's dimension, and atlas --measure:
// the dimension of a saved map's border, with any border and box sizes,
// without computing a pixel (app/atlasdimension.h says how it is measured).
#ifndef ADAMOPT_TOOLS_ATLASMEASURE_H
#define ADAMOPT_TOOLS_ATLASMEASURE_H

#include <app/atlasdimension.h>

#include <vector>

// The dimension of the pixels' border, its fit, N(s) and the local slopes,
// and a word where the slopes do not hold steady, on standard output.
void printDimension(const std::vector<adamopt::app::AtlasPixel>& pixels, adamopt::app::MapSize size,
                    adamopt::app::Border border, adamopt::app::BoxSizes boxes,
                    const adamopt::app::BasinsOf& basins);

// Reads the atlas's .npy file name and prints its counts and its border's
// dimension; the exit status (2 if it is not such a file, or if the basin
// border is asked and name.json, the provenance that holds the landscape's
// minima, is not beside it).
int measureFile(const char* name, adamopt::app::Border border, adamopt::app::BoxSizes boxes);

#endif
