/*
 * Checks the ways a program on the console can end: on its own request, by a fatal error and by
 * the break key. exitStatusOf runs the ending call and gives its exit status, after which the
 * machine can still be asked what it shows and what it reported.
 */
#include <gtest/gtest.h>

#include "console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using console_test::exitStatusOf;

TEST(Endings, EndProgramRestoresTheStartDisplayWithStatusZero) {
    ConsoleOnMachine c;
    c.console.setScreenMode(12);
    c.console.plotPoint(1, 1, 2);
    EXPECT_EQ(exitStatusOf([&] { c.console.endProgram(); }), 0);
    EXPECT_FALSE(c.machine.graphicsShown());
    EXPECT_EQ(c.console.state().screenMode, 0);
    EXPECT_TRUE(c.machine.diagnostics().empty());
    // The last graphics screen stays inspectable.
    EXPECT_EQ(c.pixel(1, 1), 2);
}

TEST(Endings, AFatalErrorReportsItsMessageModuleAndPlaceAndEndsWithStatusOne) {
    ConsoleOnMachine c;
    c.console.setScreenMode(12);
    EXPECT_EQ(exitStatusOf([&] { c.console.setTextColour(16); }), 1);
    EXPECT_EQ(c.machine.diagnostics().at(0), "Illegal function call in module WORM     at address 0011:0001");
}

TEST(Endings, TheBreakKeyEndsTheProgramAtItsNextStep) {
    platform::virt::VirtualMachineSettings settings;
    settings.keys.push_back({100, {platform::KeyEffect::Kind::BreakKey, {}}});
    settings.keys.push_back({100, {platform::KeyEffect::Kind::Key, {'a', 0x1E}}});
    ConsoleOnMachine c(settings);
    c.console.setScreenMode(12);
    c.console.delayTurn(99);  // to time 99: the break key is not pressed yet
    EXPECT_EQ(exitStatusOf([&] {
                  // This turn brings the time to 100, when the break key is due. The program may
                  // end here or at the start of the next turn, but that turn must not add to the
                  // time.
                  c.console.delayTurn(1);
                  c.console.delayTurn(1);
              }),
              0);
    EXPECT_EQ(c.machine.nowUnits(), 100u);
    // The 'a' was due at the same moment as the break key, yet it must not be left waiting after
    // the end.
    EXPECT_EQ(c.machine.keysQueued(), 0u);
    EXPECT_FALSE(c.machine.graphicsShown());
}

}  // namespace
