// The demo's keys, run through the real worm program on the virtual machine: what they change, and that the speed
// stays in the demo's range because the demo follows the program's delay exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "console/console.h"
#include "console/program_end.h"
#include "platform/virtual/virtual_machine.h"
#include "program/worm_program.h"
#include "saver/demo_keys.h"
#include "saver/saver_console.h"

namespace {

using platform::PcKey;
using saver::DemoKeys;

constexpr int kDefaultDelay = 10;
constexpr PcKey kEsc{0x1B, 0x01};

// Sees each pass in which the program read a key: the delay it left.
class KeyPasses final : public program::PassObserver {
public:
    void afterPass(const program::WormState& worm) override {
        if (!worm.lastKey.empty()) delays.push_back(worm.delayCount);
    }
    std::vector<int> delays;
};

TEST(DemoKeys, TheSameSeedGivesTheSameKeysAndOtherSeedsOtherOnes) {
    const auto keysOf = [](std::uint32_t seed) {
        DemoKeys demo(std::chrono::seconds(1), seed, saver::demoDelayRange(60, kDefaultDelay, 1, 240), kDefaultDelay);
        std::vector<PcKey> keys;
        for (int at = 0; at < 200; ++at) keys.push_back(demo.choose());
        return keys;
    };
    EXPECT_EQ(keysOf(7), keysOf(7));
    EXPECT_NE(keysOf(7), keysOf(8));
}

TEST(DemoKeys, PressesEveryKindOfChangeAndEscButNeverEnter) {
    DemoKeys demo(std::chrono::seconds(1), 3, saver::demoDelayRange(60, kDefaultDelay, 1, 240), kDefaultDelay);
    std::set<std::pair<int, int>> seen;
    for (int at = 0; at < 2000; ++at) {
        const PcKey key = demo.choose();
        ASSERT_NE(key.character, '\r') << "Enter, which ends the program";
        seen.insert({key.character, key.isExtended() ? key.scanCode : 0});
    }
    // 16 keys that change the worm, Home, End and Esc.
    EXPECT_EQ(seen.size(), 19u);
    EXPECT_TRUE(seen.contains({kEsc.character, 0}));
}

TEST(DemoKeys, SeedTwoBeginsWithEsc) {
    // The window tests' silence check counts on it: the tune of Esc comes at the first change.
    DemoKeys demo(std::chrono::seconds(1), 2, saver::demoDelayRange(60, kDefaultDelay, 1, 240), kDefaultDelay);
    EXPECT_EQ(demo.choose(), kEsc);
}

TEST(DemoKeys, SeedTwentyBeginsWithF12) {
    // The window tests' language check counts on it: F12's status word is the edition's own.
    DemoKeys demo(std::chrono::seconds(1), 20, saver::demoDelayRange(60, kDefaultDelay, 1, 240), kDefaultDelay);
    EXPECT_EQ(demo.choose(), (PcKey{0, 0x86}));
}

TEST(DemoKeys, AKeyComesOnlyWhenItIsDueAndNoneWithoutAPeriod) {
    const auto start = DemoKeys::Clock::now();
    DemoKeys demo(std::chrono::seconds(15), 1, saver::demoDelayRange(60, kDefaultDelay, 1, 240), kDefaultDelay);
    EXPECT_FALSE(demo.next(start).has_value());  // the schedule starts here
    EXPECT_FALSE(demo.next(start + std::chrono::milliseconds(14999)).has_value());
    EXPECT_TRUE(demo.next(start + std::chrono::seconds(15)).has_value());
    EXPECT_FALSE(demo.next(start + std::chrono::seconds(16)).has_value());
    // After a long stall, one key, then a whole period again.
    EXPECT_TRUE(demo.next(start + std::chrono::seconds(100)).has_value());
    EXPECT_FALSE(demo.next(start + std::chrono::seconds(101)).has_value());
    EXPECT_TRUE(demo.next(start + std::chrono::seconds(115)).has_value());

    DemoKeys never(std::chrono::seconds(0), 1, saver::demoDelayRange(60, kDefaultDelay, 1, 240), kDefaultDelay);
    EXPECT_FALSE(never.next(start).has_value());
    EXPECT_FALSE(never.next(start + std::chrono::hours(10)).has_value());
}

TEST(DemoDelayRange, AQuarterToFourTimesTheSpeedWithinTheOptionsRange) {
    struct Case {
        int speed;
        int shortest;
        int longest;
    };
    // rate = speed x 10 / delay
    for (const Case& c : {Case{60, 3, 40}, Case{240, 10, 40}, Case{1, 3, 10}, Case{4, 3, 40}}) {
        const saver::DelayRange range = saver::demoDelayRange(c.speed, kDefaultDelay, 1, 240);
        EXPECT_EQ(range.shortest, c.shortest) << "speed " << c.speed;
        EXPECT_EQ(range.longest, c.longest) << "speed " << c.speed;
    }
}

// The demo's keys, a second apart, into the worm program as the saver starts it.
class DemoOnTheProgram : public testing::TestWithParam<int> {};

TEST_P(DemoOnTheProgram, TheDelayStaysInTheRangeAndIsTheOneTheDemoFollows) {
    const int speed = GetParam();
    const saver::DelayRange range = saver::demoDelayRange(speed, kDefaultDelay, 1, 240);
    DemoKeys demo(std::chrono::seconds(1), 11, range, kDefaultDelay);
    platform::virt::VirtualMachineSettings settings;
    std::vector<int> followed;
    constexpr int kKeys = 300;
    for (int at = 1; at <= kKeys; ++at) {
        const PcKey key = demo.choose();
        // After the start (the calibration's second), one key every tenth of a second.
        settings.keys.push_back({static_cast<std::uint64_t>(15 + at) * platform::kUnitsPerSecond / 10,
                                 platform::KeyEffect{platform::KeyEffect::Kind::Key, key}});
        followed.push_back(demo.delay());
    }
    settings.untilUnits = static_cast<std::uint64_t>(15 + kKeys + 5) * platform::kUnitsPerSecond / 10;
    platform::virt::VirtualMachine machine(settings);
    console::Console console(machine, console::firstVariant(), "WORMSAVER");
    saver::SaverConsole silent(console, 5.0, true);
    KeyPasses passes;
    try {
        (void)console::runToExitStatus(
            [&] { program::runWormProgram(silent, program::englishTexts(), &passes, {.titleScreen = false}); });
        FAIL() << "the program ended before the time limit";
    } catch (const platform::virt::VirtualTimeLimitReached&) {}
    ASSERT_EQ(passes.delays, followed);
    EXPECT_TRUE(std::all_of(followed.begin(), followed.end(),
                            [&](int delay) { return delay >= range.shortest && delay <= range.longest; }));
    // The speed keys were pressed: the delay left the default.
    EXPECT_GT(std::count_if(followed.begin(), followed.end(), [](int delay) { return delay != kDefaultDelay; }), 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, DemoOnTheProgram, testing::Values(1, 60, 240));

}  // namespace
