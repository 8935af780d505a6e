// The atlas tool's map in tiles, kept on disk as each is done
// (tools/atlastiles.h), and the interrupt that stops it.
#ifndef ADAMOPT_TOOLS_ATLASRUN_H
#define ADAMOPT_TOOLS_ATLASRUN_H

#include "atlastiles.h"

#include <app/atlas.h>

#include <vector>

// From now on SIGINT and SIGTERM stop the pixels in hand and keep the
// finished tiles; a second signal ends the program at once.
void catchInterrupts();

struct RunOf {
    adamopt::app::MapSize size;
    int threads = 1;
    bool progressLines = false; // --progress
};

// The map's records, and those at each smaller limit (maps[0] the map's,
// maps[1 + e] at limitsBelow()[e]): the tiles an earlier run kept, and the
// others computed here, each kept as it ends; false if interrupted (or a
// tile could not be kept), said on standard error.
bool keptRecords(const adamopt::app::Atlas& atlas, const RunOf& settings, const TileStore& store,
                 std::vector<std::vector<adamopt::app::AtlasPixel>>& maps);

#endif
