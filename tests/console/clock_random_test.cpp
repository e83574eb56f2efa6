/*
 * Checks the console's clock and random generator on a virtual machine, where time moves by a set
 * cost for a clock reading and each run therefore gives the same results. Exact values are tested
 * for one variant at a time; the suites with parameters hold what both variants must share, such
 * as the return to zero at midnight and the repeatable sequence of a seed.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/console/console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using platform::kUnitsPerClockTick;
using platform::kUnitsPerSecond;

platform::virt::VirtualMachineSettings startingAt(std::uint64_t hundredths) {
    platform::virt::VirtualMachineSettings settings;
    // Rounds up, since a start rounded down could lie just before the wanted hundredth.
    settings.startTimeOfDayUnits = (hundredths * kUnitsPerSecond + 99) / 100;
    return settings;
}

TEST(FirstVariantClock, GivesHundredthsOfTheTimeOfDayInSinglePrecision) {
    ConsoleOnMachine noon;
    EXPECT_EQ(noon.console.clockSeconds(), 43200.0f);

    ConsoleOnMachine late(startingAt(8639999));  // 23:59:59.99
    // Floats of this size are 1/128 apart, so 86399.99 becomes 86399 + 127/128.
    EXPECT_EQ(late.console.clockSeconds(), 86399.9921875f);
}

class Clock : public console_test::EachVariant {};

// The readings themselves move the time on, so the loop reaches midnight without a delay. The
// limit of 0.02 is less than one clock tick (about 0.055 s).
TEST_P(Clock, FallsBackToZeroAtMidnight) {
    ConsoleOnMachine late(variant(), startingAt(8639999));
    float reading = late.console.clockSeconds();
    while (reading > 1.0f) reading = late.console.clockSeconds();
    EXPECT_GE(reading, 0.0f);
    EXPECT_LT(reading, 0.02f);
}

TEST_P(Clock, EachReadingCostsTheReadCost) {
    ConsoleOnMachine c(variant());
    (void)c.console.clockSeconds();
    EXPECT_EQ(c.machine.nowUnits(), 30u);
    (void)c.console.randomUnit();
    // Still 30: drawing a random number takes no machine time.
    EXPECT_EQ(c.machine.nowUnits(), 30u);
}

TEST(FirstVariantRandom, UnseededGivesTheGeneratorsFirstValues) {
    ConsoleOnMachine c;
    // The divisor is 2 to the power 24; the numerators are below it, so a float holds these
    // fractions exactly.
    EXPECT_EQ(c.console.randomUnit(), 11837123.0f / 16777216.0f);
    EXPECT_EQ(c.console.randomUnit(), 8949370.0f / 16777216.0f);
    EXPECT_EQ(c.console.randomUnit(), 9722709.0f / 16777216.0f);
}

TEST(FirstVariantRandom, SeedingWithZeroKeepsOnlyTheLowByte) {
    ConsoleOnMachine c;
    (void)c.console.randomUnit();  // state 11837123 = 0xB49EC3
    c.console.seedRandom(0.0);
    // The low byte of 0xB49EC3 survives and the bytes above it become zero.
    EXPECT_EQ(c.console.state().randomState, 0xC3u);
}

class Random : public console_test::EachVariant {};

TEST_P(Random, TheSameSeedDrawsTheSameSequenceAndAnotherSeedAnother) {
    ConsoleOnMachine a(variant());
    ConsoleOnMachine b(variant());
    ConsoleOnMachine other(variant());
    a.console.seedRandom(43201.0);
    b.console.seedRandom(43201.0);
    other.console.seedRandom(43202.5);
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        const float value = a.console.randomUnit();
        EXPECT_EQ(value, b.console.randomUnit());
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 1.0f);
        // Stops drawing from the other console after the first difference; until then both are at
        // the same draw.
        differs = differs || value != other.console.randomUnit();
    }
    EXPECT_TRUE(differs);
}

TEST(FirstVariantRandom, SeedMixesTheTopWordsOfTheDouble) {
    ConsoleOnMachine c;
    // 43201.0 is 0x40E5182000000000: w3 = 0x40E5, w2 = 0x1820.
    c.console.seedRandom(43201.0);
    // 327680 is a multiple of 256, so its low byte is 0 and the expected state is 0x58C500.
    EXPECT_EQ(c.console.state().randomState, (327680u % 256u) + 256u * (0x40E5u ^ 0x1820u));
}

TEST(SecondVariantClock, AdvancesInWholeClockTicks) {
    // Start on the first clock tick after noon; 20000 readings of 12 units span 3.7 ticks.
    const std::uint64_t noonTicks = 12 * 3600 * kUnitsPerSecond / kUnitsPerClockTick + 1;
    platform::virt::VirtualMachineSettings settings;
    settings.readCostUnits = 12;
    settings.startTimeOfDayUnits = noonTicks * kUnitsPerClockTick;
    ConsoleOnMachine c(console::secondVariant(), settings);
    // The set drops repeats, so a reading between two ticks would show up as an extra value.
    // Starting exactly on a tick matters too: from late in a tick, the same span could touch five.
    std::set<float> readings;
    for (int i = 0; i < 20000; ++i) readings.insert(c.console.clockSeconds());
    const auto seconds = [](std::uint64_t ticks) {
        return static_cast<float>(static_cast<double>(ticks) * 65536.0 / 1193180.0);
    };
    EXPECT_EQ(readings, (std::set<float>{seconds(noonTicks), seconds(noonTicks + 1), seconds(noonTicks + 2),
                                         seconds(noonTicks + 3)}));
}

TEST_P(Random, KeepsTheContractOfTheGenerator) {
    ConsoleOnMachine a(variant());
    ConsoleOnMachine b(variant());
    ConsoleOnMachine other(variant());
    a.console.seedRandom(43201.0);
    b.console.seedRandom(43201.0);
    other.console.seedRandom(43201.05);
    double sum = 0.0;
    bool differs = false;
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) {
        const float value = a.console.randomUnit();
        // ASSERT ends the test at the first failure, where EXPECT could report one for every draw.
        ASSERT_EQ(value, b.console.randomUnit());
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        sum += value;
        differs = differs || value != other.console.randomUnit();
    }
    // The mean of this many even draws strays by about 0.001, so 0.01 leaves ample room.
    EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
    EXPECT_TRUE(differs);
}

INSTANTIATE_TEST_SUITE_P(Variants, Clock, console_test::kBothVariants, console_test::variantName);
INSTANTIATE_TEST_SUITE_P(Variants, Random, console_test::kBothVariants, console_test::variantName);

}  // namespace
