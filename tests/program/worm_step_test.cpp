/*
 * Runs the worm's track and drawing steps on a traced console and checks the track points and the
 * calls made, in order. The tests fill in a WormState, pass it to stepWorm, buildTrack or
 * drawFirstRings, and read the calls back as text without their times. A fresh virtual machine
 * gives the same first random draw, 0.7055475, so traces can be written out in full. Point 50 of
 * the track is the newest, while the head is drawn at point ringCount.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/virtual/virtual_machine.h"
#include "program/worm_step.h"
#include "tools/wormsim/tracing_console.h"

namespace {

using program::WormState;

// The worm program's calls on a console over a fresh virtual machine, traced.
struct TracedConsole {
    // The mode is set on the inner console, past the tracer, so it leaves no line in the trace.
    // The members must keep their order: console is built on machine, and traced on console and
    // out.
    TracedConsole() { console.setScreenMode(12); }
    std::vector<std::string> lines() {
        traced.flush();
        std::vector<std::string> result;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) result.push_back(line.substr(line.find(' ') + 1));
        return result;
    }
    platform::virt::VirtualMachine machine{{}};
    console::Console console{machine, console::firstVariant(), "WORM"};
    std::ostringstream out;
    recorder::TracingConsole traced{console, out, [this] { return machine.nowUnits(); }};
};

// A worm whose newest point stands at (x, y) and moves straight along `heading` (flexibility 0: no turns).
WormState headingFrom(std::int16_t x, std::int16_t y, double heading, float headScale) {
    WormState worm;
    // The whole track is one point, so the tail, the rings and the newest point all start there.
    worm.trackX.fill(x);
    worm.trackY.fill(y);
    worm.heading = static_cast<float>(heading);
    worm.flexibility = 0.0f;
    worm.headScale = headScale;
    return worm;
}

TEST(Clamping, WithHeadScaleOnePointOneTheTiesGoToTheEvenNeighbour) {
    struct Case {
        std::int16_t x, y;
        double heading;
        std::int16_t expectedX, expectedY;
    };
    const double pi = std::numbers::pi;
    // A step is 8 pixels and the head radius 5 x 1.1 = 5.5. From x 639 it would reach 647, and the
    // limit 640 - 5.5 = 634.5 rounds to 634; from 2 it would reach -6, and 5.5 rounds to 6.
    // Downwards 474.5 gives 474; upwards 5.5 + 16 = 21.5 gives 22.
    for (const Case& c : {Case{639, 240, 0.0, 634, 240}, Case{2, 240, pi, 6, 240}, Case{300, 478, pi / 2, 300, 474},
                          Case{300, 17, -pi / 2, 300, 22}}) {
        TracedConsole t;
        WormState worm = headingFrom(c.x, c.y, c.heading, 1.1f);
        program::stepWorm(t.traced, worm);
        EXPECT_EQ(worm.trackX[50], c.expectedX) << c.x << "," << c.y;
        EXPECT_EQ(worm.trackY[50], c.expectedY) << c.x << "," << c.y;
    }
}

TEST(Clamping, WithHeadScaleOneTheNewestPointStaysInTheLimits) {
    TracedConsole t;
    WormState worm = headingFrom(320, 240, 0.0, 1.0f);
    worm.flexibility = 2.0f;
    std::int16_t lowX = 640, highX = 0, lowY = 480, highY = 0;
    for (int i = 0; i < 20000; ++i) {
        program::stepWorm(t.traced, worm);
        lowX = std::min(lowX, worm.trackX[50]);
        highX = std::max(highX, worm.trackX[50]);
        lowY = std::min(lowY, worm.trackY[50]);
        highY = std::max(highY, worm.trackY[50]);
        // Emptying the trace now and then keeps the calls of 20000 steps from piling up.
        if (i % 500 == 0) t.out.str("");
    }
    EXPECT_GE(lowX, 5);
    EXPECT_LE(highX, 635);
    EXPECT_GE(lowY, 21);
    EXPECT_LE(highY, 475);
}

TEST(ColourCycling, SkipsZeroEightAndFifteen) {
    TracedConsole t;
    WormState worm = headingFrom(320, 240, 0.0, 1.0f);
    worm.colourCycling = 1;
    std::vector<int> colours;
    // From 11, thirteen steps pass through each allowed colour once and come back to 11.
    for (int i = 0; i < 13; ++i) {
        program::stepWorm(t.traced, worm);
        colours.push_back(worm.ringColour);
    }
    EXPECT_EQ(colours, (std::vector<int>{12, 13, 14, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}));
    // Cycling does not reach 15 by itself, but a step from it must still land on 1, past 0.
    worm.ringColour = 15;
    program::stepWorm(t.traced, worm);
    EXPECT_EQ(worm.ringColour, 1);
}

TEST(StepWorm, ErasesTheTailThenDrawsTheFourCallsInOrder) {
    TracedConsole t;
    WormState worm;
    for (std::size_t i = 0; i <= 50; ++i) {
        worm.trackX[i] = static_cast<std::int16_t>(100 + i);
        worm.trackY[i] = static_cast<std::int16_t>(200 + i);
    }
    worm.headScale = 1.1f;
    worm.flexibility = 0.0f;
    t.out.str("");
    // The erase uses the old point 0, so it comes before the shift. The old head at 110 is
    // overdrawn at its radius of 5.5 before the ring of 5.0 takes its place, and the new head
    // comes last.
    program::stepWorm(t.traced, worm);
    // After the shift, point n - 1 = 9 holds the old point 10, and point n = 10 the old point 11.
    EXPECT_EQ(t.lines(), (std::vector<std::string>{
                             "drawCircle 100 200 5.0 0",
                             "plotPoint 100 200 0",
                             "randomUnit = 0.7055475",
                             "drawCircle 110 210 5.5 4",
                             "drawCircle 110 210 5.0 11",
                             "drawCircle 111 211 5.5 13",
                             "plotPoint 111 211 13",
                         }));
    EXPECT_EQ(worm.trackX[49], 150);
    EXPECT_EQ(worm.trackX[50], 158);  // one ringSpacing of 8 along heading 0
}

TEST(StepWorm, KeepRingsSkipsTheEraseAndHidePathErasesInTheBackground) {
    TracedConsole keep;
    WormState kept = headingFrom(300, 300, 0.0, 1.0f);
    kept.keepRings = 1;
    keep.out.str("");
    program::stepWorm(keep.traced, kept);
    EXPECT_EQ(keep.lines().front(), "randomUnit = 0.7055475");

    TracedConsole hide;
    WormState hidden = headingFrom(300, 300, 0.0, 1.0f);
    hidden.hidePath = 1;
    hidden.backgroundColour = 6;
    hide.out.str("");
    program::stepWorm(hide.traced, hidden);
    // The erase takes the background's 6 here, where a step without hidePath uses 0.
    EXPECT_EQ(hide.lines().at(0), "drawCircle 300 300 5.0 6");
    EXPECT_EQ(hide.lines().at(1), "plotPoint 300 300 6");
}

TEST(BuildTrack, StartsAtTheStartPointAndTakesFiftyUnclampedSteps) {
    TracedConsole t;
    WormState worm;
    worm.flexibility = 1.0f;
    t.out.str("");
    program::buildTrack(t.traced, worm);
    EXPECT_EQ(worm.trackX[0], 440);
    EXPECT_EQ(worm.trackY[0], 240);
    EXPECT_EQ(t.lines().size(), 50u);
    for (const auto& line : t.lines()) EXPECT_EQ(line.rfind("randomUnit", 0), 0u);
    for (std::size_t i = 1; i <= 50; ++i) {
        const int dx = worm.trackX[i] - worm.trackX[i - 1];
        const int dy = worm.trackY[i] - worm.trackY[i - 1];
        // Points are whole pixels, so lengths stray from 8: at 45 degrees each side is 5.66,
        // rounds to 6, and the step measures 8.49.
        EXPECT_NEAR(std::hypot(dx, dy), 8.0, 1.0) << i;
    }
}

TEST(DrawFirstRings, DrawsPointsOneToRingCountWithoutAHead) {
    TracedConsole t;
    WormState worm;
    worm.ringCount = 2;
    // x equals the index, so the trace shows which points were drawn.
    for (std::size_t i = 0; i <= 50; ++i) worm.trackX[i] = static_cast<std::int16_t>(i);
    worm.trackY.fill(100);
    t.out.str("");
    program::drawFirstRings(t.traced, worm);
    EXPECT_EQ(t.lines(), (std::vector<std::string>{"drawCircle 1 100 5.0 11", "plotPoint 1 100 13",
                                                   "drawCircle 2 100 5.0 11", "plotPoint 2 100 13"}));
}

}  // namespace
