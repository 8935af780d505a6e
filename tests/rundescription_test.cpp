// A run's description (app/rundescription.h): the parser's words read into
// it as the numbers they write, its words read back to the same bits, its
// checker's refusals with the option, the value and the rule, and a run
// built from a description filled directly the same bits as one read from
// words. Each expected refusal is the message explore prints for the same
// run given as words (tests/explore.cmake and tests/python pin most of
// them); each number is the one its hex float or decimal text writes.
#include <app/atlas.h>
#include <app/options.h>
#include <app/rundescription.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using adamopt::app::Options;
using adamopt::app::Refusal;
using adamopt::app::RunDescription;

// The description the parser reads from words, which it takes.
RunDescription read(const std::vector<std::string>& words)
{
    Options options("test", true);
    const std::string why = options.takeAll(words);
    EXPECT_EQ(why, "");
    return options.description();
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(RunDescription, ParserFillsTypedValues)
{
    const RunDescription run =
        read({"--method", "adamw",      "--alpha",     "0x1.8p-3", "--alpha",
              "0.1",      "--amsgrad",  "--tolerance", "1e-9",     "--maths",
              "portable", "--schedule", "step:10,0.5", "--seed",   "18446744073709551615",
              "--limit",  "7",          "--noise",     "0.25",     "--start",
              "0.5,-0.5"});
    EXPECT_EQ(run.method, "adamw");
    ASSERT_EQ(run.parameters.size(), 4U);
    // In the order given, the latest of an option last; a flag is 1.
    EXPECT_EQ(run.parameters[0].option, "--alpha");
    EXPECT_TRUE(sameBits(run.parameters[0].value, 0.1875)); // 1.5 * 2^-3
    EXPECT_TRUE(sameBits(run.parameters[1].value, 0.1));
    EXPECT_EQ(run.parameters[2].option, "--amsgrad");
    EXPECT_EQ(run.parameters[2].value, 1.0);
    EXPECT_TRUE(sameBits(run.parameters[3].value, 1e-9));
    EXPECT_EQ(run.maths, adamopt::Maths::Portable);
    ASSERT_TRUE(run.schedule.has_value());
    EXPECT_FALSE(run.schedule->isConstant());
    EXPECT_EQ(run.scheduleForm, "step:10,0.5");
    EXPECT_EQ(run.seed, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(run.limit, 7);
    EXPECT_EQ(run.noise, 0.25);
    EXPECT_EQ(run.start, (std::vector<double>{0.5, -0.5}));
    EXPECT_FALSE(run.landscape.has_value());

    // A constant given again takes the new value in its first place.
    const RunDescription typed = read({"--function", "d*x + k*y", "--let", "d=0.5,k=1", "--let", "d=2"});
    EXPECT_EQ(typed.constants, (adamopt::Constants{{"d", 2.0}, {"k", 1.0}}));
    EXPECT_EQ(read({"--network", "width=4", "--alpha", "layer0=0.5"}).network->width, 4);
}

// Values a decimal text could not carry exactly in few digits: each comes
// back with the same bits.
TEST(RunDescription, WordsReadBackToTheSameBits)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double huge = std::numeric_limits<double>::max();
    RunDescription run;
    run.method = "adam";
    run.parameters = {{"--tolerance", 1.0 / 3.0}, {"--alpha", tiny}, {"--beta1", 0.1}, {"--amsgrad", 1.0}};
    run.function = "d*x*x + y*y";
    run.box = {-huge, huge, -1.0 / 3.0, 0.1};
    run.constants = {{"d", -0.0}};
    run.start = {1.0 / 7.0, -tiny};
    run.noise = 0.1;
    run.seed = 12345678901234567890ULL;
    run.maths = adamopt::Maths::Portable;
    const RunDescription back = read(adamopt::app::optionWords(run));
    ASSERT_EQ(back.parameters.size(), run.parameters.size());
    for (std::size_t k = 0; k < run.parameters.size(); k++) {
        EXPECT_EQ(back.parameters[k].option, run.parameters[k].option);
        EXPECT_TRUE(sameBits(back.parameters[k].value, run.parameters[k].value)) << k;
    }
    for (std::size_t k = 0; k < 4; k++) {
        EXPECT_TRUE(sameBits(back.box.at(k), run.box[k])) << k;
    }
    EXPECT_TRUE(sameBits(back.constants.at(0).second, -0.0));
    EXPECT_TRUE(sameBits(back.start.at(0), run.start[0]) && sameBits(back.start.at(1), run.start[1]));
    EXPECT_TRUE(sameBits(back.noise, 0.1));
    EXPECT_EQ(back.seed, run.seed);
    EXPECT_EQ(back.function, run.function);
    EXPECT_EQ(back.maths, run.maths);

    RunDescription net;
    net.network = adamopt::NetworkShape{};
    net.network->depth = 2;
    net.steps = {{"layer1", 1.0 / 3.0}};
    net.offsets = {{"layer0", -tiny}};
    const RunDescription netBack = read(adamopt::app::optionWords(net));
    EXPECT_EQ(netBack.network->depth, 2);
    EXPECT_TRUE(sameBits(netBack.steps.at(0).second, 1.0 / 3.0));
    EXPECT_TRUE(sameBits(netBack.offsets.at(0).second, -tiny));
}

struct RefusalCase {
    const char* name;
    RunDescription run;
    Refusal::Kind kind;
    std::string words; // with a given value said as "<V>"
};

RunDescription described(const char* method, std::vector<adamopt::app::GivenValue> parameters)
{
    RunDescription run;
    run.method = method;
    run.parameters = std::move(parameters);
    return run;
}

TEST(RunDescription, OneCheckerRefusesWithTheOptionValueAndRule)
{
    RunDescription both = described("adam", {});
    both.function = "x*y";
    both.landscape = "rastrigin";
    RunDescription letAlone = described("adam", {});
    letAlone.constants = {{"d", 1.0}};
    RunDescription groups = described("adam", {});
    groups.steps = {{"layer0", 0.1}};
    RunDescription unknown = described("adam", {});
    unknown.landscape = "";
    const std::vector<RefusalCase> cases{
        {"taken", described("adam", {{"--tolerance", 1e-3}, {"--alpha", 0.5}}), Refusal::Kind::None, ""},
        {"no such method", described("nosuch", {}), Refusal::Kind::Other, "unknown method 'nosuch'"},
        {"another method's", described("gd", {{"--tolerance", 1e-3}, {"--beta1", 0.5}}),
         Refusal::Kind::NotAParameter, "--beta1 is not a parameter of gd"},
        {"a flag of another", described("gd", {{"--amsgrad", 1.0}}), Refusal::Kind::NotAParameter,
         "--amsgrad is not a parameter of gd"},
        {"outside its range", described("adamw", {{"--tolerance", 1e-3}, {"--weight-decay", -1.0}}),
         Refusal::Kind::Refused, "--weight-decay <V> is refused: it takes 0 or more"},
        {"above its bound", described("rprop", {{"--step-min", 60.0}}), Refusal::Kind::Other,
         "--step-min 60 is refused: it takes at most --step-max (50)"},
        {"beside its flag", described("momentum", {{"--nesterov", 1.0}, {"--dampening", 0.5}}),
         Refusal::Kind::Other, "--dampening 0.5 is refused: it takes 0 with --nesterov"},
        {"function and problem", both, Refusal::Kind::Other, "--function and --problem exclude each other"},
        {"constants alone", letAlone, Refusal::Kind::Other, "--let goes with --function"},
        {"groups without a network", groups, Refusal::Kind::Other,
         "--alpha GROUP=A names a group of coordinates, and only a network (--network) has groups"},
        {"an empty landscape's name", unknown, Refusal::Kind::Other, "unknown problem ''"},
    };
    for (const RefusalCase& c : cases) {
        const Refusal refused = adamopt::app::refusal(c.run);
        EXPECT_EQ(refused.kind, c.kind) << c.name;
        EXPECT_EQ(adamopt::app::refusalWords(c.run, refused, [](std::size_t) { return "<V>"; }), c.words)
            << c.name;
    }
    // The refused value is the one given, by its place.
    const RunDescription twice = described("adamw", {{"--weight-decay", 0.5}, {"--weight-decay", -2.0}});
    const Refusal refused = adamopt::app::refusal(twice);
    EXPECT_EQ(refused.given, 1U);
    EXPECT_EQ(refused.option(twice), "--weight-decay");
    EXPECT_EQ(refused.rule, "it takes 0 or more");
}

// The same run whether its numbers came as text or as doubles; a value the
// method ignores (not positive) is said with the value it keeps.
TEST(RunDescription, BuiltDirectlyAsFromWords)
{
    RunDescription built = described("adam", {{"--alpha", 0.1}, {"--beta1", 0.8}, {"--tolerance", 1e-6}});
    built.limit = 300;
    built.start = {0.3, -0.7};
    const RunDescription& direct = built;
    const RunDescription words = read({"--method", "adam", "--alpha", "0.1", "--beta1", "0.8", "--tolerance",
                                       "1e-6", "--limit", "300", "--start", "0.3,-0.7"});
    std::vector<double> ends;
    for (const RunDescription* run : {&direct, &words}) {
        ASSERT_FALSE(adamopt::app::refusal(*run));
        const adamopt::app::Solver solver = adamopt::app::build(*run);
        solver.method->setObserver(nullptr);
        solver.method->Solve(adamopt::app::startOf(*run, *solver.problem));
        const std::vector<double> best = solver.method->getBest();
        ends.insert(ends.end(), best.begin(), best.end());
        ends.push_back(solver.method->getIterations());
    }
    ASSERT_EQ(ends.size(), 6U);
    for (std::size_t k = 0; k < 3; k++) {
        EXPECT_TRUE(sameBits(ends[k], ends[k + 3])) << k;
    }

    const RunDescription ignoredOne = described("adam", {{"--alpha", 0.5}, {"--alpha", -1.0}});
    std::vector<std::pair<std::size_t, double>> said;
    const adamopt::app::Solver solver = adamopt::app::build(
        ignoredOne, nullptr, [&said](std::size_t given, double held) { said.emplace_back(given, held); });
    // The second is ignored, and the method keeps the first.
    EXPECT_EQ(said, (std::vector<std::pair<std::size_t, double>>{{1, 0.5}}));
}

// An atlas of a description filled directly is the atlas of its words:
// the same records, bit for bit, over a constant and a parameter, and the
// same refusal of a corner's noise (the options' words for it, its value the
// C hex float of the first cell's centre, -1 + 0.25 = -0.75 = -0x1.8p-1).
TEST(RunDescription, AnAtlasOfADescriptionIsTheAtlasOfItsWords)
{
    using adamopt::app::Atlas;
    using adamopt::app::AtlasPixel;
    const std::vector<std::string> words{"--method", "adam",    "--function", "d*x^2+y^2",   "--let",
                                         "d=0.5",    "--limit", "100",        "--tolerance", "1e-6"};
    RunDescription run = described("adam", {{"--tolerance", 1e-6}});
    run.function = "d*x^2+y^2";
    run.constants = {{"d", 0.5}};
    run.limit = 100;
    Atlas fromWords(words, {"d", 0.1, 2.0, false}, {"alpha", 0.01, 0.1, false}, {5, 4});
    Atlas fromRun = Atlas::ofRun(run, {"d", 0.1, 2.0, false}, {"alpha", 0.01, 0.1, false}, {5, 4});
    ASSERT_EQ(fromWords.check(), "");
    ASSERT_EQ(fromRun.check(), "");
    const std::vector<AtlasPixel> a = fromWords.map(1);
    const std::vector<AtlasPixel> b = fromRun.map(1);
    ASSERT_EQ(a.size(), 20U);
    ASSERT_EQ(b.size(), 20U);
    for (std::size_t k = 0; k < a.size(); k++) {
        EXPECT_TRUE(sameBits(a[k].px, b[k].px) && sameBits(a[k].py, b[k].py) &&
                    a[k].outcome == b[k].outcome && a[k].iterations == b[k].iterations &&
                    sameBits(a[k].x0, b[k].x0) && sameBits(a[k].x1, b[k].x1) &&
                    sameBits(a[k].value, b[k].value))
            << k;
    }
    Atlas noisyWords(words, {"noise", -1.0, 1.0, false}, {"alpha", 0.01, 0.1, false}, {4, 4});
    Atlas noisyRun = Atlas::ofRun(run, {"noise", -1.0, 1.0, false}, {"alpha", 0.01, 0.1, false}, {4, 4});
    const std::string refused = noisyWords.check();
    EXPECT_EQ(
        refused.rfind("--noise takes a finite number, 0 or more, not '-0x1.8p-1' (at the pixel noise = ", 0),
        0U)
        << refused;
    EXPECT_EQ(noisyRun.check(), refused);
}

} // namespace
