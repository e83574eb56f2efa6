// The reader on the program's thread against the player on a ticking thread of its own, as with the real audio
// backend. Run under ThreadSanitizer: the queue, the counters and the player's stop are shared across threads.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/music/music.h"
#include "tests/console/music/music_fixture.h"
#include "tests/console/music/threaded_platform.h"

namespace {

using namespace music_test;

class ThreadedMusic : public console::music::MusicHost {
public:
    explicit ThreadedMusic(const console::music::MusicVariant& variant = console::music::firstMusicVariant())
        : music(*this, variant) {
        music.initMusic();
    }
    platform::Platform& platform() override { return machine; }
    [[noreturn]] void musicFault(MusicFault fault) override {
        music.stopMusic();
        throw MusicFaultRaised{fault};
    }
    void watchBreak() override {}

    // Waits (in real time, with a generous bound) until the player has stopped by itself.
    bool waitUntilSilent() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (music.playerState().running) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            machine.waitForEvent();
        }
        return true;
    }

    ThreadedPlatform machine;
    console::music::Music music;
};

std::vector<std::uint16_t> divisorsOnTheVirtualMachine(
    const std::string& text, const console::music::MusicVariant& variant = console::music::firstMusicVariant()) {
    std::vector<std::uint16_t> divisors;
    for (const auto& stretch : heardOf(text, variant)) divisors.push_back(stretch.divisor);
    return divisors;
}

// Short staccato notes N1 to N60: 120 entries of a few ticks each, so the queue fills and drains many times.
std::string sixtyShortNotes() {
    std::string text = "t255l64ms";
    for (int n = 1; n <= 60; ++n) text += "n" + std::to_string(n);
    return text;
}

TEST(Threads, AForegroundStringThatFillsTheQueuePlaysInOrder) {
    const std::string text = sixtyShortNotes();
    const auto expected = divisorsOnTheVirtualMachine(text);
    ASSERT_EQ(expected.size(), 120U);
    for (int round = 0; round < 5; ++round) {
        ThreadedMusic fixture;
        fixture.music.playMusic(text);
        const auto state = fixture.music.playerState();
        EXPECT_LE(state.pendingNotes, 1) << "round " << round;
        ASSERT_TRUE(fixture.waitUntilSilent()) << "round " << round;
        EXPECT_EQ(fixture.machine.divisors(), expected) << "round " << round;
    }
}

TEST(Threads, TheSecondVariantsWholeNotesFillTheQueueAndPlayInOrder) {
    // 60 notes for a queue of 32; each note hands its silent part to the player on the ticking thread.
    const auto& second = console::music::secondMusicVariant();
    const std::string text = sixtyShortNotes();
    const auto expected = divisorsOnTheVirtualMachine(text, second);
    ASSERT_EQ(expected.size(), 120U);
    for (int round = 0; round < 5; ++round) {
        ThreadedMusic fixture(second);
        fixture.music.playMusic(text);
        // The queue can only shrink from here, and the last note's sound only run down.
        const auto state = fixture.music.playerState();
        EXPECT_EQ(state.queuedSounds, 0U) << "round " << round;
        EXPECT_LE(state.soundingTicksLeft, 10) << "round " << round;
        ASSERT_TRUE(fixture.waitUntilSilent()) << "round " << round;
        EXPECT_EQ(fixture.machine.divisors(), expected) << "round " << round;
    }
}

TEST(Threads, NoEntryIsLostWhenTheStringsMeetThePlayerRunningDry) {
    // Each background string queues one note of 4 + 1 ticks; the player runs dry between many of them and stops
    // itself on its own thread while the next string is being appended. Every 50th string waits for it to have
    // run dry, so that the restart is met at least that often however the threads are scheduled.
    ThreadedMusic fixture;
    constexpr int kStrings = 400;
    for (int i = 0; i < kStrings; ++i) {
        fixture.music.playMusic(i == 0 ? "mbt255l64msc" : "c");
        if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(i % 50));
        if (i % 50 == 49) {
            ASSERT_TRUE(fixture.waitUntilSilent());
        }
    }
    ASSERT_TRUE(fixture.waitUntilSilent());
    const auto divisors = fixture.machine.divisors();
    std::size_t notes = 0;
    std::size_t silences = 0;
    for (const auto divisor : divisors) {
        notes += divisor == 1139 ? 1 : 0;
        silences += divisor == kSilence ? 1 : 0;
    }
    EXPECT_EQ(notes, static_cast<std::size_t>(kStrings));
    EXPECT_EQ(silences, static_cast<std::size_t>(kStrings));
    EXPECT_EQ(divisors.size(), 2U * kStrings);
    EXPECT_GE(fixture.machine.speakerOns(), static_cast<std::size_t>(kStrings / 50))
        << "the player ran dry and was started again";
    const auto state = fixture.music.playerState();
    EXPECT_EQ(state.queuedSounds, 0U);
    EXPECT_EQ(state.pendingNotes, 0);
}

TEST(Threads, StopMusicWhileThePlayerTicks) {
    for (int round = 0; round < 20; ++round) {
        ThreadedMusic fixture;
        fixture.music.playMusic("mb" + sixtyShortNotes().substr(0, 80));
        std::this_thread::sleep_for(std::chrono::microseconds(round * 10));
        fixture.music.stopMusic();
        const std::size_t heard = fixture.machine.divisors().size();
        const auto state = fixture.music.playerState();
        EXPECT_FALSE(state.running);
        EXPECT_EQ(state.queuedSounds, 0U);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(fixture.machine.divisors().size(), heard) << "nothing sounds after stopMusic";
    }
}

TEST(Threads, AFaultInTheMiddleOfBackgroundMusicDropsIt) {
    ThreadedMusic fixture;
    fixture.music.playMusic("mbt255l64mscdefgab");
    EXPECT_THROW(fixture.music.playMusic("cdefgab!"), MusicFaultRaised);
    const auto state = fixture.music.playerState();
    EXPECT_FALSE(state.running);
    EXPECT_EQ(state.queuedSounds, 0U);
}

}  // namespace
