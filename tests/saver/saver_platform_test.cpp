// The saver's backend: the speed calibration that ends at once, the delay that is a sleep at a steady rate and
// that a stop ends, the saver's keys, and the silence.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "console/console.h"
#include "platform/saver/saver_platform.h"
#include "program/worm_program.h"

namespace {

using namespace std::chrono_literals;
using platform::PcKey;
using platform::saver::SaverPlatform;

TEST(SaverPlatform, TheCalibrationEndsAtItsSecondReadingWithTheSmallestFactor) {
    SaverPlatform platform(1ms, [] { return std::optional<PcKey>(); });
    console::Console console(platform, console::firstVariant(), "WORMSAVER");
    const float factor = program::calibrateDelay(console);
    EXPECT_EQ(factor, 1.0f);
    // After the first delay the clock runs at the time of day's pace again: two readings close together differ
    // by far less than a second.
    platform.delayTurns(1, 1);
    const float first = console.clockSeconds();
    const float second = console.clockSeconds();
    EXPECT_LT(program::secondsBetween(first, second), 0.5);
}

TEST(SaverPlatform, AllTheTurnsOfAPassAreOneSleepOfItsCounts) {
    SaverPlatform platform(100us, [] { return std::optional<PcKey>(); });
    // A hundred turns are made in one call, however many are asked for.
    EXPECT_EQ(platform.delayTurns(10, 100), 100u);
    EXPECT_EQ(platform.delayTurns(10, 1), 1u);
}

TEST(SaverPlatform, AStopEndsTheSleepOfAPass) {
    // One pass of an hour: only the stop can end it.
    SaverPlatform platform(std::chrono::hours(1), [] { return std::optional<PcKey>(); });
    auto pass = std::async(std::launch::async, [&] { return platform.delayTurns(1, 1); });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(pass.wait_for(0ms), std::future_status::timeout) << "the pass did not sleep";
    platform.requestStop();
    ASSERT_EQ(pass.wait_for(60s), std::future_status::ready) << "the stop did not end the sleep";
    EXPECT_TRUE(platform.stopRequested());
}

TEST(SaverPlatform, TheKeysAreTheSaversAndThereIsNoBreakKey) {
    int asked = 0;
    SaverPlatform platform(1ms, [&] {
        ++asked;
        return asked == 2 ? std::optional<PcKey>(PcKey{'+', 0x0D}) : std::nullopt;
    });
    EXPECT_FALSE(platform.takeKey().has_value());
    EXPECT_EQ(platform.takeKey(), (PcKey{'+', 0x0D}));
    EXPECT_FALSE(platform.takeKey().has_value());
    EXPECT_FALSE(platform.takeBreakRequest());
}

}  // namespace
