// Runs the built recorder as a user would, and checks its outputs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/tools/wormsim/wormsim_fixture.h"

namespace {

using recorder_test::CommandResult;
using recorder_test::Wormsim;

TEST_F(Wormsim, TracesTheProgramsCallsAndEndsAtTheLimit) {
    const CommandResult r = run("--program worm --until 2 --trace " + path("trace") + " --png " + path("screen.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = lines(readFile(path("trace")));
    ASSERT_GT(trace.size(), 100u);
    EXPECT_EQ(trace[0], "0 setScreenMode 12");
    EXPECT_EQ(trace[1], "0 clockSeconds = 43200.0");
    EXPECT_EQ(trace[2], "30 clockSeconds = 43200.0");
    // The run stops at the limit, 2 s = 2386360 units, which the last clock reading before it would have passed.
    EXPECT_EQ(trace.back(), "2386360 until");
    // The tune at the start, then the title; the seed is the clock reading after it, at 12:00:01.6 or so.
    EXPECT_NE(readFile(path("trace")).find(" playMusic \"l21o4c+<b-a>ga-cd\"\n"), std::string::npos);
    EXPECT_NE(readFile(path("trace")).find(" seedRandom 43201.55"), std::string::npos);
    const std::string png = readFile(path("screen.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(Wormsim, TheSameInputsGiveTheSameOutputs) {
    std::ofstream(path("keys")) << "0.1 x\n4 Right\n4.5 Space\n";
    const std::string common = "--program worm --until 6 --keys " + path("keys");
    ASSERT_EQ(run(common + " --trace " + path("a.trace") + " --png " + path("a.png")).status, 0);
    ASSERT_EQ(run(common + " --trace " + path("b.trace") + " --png " + path("b.png")).status, 0);
    EXPECT_TRUE(readFile(path("a.trace")) == readFile(path("b.trace")));
    EXPECT_TRUE(readFile(path("a.png")) == readFile(path("b.png")));
}

TEST_F(Wormsim, TimedScreenshotsShowTheScreenAtTheirTime) {
    std::ofstream(path("keys")) << "0.1 x\n";
    ASSERT_EQ(run("--program worm --until 6 --keys " + path("keys") + " --png-at 4=" + path("early.png") +
                  " --png-at 5=" + path("late.png") + " --png-at 9=" + path("after.png") + " --png " + path("end.png"))
                  .status,
              0);
    EXPECT_FALSE(readFile(path("early.png")) == readFile(path("late.png")));  // the worm has moved
    EXPECT_TRUE(readFile(path("after.png")) == readFile(path("end.png")));
}

TEST_F(Wormsim, UsageErrorsGiveAReasonTheUsageAndStatusTwo) {
    for (const char* arguments :
         {"", "--program", "--program worm --until soon", "--program worm --bogus 1", "--program worm --read-cost 0",
          "--program worm --start 25:00:00.00", "--program nosuch", "--program=nosuch", "--program worm stray",
          "--help=yes", "--program worm --keys=", "--program worm --until=-1"}) {
        const CommandResult r = run(arguments);
        EXPECT_EQ(r.status, 2) << arguments;
        EXPECT_NE(r.err.find("wormsim: "), std::string::npos) << arguments;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << arguments;
    }
    const CommandResult help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage:", 0), 0u);
}

TEST_F(Wormsim, ABadKeyScriptNamesItsLine) {
    std::ofstream(path("keys")) << "1 Left\n2 Sideways\n";
    const CommandResult r = run("--program worm --keys " + path("keys"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
}

TEST_F(Wormsim, AnOutputItCannotWriteIsAClearErrorWithStatusOne) {
    for (const char* option : {"--trace", "--png", "--tones", "--wav", "--png-at 0.5="}) {
        const std::string target = path("no/such/dir/out");
        const std::string separator = std::string(option).back() == '=' ? "" : " ";
        const CommandResult r = run("--program worm --until 1 " + std::string(option) + separator + target);
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_NE(r.err.find("cannot write the "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(target + ": No such file or directory"), std::string::npos) << r.err;
    }
}

TEST_F(Wormsim, TheStartTimeAndCostsAreUsed) {
    ASSERT_EQ(run("--program worm --until 1.5 --start 23:59:59.50 --read-cost 60 --trace " + path("t")).status, 0);
    const auto trace = lines(readFile(path("t")));
    EXPECT_EQ(trace[1], "0 clockSeconds = 86399.5");
    EXPECT_EQ(trace[2], "60 clockSeconds = 86399.5");
}

// The one binary runs each of the four programs as its own build would: its edition's texts, its variant's clock
// and the read cost the recorder gives that variant.
TEST_F(Wormsim, RunsEachProgramWithItsEditionAndVariant) {
    struct Case {
        const char* program;
        const char* promptLine;  // the prompt as the trace quotes it
        const char* secondReading;
    };
    const Case cases[] = {
        // The first variant's clock counts hundredths; the second's whole ticks of 54.9 ms, the last of which began
        // before the fifth hundredth.
        {"worm", "printLine \" -> Druk een toets...\"", "30 clockSeconds = 43200.05"},
        {"kevrin", "printLine \" -> Press a key...   \"", "30 clockSeconds = 43200.05"},
        {"worm2", "printLine \" -> Druk een toets...\"", "12 clockSeconds = 43200.0"},
        {"kevrin2", "printLine \" -> Press a key...   \"", "12 clockSeconds = 43200.0"},
    };
    for (const Case& c : cases) {
        const std::string arguments = std::string("--program ") + c.program + " --until 2 --start 12:00:00.05";
        ASSERT_EQ(run(arguments + " --trace " + path("t")).status, 0) << c.program;
        const auto trace = lines(readFile(path("t")));
        ASSERT_GT(trace.size(), 3u) << c.program;
        EXPECT_EQ(trace[2], c.secondReading) << c.program;
        bool prompted = false;
        for (const auto& line : trace) prompted = prompted || line.find(c.promptLine) != std::string::npos;
        EXPECT_TRUE(prompted) << c.program;
    }
}

}  // namespace
