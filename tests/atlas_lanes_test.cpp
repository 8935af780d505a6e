// The atlas's lanes (app/atlaslanes.h): a map made in lanes of 2, 4 and 8
// (those this machine runs) is the same bytes as the map whose every pixel
// runs alone (--lanes off, Solve's own run, whose bits the methods' tables,
// PyTorch's runs and explore's replay check elsewhere), records of the
// smaller limits included, for every method and landscape that lanes serve,
// with their flags, over axes of parameters, of the tolerance and of the
// start, on one thread and on three.
#include <app/atlas.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using adamopt::app::Atlas;
using adamopt::app::AtlasAxis;
using adamopt::app::AtlasPixel;
using adamopt::app::MapSize;

struct Map {
    std::vector<std::string> options;
    AtlasAxis x, y;
    MapSize size;
};

// Every record of the map, each tile's with its smaller limits' after it,
// as the .npy file holds them.
std::string recordsOf(const Map& map, int lanes, int threads, std::string* whyAlone = nullptr)
{
    Atlas atlas(map.options, map.x, map.y, map.size);
    atlas.setLimitsBelow({17, 60});
    atlas.setLanes(lanes);
    const std::string refused = atlas.check();
    EXPECT_EQ(refused, "");
    if (whyAlone != nullptr) {
        *whyAlone = atlas.whyAlone();
    }
    const auto tiles = adamopt::app::tilesOf(map.size, 5, 4);
    std::vector<std::string> bytes(tiles.size());
    adamopt::app::MapControl control;
    control.finished = [&bytes](std::size_t t, const std::vector<AtlasPixel>& records) {
        bytes[t] = adamopt::app::npyRecords(records);
    };
    EXPECT_TRUE(atlas.compute(tiles, threads, control));
    std::string all;
    for (const std::string& b : bytes) {
        all += b;
    }
    return all;
}

std::vector<int> widths()
{
    std::vector<int> runs;
    for (const int w : {2, 4, 8}) {
        if (adamopt::app::lanes::runs(w)) {
            runs.push_back(w);
        }
    }
    return runs;
}

void expectSameAtEveryWidth(const Map& map)
{
    std::string why;
    const std::string alone = recordsOf(map, 1, 1);
    ASSERT_FALSE(alone.empty());
    for (const int w : widths()) {
        for (const int threads : {1, 3}) {
            EXPECT_EQ(recordsOf(map, w, threads, &why), alone) << w << " lanes, " << threads << " threads";
            EXPECT_EQ(why, "");
        }
    }
}

const char* const methods[] = {"gd",     "momentum", "rmsprop", "adagrad",  "adam",  "adamw", "torch-adam",
                               "adamax", "radam",    "nadam",   "adadelta", "rprop", "asgd"};
const char* const landscapes[] = {"elliptic", "rosenbrock", "himmelblau", "beale", "rastrigin"};

TEST(AtlasLanes, EveryServedMethodAndLandscapeGivesTheBytesOfItsRunsAlone)
{
    for (const char* method : methods) {
        for (const char* landscape : landscapes) {
            SCOPED_TRACE(std::string(method) + " on " + landscape);
            // Step sizes from small to diverging, starts across the box.
            expectSameAtEveryWidth(
                {{"--method", method, "--problem", landscape, "--maths", "portable", "--limit", "150"},
                 {"alpha", 1e-4, 0.3, true},
                 {"x", -2.0, 2.0, false},
                 {11, 9}});
        }
    }
}

TEST(AtlasLanes, FlagsAxesAndSmallMapsGiveTheBytesOfTheirRunsAlone)
{
    const std::vector<std::string> portable{"--maths", "portable", "--limit", "200"};
    const auto with = [&portable](std::vector<std::string> options) {
        options.insert(options.end(), portable.begin(), portable.end());
        return options;
    };
    const Map maps[] = {
        {with({"--method", "adam", "--amsgrad", "--problem", "rosenbrock"}),
         {"beta1", 0.5, 0.99, false},
         {"beta2", 0.9, 0.999, false},
         {9, 8}},
        {with({"--method", "momentum", "--nesterov", "--problem", "beale"}),
         {"momentum", 0.1, 0.99, false},
         {"y", -1.0, 1.0, false},
         {8, 7}},
        {with({"--method", "rmsprop", "--centered", "--momentum", "0.5", "--problem", "himmelblau"}),
         {"decay", 0.5, 0.999, false},
         {"alpha", 1e-3, 0.1, true},
         {7, 9}},
        {with({"--method", "rprop", "--problem", "himmelblau"}),
         {"x", -5.0, 5.0, false},
         {"y", -5.0, 5.0, false},
         {12, 10}},
        {with({"--method", "adagrad", "--lr-decay", "0.01", "--initial-accumulator", "0.1", "--problem",
               "elliptic"}),
         {"alpha", 0.01, 3.0, true},
         {"tolerance", 1e-8, 0.1, true},
         {9, 9}},
        {with({"--method", "radam", "--problem", "rosenbrock"}),
         {"alpha", 1e-3, 0.1, true},
         {"epsilon", 1e-8, 1.0, true},
         {10, 6}},
        {with({"--method", "momentum", "--dampening", "0.1", "--problem", "rosenbrock"}),
         {"alpha", 1e-4, 3e-3, true},
         {"x", -1.0, 1.0, false},
         {7, 6}},
        // The sine and cosine of far arguments (Payne and Hanek's reduction
        // beyond 1024), from starts far out.
        {with({"--method", "gd", "--problem", "rastrigin", "--alpha", "1e-3"}),
         {"x", -3000.0, 3000.0, false},
         {"y", -1e5, 1e5, false},
         {8, 8}},
        {with({"--method", "adam", "--problem", "rastrigin"}),
         {"beta1", 0.5, 0.99, false},
         {"beta2", 0.9, 0.999, false},
         {9, 7}},
        // AdamW's decoupled decay over an axis, torch's Adam's AMSGrad.
        {with({"--method", "adamw", "--problem", "beale"}),
         {"weight-decay", 0.0, 2.0, false},
         {"alpha", 1e-3, 0.1, true},
         {8, 6}},
        {with({"--method", "torch-adam", "--amsgrad", "--problem", "himmelblau"}),
         {"x", -5.0, 5.0, false},
         {"y", -5.0, 5.0, false},
         {7, 7}},
        // Noise over an axis, an L2 decay over one.
        {with({"--method", "rmsprop", "--problem", "elliptic", "--seed", "7"}),
         {"noise", 0.0, 0.5, false},
         {"alpha", 0.01, 0.5, true},
         {8, 6}},
        {with({"--method", "torch-adam", "--problem", "rastrigin", "--noise", "0.05"}),
         {"weight-decay", 0.0, 0.5, false},
         {"x", -1.0, 1.0, false},
         {8, 6}},
        // ASGD averaging from its fifth iteration, with an L2 decay.
        {with({"--method", "asgd", "--t0", "4", "--weight-decay", "0.1", "--problem", "beale"}),
         {"alpha", 1e-3, 0.1, true},
         {"lambd", 0.0, 0.1, false},
         {8, 6}},
        // NAdam over its momentum decay.
        {with({"--method", "nadam", "--problem", "rastrigin"}),
         {"momentum-decay", 0.0, 0.01, false},
         {"alpha", 1e-3, 0.1, true},
         {8, 6}},
        // Fewer pixels than lanes.
        {with({"--method", "adam", "--problem", "beale"}),
         {"alpha", 0.01, 0.1, false},
         {"x", -1.0, 1.0, false},
         {1, 3}},
    };
    for (const Map& map : maps) {
        SCOPED_TRACE(map.options[1] + " on " + map.options[map.options.size() - 5]);
        expectSameAtEveryWidth(map);
    }
}

TEST(AtlasLanes, RunsThatLanesDoNotServeRunAloneAndSaySo)
{
    struct Case {
        Map map;
        const char* why; // a part of whyAlone's answer, or "" for none
    };
    const Case cases[] = {
        {{{"--method", "adam", "--problem", "rosenbrock", "--maths", "system", "--limit", "100"},
          {"alpha", 1e-3, 0.1, true},
          {"x", -1.0, 1.0, false},
          {6, 5}},
         "--maths system"},
        {{{"--method", "adam", "--function", "x^2+y^2", "--maths", "portable", "--limit", "100"},
          {"alpha", 1e-3, 0.1, true},
          {"x", -1.0, 1.0, false},
          {6, 5}},
         "landscapes"},
        // Served, but each pixel with a schedule runs alone; noise and an L2
        // decay in lanes: the map is the same bytes all the same.
        {{{"--method", "adam", "--problem", "elliptic", "--maths", "portable", "--limit", "100"},
          {"noise", 0.0, 0.3, false},
          {"x", -1.0, 1.0, false},
          {6, 5}},
         ""},
        {{{"--method", "gd", "--problem", "elliptic", "--maths", "portable", "--limit", "100", "--schedule",
           "cosine:50"},
          {"alpha", 1e-3, 0.1, true},
          {"x", -1.0, 1.0, false},
          {6, 5}},
         ""},
        {{{"--method", "torch-adam", "--problem", "beale", "--maths", "portable", "--limit", "100"},
          {"weight-decay", 0.0, 0.5, false},
          {"x", -1.0, 1.0, false},
          {6, 5}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map.options[1] + " on " + c.map.options[3]);
        const std::string alone = recordsOf(c.map, 1, 1);
        for (const int w : widths()) {
            std::string why;
            EXPECT_EQ(recordsOf(c.map, w, 2, &why), alone) << w << " lanes";
            EXPECT_EQ(why.find(c.why) != std::string::npos, true) << why;
            EXPECT_EQ(why.empty(), std::string(c.why).empty()) << why;
        }
    }
}

// Runs that overflow, divide infinities and end in NaN (steps up to 1e300,
// starts up to 1e300 and down to subnormals): the same bytes in lanes as
// alone, every NaN of a record the one quiet NaN whichever NaN the run left
// (its sign is the machine's and the compiler's: x86-64's invalid operations
// give a negative one, and g++ may fold -(a / b) into (-a) / b in a lane and
// not alone).
TEST(AtlasLanes, HostileRunsGiveTheSameBytesAndTheOneQuietNaN)
{
    const std::vector<std::pair<AtlasAxis, AtlasAxis>> axes{
        {{"alpha", 1e-3, 1e300, true}, {"x", -1e300, 1e300, false}},
        {{"x", -1e200, 1e200, false}, {"y", -1e-320, 1e-320, false}},
    };
    const double quiet = std::numeric_limits<double>::quiet_NaN();
    for (const char* method : methods) {
        for (const char* landscape : {"rastrigin", "beale"}) {
            for (const auto& [x, y] : axes) {
                SCOPED_TRACE(std::string(method) + " on " + landscape + " over " + x.name + ", " + y.name);
                const Map map{
                    {"--method", method, "--problem", landscape, "--maths", "portable", "--limit", "80"},
                    x,
                    y,
                    {6, 5}};
                expectSameAtEveryWidth(map);
                Atlas atlas(map.options, map.x, map.y, map.size);
                ASSERT_EQ(atlas.check(), "");
                for (const AtlasPixel& p : atlas.map(1)) {
                    for (const double v : {p.x0, p.x1, p.value}) {
                        EXPECT_TRUE(!std::isnan(v) || std::memcmp(&v, &quiet, sizeof v) == 0);
                    }
                }
            }
        }
    }
}

// The page's cells, in any order and repeated, coarse to fine: each the
// pixel's own record.
TEST(AtlasLanes, CellsInLanesAreEachPixelsOwnRecord)
{
    const auto same = [](const AtlasPixel& a, const AtlasPixel& b) {
        return adamopt::app::npyRecords({a}) == adamopt::app::npyRecords({b});
    };
    Atlas atlas({"--method", "adam", "--problem", "rastrigin", "--maths", "portable", "--limit", "300"},
                {"alpha", 1e-3, 0.3, true}, {"beta1", 0.5, 0.99, false}, {16, 12});
    ASSERT_EQ(atlas.check(), "");
    const auto problem = atlas.problem();
    const std::vector<std::array<int, 2>> cells{{0, 0},  {15, 11}, {8, 6}, {8, 6}, {3, 9}, {12, 1},
                                                {0, 11}, {15, 0},  {7, 7}, {2, 2}, {9, 4}, {14, 10}};
    for (const int w : widths()) {
        atlas.setLanes(w);
        const std::vector<AtlasPixel> records = atlas.pixels(cells, problem);
        ASSERT_EQ(records.size(), cells.size());
        for (std::size_t k = 0; k < cells.size(); k++) {
            EXPECT_TRUE(same(records[k], atlas.pixel(cells[k][0], cells[k][1], problem)))
                << w << " lanes, cell " << k;
        }
    }
}

TEST(AtlasLanes, AWidthTheMachineCannotRunIsRefused)
{
    Atlas atlas({"--method", "adam"}, {"alpha", 1e-3, 0.1, true}, {"x", -1.0, 1.0, false}, {2, 2});
    for (const int bad : {-1, 3, 5, 16}) {
        EXPECT_THROW(atlas.setLanes(bad), std::invalid_argument) << bad;
    }
    atlas.setLanes(1);
    EXPECT_EQ(atlas.lanes(), 1);
    atlas.setLanes(0);
    EXPECT_EQ(atlas.lanes(), adamopt::app::lanes::widest());
    for (const int w : {2, 4, 8}) {
        if (adamopt::app::lanes::runs(w)) {
            atlas.setLanes(w);
            EXPECT_EQ(atlas.lanes(), w);
        } else {
            EXPECT_THROW(atlas.setLanes(w), std::invalid_argument) << w;
        }
    }
}

} // namespace
