// The real backend's Platform between the event thread and the program's thread, without a window: keys and
// break presses fed as the event loop feeds them, and the waits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sdl/sdl_platform.h"

namespace platform::sdl {
namespace {

KeyStroke named(KeyName name, Modifiers modifiers = {}) { return KeyStroke{name, 0, modifiers}; }
KeyStroke character(char typed, Modifiers modifiers = {}) { return KeyStroke{KeyName::Character, typed, modifiers}; }

TEST(SdlPlatform, KeysGoIntoTheQueueInOrderAndBreakPressesApart) {
    SdlPlatform platform;
    platform.deliverStroke(named(KeyName::F11));
    platform.deliverStroke(character('c', {false, true, false}));  // Ctrl+C
    platform.deliverStroke(character('+'));
    platform.deliverStroke(named(KeyName::Break));  // Pause without Ctrl: no code
    platform.deliverStroke(named(KeyName::Break, {false, true, false}));

    EXPECT_EQ(platform.takeKey(), (PcKey{0, 133}));
    EXPECT_EQ(platform.takeKey(), (PcKey{'+', 0x0D}));
    EXPECT_EQ(platform.takeKey(), std::nullopt);
    // One true for each press.
    EXPECT_TRUE(platform.takeBreakRequest());
    EXPECT_TRUE(platform.takeBreakRequest());
    EXPECT_FALSE(platform.takeBreakRequest());
}

TEST(SdlPlatform, TheQueueHoldsFifteenKeysAndDropsFurtherOnes) {
    SdlPlatform platform;
    for (char typed = 'a'; typed < 'a' + 16; ++typed) platform.deliverStroke(character(typed));
    for (char typed = 'a'; typed < 'a' + 15; ++typed) {
        const auto key = platform.takeKey();
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->character, typed);
    }
    EXPECT_EQ(platform.takeKey(), std::nullopt);
    platform.deliverStroke(character('z'));
    platform.discardKeys();
    EXPECT_EQ(platform.takeKey(), std::nullopt);
}

TEST(SdlPlatform, AStopEndsALongSleepAndIsSeenFromThen) {
    SdlPlatform platform;
    EXPECT_FALSE(platform.stopRequested());
    std::atomic<bool> slept{false};
    std::thread program([&] {
        platform.sleepUnits(600 * kUnitsPerSecond);  // ten minutes, unless stopped
        slept = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(slept.load());
    platform.requestStop();
    program.join();  // would hang for ten minutes without the early wake
    EXPECT_TRUE(platform.stopRequested());
    platform.waitForEvent();  // returns at once once stopped
}

TEST(SdlPlatform, AKeyFromAnotherThreadEndsTheProgramsWaitLoop) {
    SdlPlatform platform;
    std::optional<PcKey> read;
    std::thread program([&] {
        while (!(read = platform.takeKey())) platform.waitForEvent();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    platform.deliverStroke(named(KeyName::Left));
    program.join();
    EXPECT_EQ(read, (PcKey{0, 75}));
}

TEST(SdlPlatform, ShowsTheGraphicsScreenBetweenTheTwoSwitches) {
    SdlPlatform platform;
    EXPECT_FALSE(platform.graphicsShown());
    platform.showGraphicsScreen();
    EXPECT_TRUE(platform.graphicsShown());
    platform.restoreStartDisplay();
    EXPECT_FALSE(platform.graphicsShown());
}

}  // namespace
}  // namespace platform::sdl
