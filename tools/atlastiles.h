// The atlas tool's finished tiles on disk, so that an interrupted map
// resumes. Beside the output FILE a folder FILE.tiles holds map.json (the
// provenance of the map the tiles belong to) and one file a finished tile,
// tile-K.bin (K its place in tilesOf's list), its records as the .npy file
// holds them. Each tile file is written under another name and renamed, so
// that a tile file is whole or absent whenever the run stops. A run whose
// folder holds another map's map.json is refused rather than mixed with it;
// a whole map removes the folder.
#ifndef ADAMOPT_TOOLS_ATLASTILES_H
#define ADAMOPT_TOOLS_ATLASTILES_H

#include <app/atlas.h>

#include <cstddef>
#include <string>
#include <vector>

class TileStore {
public:
    // folderName: FILE.tiles, or empty for none (nothing kept); made: the
    // provenance of the map.
    TileStore(std::string folderName, std::string made);

    // Opens the folder, making it if it is not there; empty, or why not.
    std::string open();

    // Reads each kept tile into maps (each a whole map's records, row 0
    // first: the map's, then those at each smaller limit, as a tile file
    // holds them one after another) and marks it done; the number read.
    std::size_t load(const std::vector<adamopt::app::Tile>& tiles, adamopt::app::MapSize size,
                     std::vector<std::vector<adamopt::app::AtlasPixel>>& maps, std::vector<bool>& done) const;

    // Keeps tile k's records; false, said on standard error, if it cannot.
    bool keep(std::size_t k, const std::vector<adamopt::app::AtlasPixel>& records) const;

    // Removes the folder and what it holds of a map of that many tiles.
    void remove(std::size_t tiles) const;

    const std::string& name() const { return folder; }

private:
    std::string tileName(std::size_t k) const;

    std::string folder;
    std::string provenance;
};

// name with -tag before its extension, if it has one, else after it.
std::string taggedName(const std::string& name, const std::string& tag);

// The whole of the file name into text; false if it cannot be read.
bool readWhole(const std::string& name, std::string& text);

// Why a file cannot be written at name (its folder is missing or not
// writable, or it is a folder or a file that cannot be written), or empty.
std::string unwritable(const std::string& name);

#endif
