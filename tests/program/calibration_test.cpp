/*
 * Checks the calibration factor and the delay pass that uses it, on clocks whose speed is known.
 * On the virtual machine the cost of a clock reading decides how many passes fit in the measured
 * second, so a chosen cost leads to a chosen factor. A hand-made clock covers a count too large to
 * reach that way. The last test goes the other way and sets the factor itself, then measures the
 * time a pass takes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "console/console.h"
#include "platform/virtual/virtual_machine.h"
#include "program/worm_program.h"

namespace {

// The machine is declared before the console built on it, so it is destroyed after it. Each call
// starts with a new machine, and no time carries over between measurements.
float calibrateOnMachine(platform::virt::VirtualMachineSettings settings) {
    platform::virt::VirtualMachine machine(std::move(settings));
    console::Console console(machine, console::firstVariant(), "WORM");
    return program::calibrateDelay(console);
}

platform::virt::VirtualMachineSettings withReadCost(std::uint64_t units) {
    platform::virt::VirtualMachineSettings settings;
    settings.readCostUnits = units;
    return settings;
}

TEST(Calibration, TheDefaultMachineGivesSeventyNine) { EXPECT_EQ(calibrateOnMachine({}), 79.0f); }

TEST(Calibration, FewerThanAThousandPassesGiveOneAndUpTo1499GiveTwo) {
    // About 1193180 / cost readings fit in the second.
    EXPECT_EQ(calibrateOnMachine(withReadCost(1193180 / 400)), 1.0f);
    // Adding 1 makes up for the division rounding down: a cost of 1194 units would let about 999.3
    // readings in, while 1195 gives about 998.5.
    EXPECT_EQ(calibrateOnMachine(withReadCost(1193180 / 999 + 1)), 1.0f);
    // From here the results fit one step per 500 passes, cut to a whole number: 1001 / 500 gives
    // 2, 1450 / 500 = 2.9 gives 2 and 1520 / 500 = 3.04 gives 3.
    EXPECT_EQ(calibrateOnMachine(withReadCost(1193180 / 1001)), 2.0f);
    EXPECT_EQ(calibrateOnMachine(withReadCost(1193180 / 1450)), 2.0f);
    EXPECT_EQ(calibrateOnMachine(withReadCost(1193180 / 1520)), 3.0f);
}

// The time of day wraps half a second into the run, and the result must still equal the default
// machine's.
TEST(Calibration, EndsWhenTheSecondSpansMidnight) {
    platform::virt::VirtualMachineSettings settings;
    settings.startTimeOfDayUnits = platform::kUnitsPerDay - platform::kUnitsPerSecond / 2;
    EXPECT_EQ(calibrateOnMachine(settings), 79.0f);
}

// A clock that stands still for `frozenReadings` readings and then jumps a second: the single-precision pass
// counter stops growing at 16777216 long before that.
class FrozenClock final : public console::ConsoleServices {
public:
    explicit FrozenClock(std::uint64_t frozenReadings) : frozenReadings_(frozenReadings) {}
    float clockSeconds() override { return readings_++ <= frozenReadings_ ? 100.0f : 101.0f; }
    void setScreenMode(std::int16_t) override { unexpected(); }
    void clearScreen() override { unexpected(); }
    void drawCircle(std::int16_t, std::int16_t, float, std::int16_t) override { unexpected(); }
    void plotPoint(std::int16_t, std::int16_t, std::int16_t) override { unexpected(); }
    void fillBox(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) override { unexpected(); }
    float randomUnit() override { unexpected(); }
    void seedRandom(double) override { unexpected(); }
    void setTextColour(std::int16_t) override { unexpected(); }
    void locateCursor(std::int16_t, std::int16_t) override { unexpected(); }
    void printLine(std::string_view) override { unexpected(); }
    void printUsing(std::string_view, std::int16_t) override { unexpected(); }
    void printUsing(std::string_view, float) override { unexpected(); }
    std::string readKey() override { unexpected(); }
    void playMusic(std::string_view) override { unexpected(); }
    std::uint32_t delayTurns(std::uint16_t, std::uint32_t) override { unexpected(); }
    [[noreturn]] void endProgram() override { unexpected(); }

private:
    // Being noreturn, it lets the overrides with a result do without a return statement.
    [[noreturn]] static void unexpected() { throw std::logic_error("calibration calls only clockSeconds"); }
    std::uint64_t frozenReadings_;
    std::uint64_t readings_ = 0;
};

// At 16777216 adding 1 to a float changes nothing, so the 20 million readings leave the counter
// there: 16777216 / 500 = 33554.4, cut to 33554.
TEST(Calibration, TheSinglePrecisionCounterCapsTheFactorAt33554) {
    FrozenClock clock(20'000'000);
    EXPECT_EQ(program::calibrateDelay(clock), 33554.0f);
}

TEST(DelayPass, CountsFactorTimesDelayCount) {
    platform::virt::VirtualMachineSettings settings;
    settings.countCostUnits = 3;
    platform::virt::VirtualMachine machine(settings);
    console::Console console(machine, console::firstVariant(), "WORM");
    program::WormState worm;
    worm.calibrationFactor = 4.0f;
    worm.delayCount = 7;
    program::delayPass(console, worm);
    EXPECT_EQ(machine.nowUnits(), 4u * 7u * 3u);
    worm.calibrationFactor = 1.0f;
    worm.delayCount = 1;
    program::delayPass(console, worm);
    // The clock runs on from the first pass: 84 units, then 1 * 1 * 3 more.
    EXPECT_EQ(machine.nowUnits(), 84u + 3u);
}

}  // namespace
