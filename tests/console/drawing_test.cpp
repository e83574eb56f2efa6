/*
 * Checks circles, points, filled boxes, mode setting and screen clearing by reading back the
 * pixels of a virtual machine's 640 by 480 screen. Most tests put a console on such a machine, set
 * mode 12 first, because drawing without it is a fatal error, then draw and count or read the
 * pixels of one colour. Suites derived from EachVariant hand variant() to the console and so run
 * once per variant; the outline test calls drawCircleOutline directly on a buffer of its own.
 * Calls expected to end the program run inside exitStatusOf, which gives the status to compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "console/drawing.h"
#include "tests/console/console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using console_test::exitStatusOf;

struct CircleCase {
    // Rounded to a whole number before the walk, ties going to the even neighbour, so 1.5 and 2.5
    // both become 2 and set the same 12 pixels.
    float radius;
    // Distinct pixels, so a point reached from two octants counts once. For radius 5, (0,5) has 4
    // mirrors and (1,5), (2,5) and (3,4) have 8 each, while (4,3) is already a mirror of (3,4): 28
    // in all.
    std::size_t pixels;
    bool centreSet;
};

class CircleRadius : public testing::TestWithParam<CircleCase> {};

TEST_P(CircleRadius, SetsTheMidpointWalksPixels) {
    ConsoleOnMachine c;
    c.console.setScreenMode(12);
    c.console.drawCircle(320, 240, GetParam().radius, 9);
    EXPECT_EQ(c.countPixels(9), GetParam().pixels);
    EXPECT_EQ(c.pixel(320, 240) == 9, GetParam().centreSet);
}

INSTANTIATE_TEST_SUITE_P(Radii, CircleRadius,
                         testing::Values(CircleCase{0.0f, 1, true}, CircleCase{0.3f, 1, true},
                                         CircleCase{0.5f, 1, true},  // 0.5 ties to the even 0
                                         CircleCase{1.0f, 4, false}, CircleCase{1.5f, 12, false},
                                         CircleCase{2.5f, 12, false},  // 2.5 ties to the even 2
                                         CircleCase{5.0f, 28, false}));

class Circle : public console_test::EachVariant {};

TEST_P(Circle, RadiusFiveVisitsTheOctantPointsOfTheWalk) {
    ConsoleOnMachine c(variant());
    c.console.setScreenMode(12);
    c.console.drawCircle(100, 100, 5.0f, 3);
    // (0,5), (1,5), (2,5), (3,4), (4,3) and their mirrors.
    for (const auto& [dx, dy] : {std::pair{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 3}, {5, 0}, {-3, -4}, {-5, -1}}) {
        EXPECT_EQ(c.pixel(100 + dx, 100 + dy), 3) << dx << "," << dy;
    }
    // The walk steps from (3,4) to (4,3), so the corner between them must stay background.
    EXPECT_EQ(c.pixel(100 + 4, 100 + 4), 0);
}

TEST_P(Circle, AtTheCornerDrawsOnlyTheQuarterOnScreen) {
    ConsoleOnMachine whole(variant());
    whole.console.setScreenMode(12);
    whole.console.drawCircle(100, 100, 5.0f, 7);
    std::size_t onScreenQuarter = 0;
    // Both axes belong to this quarter, so it holds 8 points and not 28 / 4 = 7: (0,5), (1,5),
    // (2,5), (3,4) and the same four with x and y swapped.
    for (int y = 100; y <= 105; ++y)
        for (int x = 100; x <= 105; ++x) onScreenQuarter += whole.pixel(x, y) == 7 ? 1u : 0u;

    ConsoleOnMachine corner(variant());
    corner.console.setScreenMode(12);
    corner.console.drawCircle(0, 0, 5.0f, 7);
    EXPECT_EQ(corner.countPixels(7), onScreenQuarter);
    EXPECT_EQ(corner.pixel(5, 0), 7);
    EXPECT_EQ(corner.pixel(0, 5), 7);
}

// A circle near or over an edge sets exactly the on-screen points of the same circle drawn in the middle: touching
// an edge from inside, crossing it by one pixel, showing only its outermost point, and lying just off it. The
// screen lies between guard bytes, so a point written one row or column off the screen shows.
TEST(CircleOutline, NearTheEdgesDrawsExactlyTheOnScreenPartOfTheWalk) {
    // Each guard is longer than three rows of 640 one-byte pixels, so a write a whole row above or
    // below the screen still lands in memory the test owns and can inspect.
    struct GuardedScreen {
        std::array<std::uint8_t, 2048> before{};
        platform::IndexedPixels pixels{};
        std::array<std::uint8_t, 2048> after{};
    };
    using Point = std::pair<int, int>;
    const int w = platform::kScreenWidth, h = platform::kScreenHeight;
    // Gathers the points into a set, so that one comparison finds missing points as well as extra
    // ones, whatever the order of drawing.
    const auto setPixels = [&](const GuardedScreen& screen) {
        std::set<Point> points;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (screen.pixels[platform::ScreenBuffer::indexOf(x, y)] == 6) points.insert({x, y});
        return points;
    };
    for (const int r : {0, 1, 5, 20, 40}) {
        auto middle = std::make_unique<GuardedScreen>();
        console::drawCircleOutline(middle->pixels, 320, 240, r, 6);
        // The reference shape, relative to its centre. Even radius 40 fits wholly on the screen
        // around (320,240), so nothing has been clipped from it.
        std::set<Point> offsets;
        for (const auto& [x, y] : setPixels(*middle)) offsets.insert({x - 320, y - 240});

        // For radius 5 the left edge gets centres at x 5, 4, -5 and -6: the leftmost point on
        // column 0, one column lost, only the rightmost column showing, and nothing showing. The
        // right edge mirrors this with 634, 635, 644 and 645. The last centre holds the extremes
        // of a signed 16-bit number and must leave the screen empty.
        const std::vector<Point> centres{
            {r, 240},         {r - 1, 240}, {-r, 240},        {-r - 1, 240},  // the left edge
            {w - 1 - r, 240}, {w - r, 240}, {w - 1 + r, 240}, {w + r, 240},   // the right edge
            {320, r},         {320, r - 1}, {320, -r},        {320, -r - 1},  // the top
            {320, h - 1 - r}, {320, h - r}, {320, h - 1 + r}, {320, h + r},   // the bottom
            {r, r},           {0, 0},       {w - 1, h - 1},   {-r - 1, -r - 1},
            {-32768, 32767},  // corners and far away
        };
        for (const auto& [cx, cy] : centres) {
            auto screen = std::make_unique<GuardedScreen>();
            console::drawCircleOutline(screen->pixels, cx, cy, r, 6);
            std::set<Point> expected;
            for (const auto& [dx, dy] : offsets) {
                const int x = cx + dx, y = cy + dy;
                // Clips point by point, so a circle whose centre is off the screen still keeps the
                // points that reach onto it.
                if (x >= 0 && x < w && y >= 0 && y < h) expected.insert({x, y});
            }
            EXPECT_EQ(setPixels(*screen), expected) << "r " << r << " at " << cx << "," << cy;
            // The guards start zeroed and the circle is drawn in 6, so a single stray pixel makes
            // this false.
            const auto untouched = [](const auto& guard) {
                return std::all_of(guard.begin(), guard.end(), [](std::uint8_t b) { return b == 0; });
            };
            EXPECT_TRUE(untouched(screen->before) && untouched(screen->after))
                << "r " << r << " at " << cx << "," << cy;
        }
    }
}

TEST_P(Circle, ColoursAboveFifteenDrawInFifteen) {
    ConsoleOnMachine c(variant());
    c.console.setScreenMode(12);
    // Radius 0 sets just the centre, which makes the colour readable there. Keeping only the low
    // four bits would give 8 for 200 and 0 for 16; expecting 15 for both pins down a limit
    // instead.
    c.console.drawCircle(50, 50, 0.0f, 200);
    c.console.plotPoint(60, 60, 16);
    EXPECT_EQ(c.pixel(50, 50), 15);
    EXPECT_EQ(c.pixel(60, 60), 15);
}

TEST_P(Circle, BadRadiiEndThroughTheFatalErrorReport) {
    struct Case {
        float radius;
        const char* message;
    };
    // Negative zero is refused although it compares equal to 0, so a plain test for less than zero
    // would not be enough. 32767.5 ties to the even 32768, one more than a signed 16-bit number
    // holds.
    for (const Case& bad : {Case{-1.0f, "Illegal function call"}, Case{-0.0f, "Illegal function call"},
                            Case{32767.5f, "Overflow"}, Case{1e9f, "Overflow"}}) {
        // A fresh machine for each radius, because the call ends the program and exactly one
        // diagnostic is expected. The scripted key releases the wait that follows a fatal error on
        // the graphics screen.
        ConsoleOnMachine c(variant(), console_test::keyPressedAt(1.0));
        c.console.setScreenMode(12);
        EXPECT_EQ(exitStatusOf([&] { c.console.drawCircle(10, 10, bad.radius, 1); }), 1) << bad.radius;
        ASSERT_EQ(c.machine.diagnostics().size(), 1u);
        // Finding the message at position 0 makes this a prefix test; the module and address that
        // follow it are left open.
        EXPECT_EQ(c.machine.diagnostics()[0].rfind(bad.message, 0), 0u) << c.machine.diagnostics()[0];
        EXPECT_FALSE(c.machine.graphicsShown());
    }
}

class PlotPoint : public console_test::EachVariant {};

TEST_P(PlotPoint, OffScreenChangesNothing) {
    ConsoleOnMachine c(variant());
    c.console.setScreenMode(12);
    // Each of these points is one step past an edge. Counting the colour over the whole screen
    // also catches a point that wrapped round, such as (640,100) turning up as (0,101).
    c.console.plotPoint(640, 100, 4);
    c.console.plotPoint(-1, 5, 4);
    c.console.plotPoint(0, 480, 4);
    EXPECT_EQ(c.countPixels(4), 0u);
    c.console.plotPoint(639, 479, 4);
    EXPECT_EQ(c.pixel(639, 479), 4);
}

class FillBox : public console_test::EachVariant {};

// The far corner (640,480) is itself one past the screen in both directions, so the box is clipped
// as well as reordered: 479 - 16 + 1 = 464 rows remain.
TEST_P(FillBox, CornersInAnyOrderFillTheSamePixels) {
    ConsoleOnMachine forward(variant());
    forward.console.setScreenMode(12);
    forward.console.fillBox(0, 16, 640, 480, 4);
    ConsoleOnMachine backward(variant());
    backward.console.setScreenMode(12);
    backward.console.fillBox(640, 480, 0, 16, 4);
    EXPECT_EQ(forward.machine.pixels(), backward.machine.pixels());
    // x 0 to 639 and y 16 to 479: the status line's pixel rows stay as they were.
    EXPECT_EQ(forward.countPixels(4), 640u * 464u);
    EXPECT_EQ(forward.pixel(0, 15), 0);
    EXPECT_EQ(forward.pixel(639, 16), 4);
}

TEST_P(FillBox, WhollyOffScreenDrawsNothingAndCornersAreIncluded) {
    ConsoleOnMachine c(variant());
    c.console.setScreenMode(12);
    // Limiting each corner to the screen separately would turn this box into a line on column 0,
    // so a box that misses the screen has to be recognised as a whole.
    c.console.fillBox(-20, 100, -5, 200, 6);
    c.console.fillBox(100, 500, 200, 481, 6);
    EXPECT_EQ(c.countPixels(6), 0u);
    // Both corners count: x 10 to 12 and y 10 to 11 make 3 * 2 = 6 pixels.
    c.console.fillBox(10, 10, 12, 11, 6);
    EXPECT_EQ(c.countPixels(6), 6u);
}

class Screen : public console_test::EachVariant {};

TEST_P(Screen, DrawingBeforeTheGraphicsScreenIsAFatalError) {
    ConsoleOnMachine c(variant());
    EXPECT_EQ(exitStatusOf([&] { c.console.drawCircle(1, 1, 1.0f, 1); }), 1);
    EXPECT_EQ(c.machine.diagnostics().at(0), "Illegal function call in module WORM     at address 0003:0001");
}

TEST_P(Screen, OtherModesAreRefused) {
    ConsoleOnMachine c(variant());
    EXPECT_EQ(exitStatusOf([&] { c.console.setScreenMode(13); }), 1);
}

TEST_P(Screen, ClearScreenBlanksEveryRowAndHomesTheCursor) {
    ConsoleOnMachine c(variant());
    c.console.setScreenMode(12);
    // Fills the screen with a colour other than 0 first; otherwise the count after clearing would
    // hold even if nothing had been cleared.
    c.console.fillBox(0, 0, 639, 479, 12);
    c.console.locateCursor(30, 80);
    c.console.setTextColour(3);
    c.console.clearScreen();
    EXPECT_EQ(c.countPixels(0), 640u * 480u);
    EXPECT_EQ(c.console.state().cursorRow, 1);
    EXPECT_EQ(c.console.state().cursorColumn, 1);
    EXPECT_EQ(c.console.state().textColour, 3);
}

TEST_P(Screen, SettingTheModeAgainChangesNothing) {
    ConsoleOnMachine c(variant());
    c.console.setScreenMode(12);
    EXPECT_TRUE(c.machine.graphicsShown());
    c.console.plotPoint(3, 3, 5);
    c.console.setTextColour(9);
    c.console.locateCursor(4, 4);
    // Repeating the current mode must not act as a reset: the pixel, the text colour and the
    // cursor all survive it.
    c.console.setScreenMode(12);
    EXPECT_EQ(c.pixel(3, 3), 5);
    EXPECT_EQ(c.console.state().textColour, 9);
    EXPECT_EQ(c.console.state().cursorRow, 4);
}

// The bodies of a TEST_P suite run only once the suite is instantiated, so a new suite over the
// variants needs its own line here.
INSTANTIATE_TEST_SUITE_P(Variants, Circle, console_test::kBothVariants, console_test::variantName);
INSTANTIATE_TEST_SUITE_P(Variants, PlotPoint, console_test::kBothVariants, console_test::variantName);
INSTANTIATE_TEST_SUITE_P(Variants, FillBox, console_test::kBothVariants, console_test::variantName);
INSTANTIATE_TEST_SUITE_P(Variants, Screen, console_test::kBothVariants, console_test::variantName);

}  // namespace
