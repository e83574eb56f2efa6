/*
 * Checks the console's time of day and its random numbers on a virtual machine. The clock tests
 * choose the starting moment through the machine's settings and then read the console; a reading
 * itself moves the machine's time on. The random tests compare exact values and the stored state,
 * each on a fresh console, because a draw or a seed changes what follows.
 */
#include <gtest/gtest.h>

#include "console_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using platform::kUnitsPerSecond;

platform::virt::VirtualMachineSettings startingAt(std::uint64_t hundredths) {
    platform::virt::VirtualMachineSettings settings;
    // Rounds up to a whole unit. Rounding down could start the machine just before the wanted
    // hundredth, which a clock that cuts to hundredths reads as the one before.
    settings.startTimeOfDayUnits = (hundredths * kUnitsPerSecond + 99) / 100;
    return settings;
}

TEST(Clock, GivesHundredthsOfTheTimeOfDayInSinglePrecision) {
    ConsoleOnMachine noon;
    EXPECT_EQ(noon.console.clockSeconds(), 43200.0f);

    ConsoleOnMachine late(startingAt(8639999));  // 23:59:59.99
    // Floats of this size lie 1/128 apart, so 86399.99 becomes the nearest one, 86399 + 127/128.
    EXPECT_EQ(late.console.clockSeconds(), 86399.9921875f);
}

TEST(Clock, FallsBackToZeroAtMidnight) {
    ConsoleOnMachine late(startingAt(8639999));
    // The loop below ends because its own readings carry the time past midnight; with a clock that
    // stood still it would run forever.
    float reading = late.console.clockSeconds();
    while (reading > 1.0f) reading = late.console.clockSeconds();
    EXPECT_GE(reading, 0.0f);
    EXPECT_LT(reading, 0.02f);
}

TEST(Clock, EachReadingCostsTheReadCost) {
    ConsoleOnMachine c;
    (void)c.console.clockSeconds();
    EXPECT_EQ(c.machine.nowUnits(), 30u);
    (void)c.console.randomUnit();
    EXPECT_EQ(c.machine.nowUnits(), 30u);
}

TEST(Random, UnseededGivesTheGeneratorsFirstValues) {
    ConsoleOnMachine c;
    EXPECT_EQ(c.console.randomUnit(), 11837123.0f / 16777216.0f);
    EXPECT_EQ(c.console.randomUnit(), 8949370.0f / 16777216.0f);
    EXPECT_EQ(c.console.randomUnit(), 9722709.0f / 16777216.0f);
}

TEST(Random, SeedingWithZeroKeepsOnlyTheLowByte) {
    ConsoleOnMachine c;
    (void)c.console.randomUnit();  // state 11837123 = 0xB49EC3
    c.console.seedRandom(0.0);
    // The words of 0.0 are all zero, so nothing replaces the upper bits and 0xB49EC3 shrinks to
    // 0xC3.
    EXPECT_EQ(c.console.state().randomState, 0xC3u);
}

TEST(Random, TheSameSeedDrawsTheSameSequenceAndAnotherSeedAnother) {
    ConsoleOnMachine a;
    ConsoleOnMachine b;
    ConsoleOnMachine other;
    a.console.seedRandom(43201.0);
    b.console.seedRandom(43201.0);
    other.console.seedRandom(43202.5);
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        const float value = a.console.randomUnit();
        EXPECT_EQ(value, b.console.randomUnit());
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 1.0f);
        differs = differs || value != other.console.randomUnit();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, SeedMixesTheTopWordsOfTheDouble) {
    ConsoleOnMachine c;
    // 43201.0 is 0x40E5182000000000: w3 = 0x40E5, w2 = 0x1820.
    c.console.seedRandom(43201.0);
    // The low byte of 327680 is 0 and 0x40E5 ^ 0x1820 is 0x58C5, so the expected state is
    // 0x58C500.
    EXPECT_EQ(c.console.state().randomState, (327680u % 256u) + 256u * (0x40E5u ^ 0x1820u));
}

}  // namespace
