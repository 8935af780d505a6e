// The atlas's pieces that its replay test (atlas_replay.py) does not reach
// one by one: reading an axis, the .npy file's bytes, and the box-counting
// dimension of made-up maps whose dimension is known.
#include <app/atlas.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

using adamopt::app::AtlasAxis;
using adamopt::app::AtlasPixel;
using adamopt::app::Outcome;
using adamopt::app::Tile;

// Values worked by hand: cell i of n has its centre at (i + 0.5)/n of the
// way; 0.1 + 0.8·0.125 = 0.2 and 0.1 + 0.8·0.875 = 0.8 exactly; on a log
// axis from 1 to 100 the middle of two cells is 10 = exp(ln 100 / 2), which
// the portable exp and log give as the double nearest it.
TEST(Atlas, AxesGiveTheirCellsCentres)
{
    struct Case {
        const char* text;
        int cell, cells;
        double value;
    };
    const Case cases[] = {
        {"alpha:0.1:0.9", 0, 4, 0.1 + 0.8 * 0.125},
        {"alpha:0.1:0.9", 3, 4, 0.1 + 0.8 * 0.875},
        {"x:1:-1", 0, 2, 0.5},
        {"x:-2:2", 0, 1, 0.0},
        {"alpha:1:100:log", 0, 1, 10.0},
        {"alpha:1:100:log", 0, 2, 3.1622776601683795},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AtlasAxis axis;
        std::string why;
        ASSERT_TRUE(adamopt::app::readAxis(c.text, axis, why)) << why;
        EXPECT_NEAR(axis.value(c.cell, c.cells), c.value, 4e-16 * c.value);
    }
}

TEST(Atlas, MalformedAxesAreRefusedAndLeaveTheAxisAlone)
{
    for (const char* text :
         {"alpha", "alpha:1", ":0:1", "alpha:0:1:linear", "alpha:0:1:log", "alpha:-1:1:log", "alpha:0:inf",
          "alpha:x:1", "alpha:-1e308:1e308", "alpha:0:1:log:more"}) {
        SCOPED_TRACE(text);
        AtlasAxis axis;
        axis.name = "kept";
        std::string why;
        EXPECT_FALSE(adamopt::app::readAxis(text, axis, why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(axis.name, "kept");
    }
}

// The layout NumPy documents for format 1.0: the magic, version 1.0, the
// header's length as two little-endian bytes, the header (a Python dict,
// padded with spaces and a newline to a multiple of 64 bytes), then each
// record's fields in order, little-endian, packed (45 bytes).
TEST(Atlas, NpyFileFollowsNumPysFormat)
{
    AtlasPixel p;
    p.px = 1.0;  // 00 00 00 00 00 00 f0 3f
    p.py = -2.0; // 00 00 00 00 00 00 00 c0
    p.outcome = Outcome::Diverged;
    p.iterations = 258; // 02 01 00 00
    p.x0 = 0.5;         // ... e0 3f
    p.x1 = 0.0;
    p.value = 0.25; // ... d0 3f
    const std::string file = adamopt::app::npyFile({p, p}, {2, 1});
    ASSERT_EQ(file.compare(0, 8, std::string("\x93NUMPY\x01\x00", 8)), 0);
    const std::size_t length =
        static_cast<unsigned char>(file[8]) + 256U * static_cast<unsigned char>(file[9]);
    EXPECT_EQ((10 + length) % 64, 0U);
    const std::string header = file.substr(10, length);
    EXPECT_EQ(header.back(), '\n');
    EXPECT_NE(header.find("'shape': (1, 2)"), std::string::npos) << header;
    EXPECT_NE(header.find("('outcome', '|u1'), ('iterations', '<i4')"), std::string::npos) << header;
    ASSERT_EQ(file.size(), 10 + length + 2 * 45);
    const std::string record = file.substr(10 + length, 45);
    const std::string wanted("\0\0\0\0\0\0\xf0\x3f"
                             "\0\0\0\0\0\0\0\xc0"
                             "\x02"
                             "\x02\x01\0\0"
                             "\0\0\0\0\0\0\xe0\x3f"
                             "\0\0\0\0\0\0\0\0"
                             "\0\0\0\0\0\0\xd0\x3f",
                             45);
    EXPECT_EQ(record, wanted);
}

// Made-up maps of W×H pixels with known boundaries: a straight border
// between columns 127 and 128 (boxes of every size from 2 to 32 meet it in
// two columns of boxes, N(s) = 2H/s, dimension 1), a checkerboard (every pixel
// on the boundary: N(s) = (W/s)(H/s), dimension 2), one outcome only (no
// boundary) and a map too small for two box sizes (below 32 pixels).
TEST(Atlas, BoxCountingDimensionOfKnownMaps)
{
    const auto map = [](int w, int h, Outcome (*at)(int, int)) {
        std::vector<AtlasPixel> pixels(static_cast<std::size_t>(w) * h);
        for (int j = 0; j < h; j++) {
            for (int i = 0; i < w; i++) {
                pixels[static_cast<std::size_t>(j) * w + i].outcome = at(i, j);
            }
        }
        return pixels;
    };
    const auto border = [](int i, int) { return i < 128 ? Outcome::Converged : Outcome::Diverged; };
    const auto checkers = [](int i, int j) { return (i + j) % 2 == 0 ? Outcome::Converged : Outcome::Limit; };
    const auto plain = [](int, int) { return Outcome::Limit; };

    const auto line = adamopt::app::boxDimension(map(256, 256, border), {256, 256});
    ASSERT_TRUE(line.measured);
    EXPECT_NEAR(line.dimension, 1.0, 1e-12);
    EXPECT_EQ(line.boundary, 2 * 256);
    EXPECT_EQ(line.smallest, 2);
    EXPECT_EQ(line.largest, 32);
    EXPECT_EQ(line.sizes, 5);

    const auto full = adamopt::app::boxDimension(map(128, 64, checkers), {128, 64});
    ASSERT_TRUE(full.measured);
    EXPECT_NEAR(full.dimension, 2.0, 1e-12);
    EXPECT_NEAR(full.residual, 0.0, 1e-12);
    EXPECT_EQ(full.largest, 8);

    EXPECT_FALSE(adamopt::app::boxDimension(map(64, 64, plain), {64, 64}).measured);
    EXPECT_FALSE(adamopt::app::boxDimension(map(31, 256, checkers), {31, 256}).measured);
}

// A map's tiles cover each pixel once, are at most the side asked for, and
// the last of a row or column is what is left: 130 = 64 + 64 + 2 columns,
// 1 row; 65536 x 1 in 1024 tiles of 64 pixels (every core has work).
TEST(Atlas, TilesCoverEveryPixelOnce)
{
    struct Case {
        int width, height, wide, high;
        std::size_t tiles;
    };
    for (const Case& c : {Case{130, 1, 64, 64, 3}, Case{64, 64, 64, 64, 1}, Case{65, 129, 64, 64, 6},
                          Case{65536, 1, 64, 64, 1024}, Case{7, 5, 3, 2, 9}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<Tile> tiles = adamopt::app::tilesOf({c.width, c.height}, c.wide, c.high);
        EXPECT_EQ(tiles.size(), c.tiles);
        std::vector<int> covered(static_cast<std::size_t>(c.width) * c.height, 0);
        for (const Tile& t : tiles) {
            EXPECT_TRUE(t.width >= 1 && t.width <= c.wide && t.height >= 1 && t.height <= c.high);
            for (int j = t.row; j < t.row + t.height; j++) {
                for (int i = t.column; i < t.column + t.width; i++) {
                    covered.at(static_cast<std::size_t>(j) * c.width + i)++;
                }
            }
        }
        EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), static_cast<long>(covered.size()));
    }
}

// The records of a map one row high, of a block of a map and of the whole
// map on one thread and on four are each pixel's own record (pixel() on a
// problem of its own): the order of the work changes nothing. A map whose
// stop is already set computes and finishes nothing.
TEST(Atlas, TilesAndThreadsChangeNoRecord)
{
    const auto same = [](const AtlasPixel& a, const AtlasPixel& b) {
        return std::memcmp(&a.px, &b.px, sizeof a.px) == 0 && std::memcmp(&a.py, &b.py, sizeof a.py) == 0 &&
               a.outcome == b.outcome && a.iterations == b.iterations &&
               std::memcmp(&a.x0, &b.x0, sizeof a.x0) == 0 && std::memcmp(&a.x1, &b.x1, sizeof a.x1) == 0 &&
               std::memcmp(&a.value, &b.value, sizeof a.value) == 0;
    };
    struct Case {
        int width, height;
        Tile block;
    };
    for (const Case& c : {Case{150, 1, {60, 0, 80, 1}}, Case{70, 66, {3, 60, 67, 6}}}) {
        adamopt::app::Atlas atlas({"--method", "gd", "--function", "x^2+y^2", "--limit", "200"},
                                  {"alpha", 0.5, 1.5, false}, {"x", -1.0, 1.0, false}, {c.width, c.height});
        ASSERT_EQ(atlas.check(), "");
        const auto problem = atlas.problem();
        const std::vector<AtlasPixel> one = atlas.map(1);
        const std::vector<AtlasPixel> four = atlas.map(4);
        const std::vector<AtlasPixel> part = atlas.block(c.block, 3);
        ASSERT_EQ(part.size(), static_cast<std::size_t>(c.block.width) * c.block.height);
        for (int j = 0; j < c.height; j++) {
            for (int i = 0; i < c.width; i++) {
                const AtlasPixel own = atlas.pixel(i, j, problem);
                const std::size_t k = static_cast<std::size_t>(j) * c.width + i;
                ASSERT_TRUE(same(one[k], own) && same(four[k], own)) << i << ", " << j;
                const int bi = i - c.block.column;
                const int bj = j - c.block.row;
                if (bi >= 0 && bi < c.block.width && bj >= 0 && bj < c.block.height) {
                    ASSERT_TRUE(same(part[static_cast<std::size_t>(bj) * c.block.width + bi], own))
                        << i << ", " << j;
                }
            }
        }
        const std::atomic<bool> stop{true};
        int finished = 0;
        adamopt::app::MapControl control;
        control.stop = &stop;
        control.finished = [&finished](std::size_t, const std::vector<AtlasPixel>&) { finished++; };
        EXPECT_FALSE(atlas.compute(adamopt::app::tilesOf({c.width, c.height}), 4, control));
        EXPECT_EQ(finished, 0);
    }
}

} // namespace
