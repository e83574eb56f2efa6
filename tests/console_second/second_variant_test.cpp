/*
 * Checks where the second console variant differs from the first: a clock that moves in whole
 * ticks, a generator held to its general contract instead of fixed values, extended keys that are
 * all passed on, a break key that acts later, and a check of the processor. Each test scripts keys
 * or time through the machine's settings and then drives the console. For the break key the order
 * of calls is what counts, since the press is first marked and ends the program at a later call.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using console_test::exitStatusOf;
using platform::KeyEffect;
using platform::kUnitsPerClockTick;
using platform::kUnitsPerSecond;

TEST(SecondVariantClock, AdvancesInWholeClockTicks) {
    // Start on the first clock tick after noon; 20000 readings of 12 units span 3.7 ticks.
    const std::uint64_t noonTicks = 12 * 3600 * kUnitsPerSecond / kUnitsPerClockTick + 1;
    platform::virt::VirtualMachineSettings settings;
    settings.readCostUnits = 12;
    settings.startTimeOfDayUnits = noonTicks * kUnitsPerClockTick;
    ConsoleOnMachine c(settings);
    std::set<float> readings;
    // The set folds equal readings together, so what remains is the list of distinct clock values.
    // The readings take 20000 * 12 = 240000 units, more than 3 ticks of 65536 and less than 4, so
    // four values are seen.
    for (int i = 0; i < 20000; ++i) readings.insert(c.console.clockSeconds());
    const auto seconds = [](std::uint64_t ticks) {
        // Worked out in double and narrowed once at the end, because the set is compared for exact
        // equality.
        return static_cast<float>(static_cast<double>(ticks) * 65536.0 / 1193180.0);
    };
    EXPECT_EQ(readings, (std::set<float>{seconds(noonTicks), seconds(noonTicks + 1), seconds(noonTicks + 2),
                                         seconds(noonTicks + 3)}));
}

TEST(SecondVariantRandom, KeepsTheContractOfTheGenerator) {
    ConsoleOnMachine a;
    ConsoleOnMachine b;
    ConsoleOnMachine other;
    a.console.seedRandom(43201.0);
    b.console.seedRandom(43201.0);
    // This seed is 0.05 away from the others, less than one clock tick of about 0.055 seconds, and
    // must still give another sequence.
    other.console.seedRandom(43201.05);
    double sum = 0.0;
    bool differs = false;
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) {
        const float value = a.console.randomUnit();
        // ASSERT stops at the first bad draw, where EXPECT could report up to 100000 of them.
        ASSERT_EQ(value, b.console.randomUnit());
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        sum += value;
        differs = differs || value != other.console.randomUnit();
    }
    // The mean of 100000 even draws strays by about 0.001, so a miss of 0.01 points to a skewed
    // generator and not to chance.
    EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
    EXPECT_TRUE(differs);
}

TEST(SecondVariantKeys, EveryExtendedKeyIsDelivered) {
    platform::virt::VirtualMachineSettings settings;
    settings.keys.push_back({0, {KeyEffect::Kind::Key, {0, 141}}});  // Ctrl+Up, which the first variant drops
    settings.keys.push_back({0, {KeyEffect::Kind::Key, {0, 1}}});    // Alt+Esc
    ConsoleOnMachine c(settings);
    EXPECT_EQ(c.console.readKey(), std::string("\0\x8d", 2));
    EXPECT_EQ(c.console.readKey(), std::string("\0\x01", 2));
    EXPECT_EQ(c.console.readKey(), "");
}

TEST(SecondVariantBreak, IsOnlyMarkedUntilTheNextTextWhichIsNotDrawn) {
    platform::virt::VirtualMachineSettings settings;
    settings.keys.push_back({10, {KeyEffect::Kind::BreakKey, {}}});
    ConsoleOnMachine c(settings);
    c.console.setScreenMode(12);
    // The break key is pressed at time 10, inside this turn.
    c.console.delayTurn(20);
    c.console.delayTurn(20);  // the delay's break check does nothing
    c.console.drawCircle(100, 100, 5.0f, 3);
    EXPECT_EQ(c.console.readKey(), "");  // no other key waits: the program runs on
    EXPECT_EQ(exitStatusOf([&] { c.console.printLine("never drawn"); }), 0);
    EXPECT_EQ(c.countPixels(15), 0u);  // no "*Break*", and the text was not drawn
    EXPECT_TRUE(c.machine.diagnostics().empty());
    EXPECT_FALSE(c.machine.graphicsShown());
}

TEST(SecondVariantBreak, EndsAtAKeyReadingThatFindsAnotherKey) {
    platform::virt::VirtualMachineSettings settings;
    settings.keys.push_back({10, {KeyEffect::Kind::BreakKey, {}}});
    settings.keys.push_back({30, {KeyEffect::Kind::Key, {'+', 0x0D}}});
    ConsoleOnMachine c(settings);
    c.console.setScreenMode(12);
    c.console.delayTurn(20);
    // The break is already marked at time 20, but the '+' comes at 30, so this reading finds no
    // key and the program goes on.
    EXPECT_EQ(c.console.readKey(), "");
    c.console.delayTurn(20);
    // At time 40 the '+' waits. The reading that finds it ends the program, and the key does not
    // stay in the queue.
    EXPECT_EQ(exitStatusOf([&] { (void)c.console.readKey(); }), 0);
    EXPECT_EQ(c.machine.keysQueued(), 0u);
}

TEST(SecondVariantProcessor, AnOlderProcessorIsRefusedBeforeAnythingElse) {
    platform::virt::VirtualMachine machine({});
    // Built by hand to pass the processor number. Construction succeeds; the refusal comes with
    // the first console call, before the screen or the time changes.
    console::Console console(machine, "WORM2", 286);
    EXPECT_EQ(exitStatusOf([&] { console.setScreenMode(12); }), 1);
    ASSERT_EQ(machine.diagnostics().size(), 1u);
    EXPECT_EQ(machine.diagnostics()[0], "No 80386+");
    EXPECT_FALSE(machine.graphicsShown());
    EXPECT_EQ(machine.nowUnits(), 0u);
}

TEST(SecondVariantProcessor, ThisMachinePasses) {
    ConsoleOnMachine c;
    c.console.setScreenMode(12);
    EXPECT_TRUE(c.machine.graphicsShown());
}

}  // namespace
