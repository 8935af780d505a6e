#include "atlasrun.h"

#include "atlasprogress.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

// Set by SIGINT and SIGTERM: the pixels in hand stop, the finished tiles
// stay. A second signal ends the program at once.
std::atomic<int> interrupted{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores to a lock-free atomic");

extern "C" void interrupt(int /*signal*/)
{
    interrupted.store(1);
}

} // namespace

void catchInterrupts()
{
    struct sigaction action {};
    action.sa_handler = interrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool keptRecords(const adamopt::app::Atlas& atlas, const RunOf& settings, const TileStore& store,
                 std::vector<std::vector<adamopt::app::AtlasPixel>>& maps)
{
    const std::vector<adamopt::app::Tile> tiles = adamopt::app::tilesOf(settings.size);
    const std::size_t count =
        static_cast<std::size_t>(settings.size.width) * static_cast<std::size_t>(settings.size.height);
    maps.assign(1 + atlas.limitsBelow().size(), std::vector<adamopt::app::AtlasPixel>(count));
    std::vector<bool> done(tiles.size(), false);
    const std::size_t kept = store.load(tiles, settings.size, maps, done);
    std::vector<adamopt::app::Tile> pending;
    std::vector<std::size_t> place; // each pending tile's place in tiles
    long before = 0;
    for (std::size_t k = 0; k < tiles.size(); k++) {
        if (!done[k]) {
            pending.push_back(tiles[k]);
            place.push_back(k);
        } else {
            before += static_cast<long>(tiles[k].width) * tiles[k].height;
        }
    }
    if (kept > 0) {
        std::fprintf(stderr, "atlas: resuming with %zu of %zu tiles kept in %s\n", kept, tiles.size(),
                     store.name().c_str());
    }
    bool keeping = true;
    std::size_t finished = kept;
    Progress progress({static_cast<long>(count), before}, settings.progressLines);
    adamopt::app::MapControl control;
    control.stop = &interrupted;
    control.progress = [&progress](long pixelsDone) { progress(pixelsDone); };
    control.finished = [&](std::size_t t, const std::vector<adamopt::app::AtlasPixel>& tile) {
        const adamopt::app::Tile& part = pending[t];
        const auto each = static_cast<std::ptrdiff_t>(part.width) * part.height;
        for (std::size_t m = 0; m < maps.size(); m++) {
            for (int j = 0; j < part.height; j++) {
                std::copy_n(tile.begin() + static_cast<std::ptrdiff_t>(m) * each +
                                static_cast<std::ptrdiff_t>(j) * part.width,
                            part.width,
                            maps[m].begin() +
                                static_cast<std::ptrdiff_t>(part.row + j) * settings.size.width +
                                part.column);
            }
        }
        keeping = store.keep(place[t], tile) && keeping;
        interrupted = interrupted != 0 || !keeping ? 1 : 0;
        finished++;
    };
    if (atlas.compute(pending, settings.threads, control)) {
        return true;
    }
    std::fprintf(stderr, "\natlas: %s; %zu of %zu tiles %s\n",
                 keeping ? "interrupted" : "a tile could not be kept", finished, tiles.size(),
                 store.name().empty()
                     ? "were done and are lost (only --npy or --png keeps them)"
                     : ("are kept in " + store.name() + ": the same command resumes").c_str());
    return false;
}
