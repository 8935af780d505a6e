// --schedule's forms: each text read as the Schedule its factory builds
// (torch's arguments in torch's order, the ones left out torch's
// defaults, as torch's signatures give them), seen through the step sizes
// of its first iterations; and the texts refused, each with the accepted
// forms in the usage error.
#include <adamopt/schedule.h>
#include <app/options.h>
#include <app/scheduleforms.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using adamopt::Maths;
using adamopt::Schedule;
using adamopt::app::scheduleFrom;
using Vector = std::vector<double>;
using C = Schedule::Cycle;

// From alpha = 0.5, 60 iterations, the value 60 - e after iteration e
// (falling slowly, so that a plateau cuts now and then).
Vector stepSizes(const Schedule& schedule)
{
    Schedule::State state = schedule.initialState();
    Vector alphas{schedule.first(0.5)};
    for (long e = 1; e < 60; e++) {
        schedule.update(state, e, 60.0 - (1e-5 * static_cast<double>(e)));
        alphas.push_back(schedule.next(alphas.back(), 0.5, e, state));
    }
    return alphas;
}

struct FormCase {
    const char* text;
    Schedule schedule;
};

const Schedule cosine = Schedule::cosine(30, 0.0);

const FormCase formCases[] = {
    {"step:7,0.5", Schedule::step(7, 0.5)},
    {"cosine:30", cosine},
    {"cosine:0x1ep0,0.001", Schedule::cosine(30, 0.001)},
    {"multistep:5,10,10,0.5", Schedule::multiStep({5, 10, 10}, 0.5)},
    {"multistep:5,0.5", Schedule::multiStep({5}, 0.5)},
    {"constant:0.25,4", Schedule::constantFactor(0.25, 4)},
    {"polynomial:40", Schedule::polynomial(40, 1.0)},
    {"polynomial:40,2", Schedule::polynomial(40, 2.0)},
    {"multiplicative:0.9", Schedule::multiplicative(0.9)},
    {"restarts:10", Schedule::restarts(10, 1, 0.0)},
    {"restarts:10,2,0.01", Schedule::restarts(10, 2, 0.01)},
    {"cyclic:2,5", Schedule::cyclic(2.0, 5, 5, C::Triangular, 1.0)},
    {"cyclic:2,5,3,triangular2", Schedule::cyclic(2.0, 5, 3, C::Triangular2, 1.0)},
    {"cyclic:2,5,0,exp_range", Schedule::cyclic(2.0, 5, 0, C::ExpRange, 1.0)},
    {"cyclic:2,5,3,exp_range,0.9", Schedule::cyclic(2.0, 5, 3, C::ExpRange, 0.9)},
    {"onecycle:50", Schedule::oneCycle(50, 0.3, true, 25.0, 1e4)},
    {"onecycle:50,0.5,linear,5,10", Schedule::oneCycle(50, 0.5, false, 5.0, 10.0)},
    {"plateau", Schedule::plateau(0.1, 10, 1e-4, true, 0, 0.0, 1e-8)},
    {"plateau:0.5,2,0.1,abs,3,0.001,0", Schedule::plateau(0.5, 2, 0.1, false, 3, 0.001, 0.0)},
    {"sequential:[linear:0.1,1,5],5,[cosine:30]",
     Schedule::sequential({Schedule::linear(0.1, 1.0, 5), cosine}, {5})},
    {"sequential:[constant:0.5,3],3,[restarts:10],20,[cosine:30]",
     Schedule::sequential({Schedule::constantFactor(0.5, 3), Schedule::restarts(10, 1, 0.0), cosine},
                          {3, 20})},
    {"chained:[cosine:30]", Schedule::chained({cosine})},
    {"chained:[constant:0.5,3],[sequential:[step:2,0.5],6,[cosine:30]]",
     Schedule::chained(
         {Schedule::constantFactor(0.5, 3), Schedule::sequential({Schedule::step(2, 0.5), cosine}, {6})})},
};

TEST(ScheduleForms, EachFormIsItsFactorysSchedule)
{
    for (const FormCase& c : formCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stepSizes(scheduleFrom(c.text, Maths::System)), stepSizes(c.schedule));
    }
    EXPECT_TRUE(scheduleFrom("constant", Maths::System).isConstant());
}

// Malformed texts and values outside the ranges: each refused by the
// reader, and by explore's options as a usage error that shows the forms.
TEST(ScheduleForms, MalformedFormsAreRefusedWithTheFormsAccepted)
{
    const char* const refused[] = {
        "",
        "constant:",
        "cosine",
        "cosine:",
        "cosine:30,",
        "cosine:30,0,1",
        "step:7",
        "multistep:0.5",
        "multistep:10,5,0.5",
        "multistep:0,0.5",
        "constant:0.5",
        "constant:0,5",
        "polynomial:40,0",
        "restarts:10,0",
        "restarts:1.5",
        "cyclic:2",
        "cyclic:2,5,3,sawtooth",
        "cyclic:2,5,3,triangular,0.9",
        "cyclic:2,5,3,exp_range,2",
        "cyclic:-1,5",
        "onecycle:10,0.1",
        "onecycle:10,0.3,sine",
        "onecycle:10,0.3,cos,0",
        "plateau:1",
        "plateau:0.1,10,0.0001,relative",
        "plateau:0.1,-1",
        "plateau:0.1,10,0.0001,rel,0,0,1e-8,5",
        "sequential:[cosine:30]",
        "sequential:[cosine:30],5",
        "sequential:[cosine:30],[cosine:30]",
        "sequential:[cosine:30],5,[cosine:30],5,[cosine:30]",
        "sequential:[cosine:30],5,[plateau]",
        "sequential:[cosine:30],5,[constant]",
        "sequential:[cosine:30],5,[chained:[cosine:30]]",
        "sequential:cosine:30,5,cosine:30",
        "sequential:[cosine:30,5,[cosine:30]",
        "sequential:[cosine:30]],5,[cosine:30]",
        "chained:",
        "chained:[onecycle:50]",
        "chained:[cosine:30],",
        "chained:[cosine:0]",
        "warmup:5",
        "cosine:30;5",
        "Cosine:30",
    };
    // Nine chained within one another are refused, eight are read.
    std::string deep = "cosine:30";
    for (int k = 0; k < 8; k++) {
        deep = "chained:[" + deep + "]";
    }
    EXPECT_EQ(stepSizes(scheduleFrom(deep, Maths::System)), stepSizes(cosine));
    EXPECT_THROW(scheduleFrom("chained:[" + deep + "]", Maths::System), std::invalid_argument);
    EXPECT_THROW(scheduleFrom(std::string(100000, '['), Maths::System), std::invalid_argument);
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_THROW(scheduleFrom(text, Maths::System), std::invalid_argument);
        adamopt::app::Options options("explore", true);
        EXPECT_EQ(options.takeAll({"--schedule", text}),
                  "--schedule " + std::string(text) + " is not one of " + adamopt::app::scheduleForms);
    }
}

} // namespace
