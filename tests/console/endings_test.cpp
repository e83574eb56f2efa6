/*
 * Checks how a run finishes: by endProgram, a fatal error, the break key or a stop request from
 * outside. Each test provokes an ending inside exitStatusOf, then examines the status, the
 * display, the diagnostics and the clock. The clock is virtual and moves with delays and waits, so
 * an exact end time shows which scripted key or stop released the program, or that it did not wait
 * at all.
 */
#include <gtest/gtest.h>

#include "tests/console/console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using console_test::exitStatusOf;
using platform::KeyEffect;

class Endings : public console_test::EachVariant {};

TEST_P(Endings, EndProgramRestoresTheStartDisplayWithStatusZero) {
    ConsoleOnMachine c(variant());
    c.console.setScreenMode(12);
    // Drawn before the end so that there is a pixel to find after the start display has returned.
    c.console.plotPoint(1, 1, 2);
    EXPECT_EQ(exitStatusOf([&] { c.console.endProgram(); }), 0);
    EXPECT_FALSE(c.machine.graphicsShown());
    EXPECT_EQ(c.console.state().screenMode, 0);
    EXPECT_TRUE(c.machine.diagnostics().empty());
    // The last graphics screen stays inspectable.
    EXPECT_EQ(c.pixel(1, 1), 2);
}

TEST_P(Endings, AFatalErrorReportsOnScreenAndOnStandardErrorWaitsForAKeyAndEndsWithStatusOne) {
    ConsoleOnMachine c(variant(), console_test::keyPressedAt(2.0));
    c.console.setScreenMode(12);
    c.console.locateCursor(5, 10);
    c.console.printLine("abc");  // the cursor is now at row 6, column 1: no extra new line
    EXPECT_EQ(exitStatusOf([&] { c.console.setTextColour(16); }), 1);
    EXPECT_EQ(c.machine.diagnostics().at(0), "Illegal function call in module WORM     at address 0011:0001");
    EXPECT_TRUE(c.rowHasText(6));   // the message
    EXPECT_FALSE(c.rowHasText(7));  // the closing sequence's new line
    EXPECT_TRUE(c.rowHasText(8));   // "Hit any key to return to system"
    // The clock stands exactly at the scripted key, which shows that the program waited for it and
    // ended as soon as it came.
    EXPECT_EQ(c.machine.nowUnits(), 2 * platform::kUnitsPerSecond);
    EXPECT_FALSE(c.machine.graphicsShown());
}

TEST_P(Endings, AFatalMessageStartsOnANewLineWhenTheCursorIsInsideARow) {
    ConsoleOnMachine c(variant(), console_test::keyPressedAt(1.0));
    c.console.setScreenMode(12);
    c.console.locateCursor(3, 40);
    // Row 31 is refused before the cursor moves, so the report begins from row 3, column 40, and
    // its new line puts the message on row 4.
    EXPECT_EQ(exitStatusOf([&] { c.console.locateCursor(31, 1); }), 1);
    EXPECT_FALSE(c.rowHasText(3));
    EXPECT_TRUE(c.rowHasText(4));
    EXPECT_EQ(c.machine.diagnostics().at(0), "Illegal function call in module WORM     at address 0012:0001");
}

TEST_P(Endings, KeysPressedBeforeTheClosingPauseEndsAreDiscarded) {
    auto settings = console_test::keyPressedAt(0.1);
    // The key at 0.1 seconds falls within the closing pause and is thrown away; only this one can
    // end the wait, hence the end at 3 seconds and not earlier.
    settings.keys.push_back({3 * platform::kUnitsPerSecond, {KeyEffect::Kind::Key, {'y', 0x15}}});
    ConsoleOnMachine c(variant(), settings);
    c.console.setScreenMode(12);
    EXPECT_EQ(exitStatusOf([&] { c.console.printUsing("no field", std::int16_t{1}); }), 1);
    EXPECT_EQ(c.machine.nowUnits(), 3 * platform::kUnitsPerSecond);
}

TEST_P(Endings, AFatalErrorBeforeTheGraphicsScreenEndsAtOnce) {
    ConsoleOnMachine c(variant());
    EXPECT_EQ(exitStatusOf([&] { c.console.plotPoint(1, 1, 1); }), 1);
    EXPECT_EQ(c.machine.diagnostics().size(), 1u);
    // No key is scripted here: without the graphics screen there is neither a pause nor a wait,
    // and the clock never leaves 0.
    EXPECT_EQ(c.machine.nowUnits(), 0u);
}

// Closing the window while the closing sequence waits for its key ends the program with the status the key would
// have given: 1 after a fatal error, 0 after the break key.
TEST(ClosingSequence, AStopFromOutsideDuringTheClosingSequenceGivesTheStatusOfItsEnding) {
    platform::virt::VirtualMachineSettings settings;
    settings.stopRequestUnits = 2 * platform::kUnitsPerSecond;
    ConsoleOnMachine fatal(settings);
    fatal.console.setScreenMode(12);
    EXPECT_EQ(exitStatusOf([&] { fatal.console.setTextColour(99); }), 1);
    EXPECT_EQ(fatal.machine.nowUnits(), 2 * platform::kUnitsPerSecond);

    // The stop at 2 seconds stays in the settings, so the second console meets the break at unit
    // 10 first and the stop only while it waits for a closing key.
    settings.keys.push_back({10, {KeyEffect::Kind::BreakKey, {}}});
    ConsoleOnMachine broken(settings);
    EXPECT_EQ(exitStatusOf([&] {
                  broken.console.setScreenMode(12);
                  // This delay runs past the break at unit 10; the call after it gives the console
                  // a further point at which to act on it.
                  broken.console.delayTurns(20, 1);
                  broken.console.delayTurns(1, 1);
              }),
              0);
    EXPECT_TRUE(broken.rowHasText(1));  // "*Break*"
    EXPECT_EQ(broken.machine.nowUnits(), 2 * platform::kUnitsPerSecond);
}

TEST_P(Endings, AStopFromOutsideEndsTheProgramAtItsNextCallWithStatusZero) {
    platform::virt::VirtualMachineSettings settings;
    settings.stopRequestUnits = 50;
    ConsoleOnMachine c(variant(), settings);
    c.console.setScreenMode(12);
    // The stop at unit 50 falls inside this delay, which still runs to its end at 60. The next
    // call ends the program before spending its own unit, so the clock reads 60 and not 61.
    c.console.delayTurns(60, 1);
    EXPECT_EQ(exitStatusOf([&] { c.console.delayTurns(1, 1); }), 0);
    EXPECT_EQ(c.machine.nowUnits(), 60u);
    EXPECT_FALSE(c.machine.graphicsShown());
}

INSTANTIATE_TEST_SUITE_P(Variants, Endings, console_test::kBothVariants, console_test::variantName);

}  // namespace
