#include "atlastiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>

namespace {

// Writes text to name by way of name.part, renamed when whole.
bool writeWhole(const std::string& name, std::string_view text)
{
    const std::string part = name + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    if (out == nullptr) {
        std::perror(part.c_str());
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written || std::rename(part.c_str(), name.c_str()) != 0) {
        std::perror(name.c_str());
        return false;
    }
    return true;
}

} // namespace

bool readWhole(const std::string& name, std::string& text)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

std::string taggedName(const std::string& name, const std::string& tag)
{
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return extension ? name.substr(0, dot) + "-" + tag + name.substr(dot) : name + "-" + tag;
}

std::string unwritable(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return name + ": its folder " + folder + " does not exist";
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        return name + ": its folder " + folder + " cannot be written";
    }
    if (stat(name.c_str(), &status) == 0 && (S_ISDIR(status.st_mode) || access(name.c_str(), W_OK) != 0)) {
        return name + (S_ISDIR(status.st_mode) ? " is a folder" : " cannot be written");
    }
    return {};
}

TileStore::TileStore(std::string folderName, std::string made)
    : folder(std::move(folderName)), provenance(std::move(made))
{
}

std::string TileStore::open()
{
    if (folder.empty()) {
        return {};
    }
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return folder + ": " + std::strerror(errno);
    }
    const std::string made = folder + "/map.json";
    std::string held;
    if (readWhole(made, held)) {
        return held == provenance
                   ? std::string()
                   : folder + " holds the tiles of another map (its map.json differs): remove it "
                              "to start afresh, or write this map elsewhere";
    }
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return folder + " is not a folder";
    }
    return writeWhole(made, provenance) ? std::string() : folder + ": map.json cannot be written";
}

std::string TileStore::tileName(std::size_t k) const
{
    return folder + "/tile-" + std::to_string(k) + ".bin";
}

std::size_t TileStore::load(const std::vector<adamopt::app::Tile>& tiles, adamopt::app::MapSize size,
                            std::vector<std::vector<adamopt::app::AtlasPixel>>& maps,
                            std::vector<bool>& done) const
{
    constexpr std::size_t record = adamopt::app::npyRecordBytes;
    std::size_t read = 0;
    for (std::size_t k = 0; k < tiles.size() && !folder.empty(); k++) {
        const adamopt::app::Tile& t = tiles[k];
        const std::size_t each = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height);
        std::string bytes;
        if (!readWhole(tileName(k), bytes) || bytes.size() != record * each * maps.size()) {
            continue;
        }
        for (std::size_t m = 0; m < maps.size(); m++) {
            for (int j = 0; j < t.height; j++) {
                for (int i = 0; i < t.width; i++) {
                    maps[m][static_cast<std::size_t>(t.row + j) * size.width + t.column + i] =
                        adamopt::app::npyRecordAt(
                            bytes, record * (m * each + static_cast<std::size_t>(j) * t.width + i));
                }
            }
        }
        done[k] = true;
        read++;
    }
    return read;
}

bool TileStore::keep(std::size_t k, const std::vector<adamopt::app::AtlasPixel>& records) const
{
    return folder.empty() || writeWhole(tileName(k), adamopt::app::npyRecords(records));
}

void TileStore::remove(std::size_t tiles) const
{
    if (folder.empty()) {
        return;
    }
    for (std::size_t k = 0; k < tiles; k++) {
        std::remove(tileName(k).c_str());
        std::remove((tileName(k) + ".part").c_str());
    }
    std::remove((folder + "/map.json").c_str());
    rmdir(folder.c_str());
}
