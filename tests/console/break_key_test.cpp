// The break key of each variant: at once with "*Break*" in the first; marked, and acted on quietly at the next text
// or key, in the second.
#include <gtest/gtest.h>

#include "tests/console/console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using console_test::exitStatusOf;
using platform::KeyEffect;

TEST(BreakKey, InTheFirstVariantEndsTheProgramAtItsNextStepWithItsMessageAndAKey) {
    platform::virt::VirtualMachineSettings settings;
    settings.keys.push_back({100, {KeyEffect::Kind::BreakKey, {}}});
    settings.keys.push_back({100, {KeyEffect::Kind::Key, {'a', 0x1E}}});
    settings.keys.push_back({platform::kUnitsPerSecond, {KeyEffect::Kind::Key, {'b', 0x30}}});
    ConsoleOnMachine c(settings);
    c.console.setScreenMode(12);
    c.console.delayTurns(99, 1);  // to time 99: the break key is not pressed yet
    EXPECT_FALSE(c.rowHasText(1));
    EXPECT_EQ(exitStatusOf([&] {
                  c.console.delayTurns(1, 1);
                  c.console.delayTurns(1, 1);
              }),
              0);
    // "*Break*" at the cursor, then "Hit any key to return to system" on the next row; the key pressed with the
    // break key was discarded and the later one answered.
    EXPECT_TRUE(c.rowHasText(1));
    EXPECT_TRUE(c.rowHasText(2));
    EXPECT_FALSE(c.rowHasText(3));
    EXPECT_EQ(c.machine.nowUnits(), platform::kUnitsPerSecond);
    EXPECT_EQ(c.machine.keysQueued(), 0u);
    EXPECT_FALSE(c.machine.graphicsShown());
}

TEST(BreakKey, InTheSecondVariantIsOnlyMarkedUntilTheNextTextWhichIsNotDrawn) {
    platform::virt::VirtualMachineSettings settings;
    settings.keys.push_back({10, {KeyEffect::Kind::BreakKey, {}}});
    ConsoleOnMachine c(console::secondVariant(), settings);
    c.console.setScreenMode(12);
    c.console.delayTurns(20, 1);
    c.console.delayTurns(20, 1);  // the delay's break check does nothing
    c.console.drawCircle(100, 100, 5.0f, 3);
    EXPECT_EQ(c.console.readKey(), "");  // no other key waits: the program runs on
    EXPECT_EQ(exitStatusOf([&] { c.console.printLine("never drawn"); }), 0);
    EXPECT_EQ(c.countPixels(15), 0u);  // no "*Break*", and the text was not drawn
    EXPECT_TRUE(c.machine.diagnostics().empty());
    EXPECT_FALSE(c.machine.graphicsShown());
}

TEST(BreakKey, InTheSecondVariantEndsAtAKeyReadingThatFindsAnotherKey) {
    platform::virt::VirtualMachineSettings settings;
    settings.keys.push_back({10, {KeyEffect::Kind::BreakKey, {}}});
    settings.keys.push_back({30, {KeyEffect::Kind::Key, {'+', 0x0D}}});
    ConsoleOnMachine c(console::secondVariant(), settings);
    c.console.setScreenMode(12);
    c.console.delayTurns(20, 1);
    EXPECT_EQ(c.console.readKey(), "");
    c.console.delayTurns(20, 1);
    EXPECT_EQ(exitStatusOf([&] { (void)c.console.readKey(); }), 0);
    EXPECT_EQ(c.machine.keysQueued(), 0u);
}

}  // namespace
