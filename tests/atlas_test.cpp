// The atlas's pieces that its replay test (atlas_replay.py) does not reach
// one by one: reading an axis, the .npy file's bytes, and the box-counting
// dimension of made-up maps whose dimension is known.
#include <app/atlas.h>
#include <app/atlasdimension.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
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
// record's fields in order, little-endian, packed (54 bytes).
TEST(Atlas, NpyFileFollowsNumPysFormat)
{
    AtlasPixel p;
    p.px = 1.0;  // 00 00 00 00 00 00 f0 3f
    p.py = -2.0; // 00 00 00 00 00 00 00 c0
    p.outcome = Outcome::Diverged;
    p.iterations = 258; // 02 01 00 00
    p.x0 = 0.5;         // ... e0 3f
    p.x1 = 0.0;
    p.value = 0.25;                                   // ... d0 3f
    p.trainable = adamopt::app::Trainable::Trainable; // 01
    p.measure = -3.0;                                 // ... 08 c0
    const std::string file = adamopt::app::npyFile({p, p}, {2, 1});
    ASSERT_EQ(file.compare(0, 8, std::string("\x93NUMPY\x01\x00", 8)), 0);
    const std::size_t length =
        static_cast<unsigned char>(file[8]) + 256U * static_cast<unsigned char>(file[9]);
    EXPECT_EQ((10 + length) % 64, 0U);
    const std::string header = file.substr(10, length);
    EXPECT_EQ(header.back(), '\n');
    EXPECT_NE(header.find("'shape': (1, 2)"), std::string::npos) << header;
    EXPECT_NE(header.find("('outcome', '|u1'), ('iterations', '<i4')"), std::string::npos) << header;
    EXPECT_NE(header.find("('value', '<f8'), ('trainable', '|u1'), ('measure', '<f8')]"), std::string::npos)
        << header;
    ASSERT_EQ(file.size(), 10 + length + 2 * 54);
    const std::string record = file.substr(10 + length, 54);
    const std::string wanted("\0\0\0\0\0\0\xf0\x3f"
                             "\0\0\0\0\0\0\0\xc0"
                             "\x02"
                             "\x02\x01\0\0"
                             "\0\0\0\0\0\0\xe0\x3f"
                             "\0\0\0\0\0\0\0\0"
                             "\0\0\0\0\0\0\xd0\x3f"
                             "\x01"
                             "\0\0\0\0\0\0\x08\xc0",
                             54);
    EXPECT_EQ(record, wanted);
    // Read back, field for field; a file cut short or of another layout is
    // refused.
    std::vector<AtlasPixel> read;
    adamopt::app::MapSize size;
    std::string why;
    ASSERT_TRUE(adamopt::app::npyRead(file, read, size, why)) << why;
    ASSERT_EQ(read.size(), 2U);
    EXPECT_EQ(size.width, 2);
    EXPECT_EQ(size.height, 1);
    EXPECT_EQ(adamopt::app::npyRecords(read), file.substr(10 + length));
    EXPECT_FALSE(adamopt::app::npyRead(file.substr(0, file.size() - 1), read, size, why));
    std::string other = file;
    other.replace(other.find("'<i4'"), 5, "'<i8'");
    EXPECT_FALSE(adamopt::app::npyRead(other, read, size, why));
}

// Made-up maps of W×H pixels with known borders (a border pixel is one whose
// right or upper neighbour differs): a straight border between columns 127
// and 128 (column 127 alone is on it; every whole box of every size from 4
// to 32 meets it in one column of boxes, N(s) = H/s, dimension 1 exactly,
// at every grid origin), a checkerboard (every pixel but the last column's
// and row's: every box is met, N(s) = (W/s)(H/s), dimension 2), one class
// only (no border) and a map too small for two box sizes (4 and 8 need 64
// pixels each way by default).
TEST(Atlas, BoxCountingDimensionOfKnownMaps)
{
    const auto map = [](int w, int h, int (*at)(int, int)) {
        std::vector<adamopt::app::PixelClass> classes(static_cast<std::size_t>(w) * h);
        for (int j = 0; j < h; j++) {
            for (int i = 0; i < w; i++) {
                classes[static_cast<std::size_t>(j) * w + i] =
                    static_cast<adamopt::app::PixelClass>(at(i, j));
            }
        }
        return classes;
    };
    const auto border = [](int i, int) { return i < 128 ? 0 : 1; };
    const auto checkers = [](int i, int j) { return (i + j) % 2; };
    const auto plain = [](int, int) { return 1; };

    const auto line = adamopt::app::boxDimension(map(256, 256, border), {256, 256});
    ASSERT_TRUE(line.measured) << line.why;
    EXPECT_NEAR(line.dimension, 1.0, 1e-12);
    EXPECT_NEAR(line.error, 0.0, 1e-12);
    EXPECT_EQ(line.border, 256);
    EXPECT_EQ(line.sizes, (std::vector<int>{4, 8, 16, 32}));
    EXPECT_EQ(line.counts, (std::vector<long>{64, 32, 16, 8}));
    EXPECT_EQ(line.origins, 16);
    EXPECT_TRUE(line.steady);
    ASSERT_EQ(line.localSlopes.size(), 3U);
    for (const double slope : line.localSlopes) {
        EXPECT_NEAR(slope, 1.0, 1e-12);
    }

    const auto full = adamopt::app::boxDimension(map(128, 64, checkers), {128, 64});
    ASSERT_TRUE(full.measured);
    EXPECT_NEAR(full.dimension, 2.0, 1e-12);
    EXPECT_NEAR(full.residual, 0.0, 1e-12);
    EXPECT_EQ(full.sizes.back(), 8);

    // Box sizes as asked: 2 to 64 (the largest size, not a power of two
    // times the smallest, rounds down).
    const auto asked = adamopt::app::boxDimension(map(256, 256, border), {256, 256}, {2, 100});
    EXPECT_EQ(asked.sizes, (std::vector<int>{2, 4, 8, 16, 32, 64}));
    EXPECT_NEAR(asked.dimension, 1.0, 1e-12);

    // A strip of checkers 32 pixels wide: N(s) = (32/s)(256/s) up to s = 32
    // (local slopes 2), then 256/s (the strip within one column of boxes:
    // slope 1). No power law: the slopes are said not to hold steady.
    const auto strip = [](int i, int j) { return i < 32 ? (i + j) % 2 : 0; };
    const auto mixed = adamopt::app::boxDimension(map(256, 256, strip), {256, 256}, {4, 64});
    ASSERT_TRUE(mixed.measured);
    EXPECT_EQ(mixed.counts.front(), 8 * 64);
    EXPECT_NEAR(mixed.localSlopes.back(), 1.0, 1e-12);
    EXPECT_FALSE(mixed.steady);

    EXPECT_FALSE(adamopt::app::boxDimension(map(64, 64, plain), {64, 64}).measured);
    const auto wide = adamopt::app::boxDimension(map(256, 256, border), {256, 256}, {4, 512});
    EXPECT_FALSE(wide.measured);
    EXPECT_NE(wide.why.find("larger than the map"), std::string::npos) << wide.why;
    EXPECT_FALSE(adamopt::app::boxDimension(map(63, 256, checkers), {63, 256}).measured);
}

// Sets of known dimension at 2048 x 2048 pixels, each within 0.03 with the
// default box sizes (4 to 256): a straight border at a slant (the line
// y = 0.37 x + 500: dimension 1), a circle's (radius 800, centre off the
// grid: 1), pixels of two classes drawn at random (the border fills the
// plane: 2), and the boundary of Koch's snowflake, drawn by its polygon of
// 3·4^7 sides (sides of 1500/3^7 ≈ 0.7 pixels), filled by scanlines:
// log 4/log 3 = 1.2619 (Mandelbrot's value, by the snowflake's
// self-similarity: 4 copies at a third of the size).
TEST(Atlas, BoxCountingDimensionOfSetsOfKnownDimension)
{
    constexpr int side = 2048;
    const adamopt::app::MapSize size{side, side};
    const auto filled = [side](const auto& inside) {
        std::vector<adamopt::app::PixelClass> classes(static_cast<std::size_t>(side) * side);
        for (int j = 0; j < side; j++) {
            for (int i = 0; i < side; i++) {
                classes[static_cast<std::size_t>(j) * side + i] = inside(i + 0.5, j + 0.5) ? 1 : 0;
            }
        }
        return classes;
    };
    // Koch's snowflake: each side's middle third replaced by two sides of
    // an outward equilateral triangle, seven times.
    std::vector<std::array<double, 2>> corners{
        {274.0, 590.0}, {1774.0, 590.0}, {1024.0, 590.0 + 750.0 * std::sqrt(3.0)}};
    std::reverse(corners.begin(), corners.end());
    for (int level = 0; level < 7; level++) {
        std::vector<std::array<double, 2>> finer;
        for (std::size_t k = 0; k < corners.size(); k++) {
            const auto& a = corners[k];
            const auto& b = corners[(k + 1) % corners.size()];
            const double dx = (b[0] - a[0]) / 3.0;
            const double dy = (b[1] - a[1]) / 3.0;
            const std::array<double, 2> p{a[0] + dx, a[1] + dy};
            const std::array<double, 2> q{a[0] + 2.0 * dx, a[1] + 2.0 * dy};
            // The apex: the middle third turned by 60 degrees to the left,
            // outward for corners that go clockwise.
            const double c = 0.5;
            const double s = std::sqrt(3.0) / 2.0;
            const std::array<double, 2> apex{p[0] + (c * dx - s * dy), p[1] + (s * dx + c * dy)};
            finer.insert(finer.end(), {a, p, apex, q});
        }
        corners = std::move(finer);
    }
    // Scanlines: the crossings of each row's centre with the polygon's sides,
    // in order; a pixel is inside between the first and second, third and
    // fourth, ...
    std::vector<adamopt::app::PixelClass> koch(static_cast<std::size_t>(side) * side, 0);
    for (int j = 0; j < side; j++) {
        const double y = j + 0.5;
        std::vector<double> crossings;
        for (std::size_t k = 0; k < corners.size(); k++) {
            const auto& a = corners[k];
            const auto& b = corners[(k + 1) % corners.size()];
            if ((a[1] <= y) != (b[1] <= y)) {
                crossings.push_back(a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            for (int i = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5)));
                 i < side && i + 0.5 < crossings[k + 1]; i++) {
                koch[static_cast<std::size_t>(j) * side + i] = 1;
            }
        }
    }
    std::uint64_t state = 88172645463325252ULL; // xorshift64, Marsaglia's example seed
    std::vector<adamopt::app::PixelClass> noise(static_cast<std::size_t>(side) * side);
    for (adamopt::app::PixelClass& c : noise) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = static_cast<adamopt::app::PixelClass>(state >> 63);
    }
    struct Case {
        const char* name;
        std::vector<adamopt::app::PixelClass> classes;
        double dimension;
    };
    const Case cases[] = {
        {"slanted line", filled([](double i, double j) { return j < 0.37 * i + 500.0; }), 1.0},
        {"circle", filled([](double i, double j) { return std::hypot(i - 1021.3, j - 1030.7) < 800.0; }),
         1.0},
        {"noise", noise, 2.0},
        {"Koch snowflake", koch, std::log(4.0) / std::log(3.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto d = adamopt::app::boxDimension(c.classes, size);
        ASSERT_TRUE(d.measured) << d.why;
        EXPECT_EQ(d.sizes.front(), 4);
        EXPECT_EQ(d.sizes.back(), 256);
        EXPECT_NEAR(d.dimension, c.dimension, 0.03);
        EXPECT_LT(d.error, 0.03);
        std::string slopes;
        for (const double s : d.localSlopes) {
            slopes += " " + std::to_string(s);
        }
        std::printf("%s: %.4f +- %.4f, local slopes%s\n", c.name, d.dimension, d.error, slopes.c_str());
    }
}

// The classes of the basin border, worked by hand from the picture's rule:
// the known minimum (0, 0) is group 0 (class 1); a converged run at (1, 1),
// farther than a hundredth of the box's width (0.02) from it, starts group
// 1 (class 2); a run at the limit at (0.9, 0.9) goes to the group nearest
// it (class 2), one at (0.005, 0) to group 0; a diverged run and one whose
// last point is not finite are class 0.
TEST(Atlas, BasinClassesFollowThePicturesGroups)
{
    const auto pixel = [](Outcome outcome, double x0, double x1) {
        AtlasPixel p;
        p.outcome = outcome;
        p.x0 = x0;
        p.x1 = x1;
        return p;
    };
    const double nan = std::nan("");
    const std::vector<AtlasPixel> pixels{
        pixel(Outcome::Converged, 0.0, 0.001), pixel(Outcome::Limit, 0.9, 0.9),
        pixel(Outcome::Converged, 1.0, 1.0),   pixel(Outcome::Limit, 0.005, 0.0),
        pixel(Outcome::Diverged, 0.0, 0.0),    pixel(Outcome::Limit, nan, 0.0)};
    const auto classes = adamopt::app::classesOf(pixels, adamopt::app::Border::Basin, {{{0.0, 0.0}}, 2.0});
    EXPECT_EQ(classes, (std::vector<adamopt::app::PixelClass>{1, 2, 2, 1, 0, 0}));
    // The provenance's minima and box width read back.
    adamopt::app::BasinsOf read;
    ASSERT_TRUE(adamopt::app::basinsOfProvenance(
        R"({"box_width": 10.24, "known_minima": [[-0.5, 1], [3, -4.25]], "outcomes": []})", read));
    EXPECT_EQ(read.boxWidth, 10.24);
    ASSERT_EQ(read.knownMinima.size(), 2U);
    EXPECT_EQ(read.knownMinima[1][1], -4.25);
    ASSERT_TRUE(adamopt::app::basinsOfProvenance(R"({"box_width": 2, "known_minima": []})", read));
    EXPECT_TRUE(read.knownMinima.empty());
    EXPECT_FALSE(adamopt::app::basinsOfProvenance(R"({"box_width": 2})", read));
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
               std::memcmp(&a.value, &b.value, sizeof a.value) == 0 && a.trainable == b.trainable &&
               std::memcmp(&a.measure, &b.measure, sizeof a.measure) == 0;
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
        const std::atomic<int> stop{1};
        int finished = 0;
        adamopt::app::MapControl control;
        control.stop = &stop;
        control.finished = [&finished](std::size_t, const std::vector<AtlasPixel>&) { finished++; };
        EXPECT_FALSE(atlas.compute(adamopt::app::tilesOf({c.width, c.height}), 4, control));
        EXPECT_EQ(finished, 0);
    }
}

} // namespace
