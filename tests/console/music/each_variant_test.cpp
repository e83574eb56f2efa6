// What both variants' music does alike, each with its own divisors and its own queue: the program's own strings,
// a full queue, the tick that ends a foreground wait, and the beeper. Each suite runs with each variant's music.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/music/music_player.h"
#include "tests/console/music/music_fixture.h"

namespace {

using namespace music_test;

struct VariantMusic {
    const char* name;
    const console::music::MusicVariant* variant;
    // The divisor of rests and silent parts.
    std::uint16_t silenceDivisor;
    // The seven notes of the title tune, C# B- A G A- C D of octaves 4 and 3.
    std::array<std::uint16_t, 7> titleTuneDivisors;
    // The prompt note, D of octave 4.
    std::uint16_t promptNoteDivisor;
    // A quarter C, D and E at tempo 120.
    std::vector<Stretch> quarterC, quarterD, quarterE;
    // What the queue holds: the first variant keeps each part of a note on its own, the second each note whole.
    std::size_t queueCapacity;
    // When "mb" and 60 notes return, where the test pins it down.
    std::optional<std::uint64_t> sixtyNotesReturnTick;
};

constexpr std::uint16_t kSecondSilence = 36;

const VariantMusic kFirstVariantMusic{"FirstVariant",
                                      &console::music::firstMusicVariant(),
                                      kSilence,
                                      {1075, 1280, 1355, 760, 718, 1139, 1015},
                                      1015,
                                      note(1139, 262, 37),
                                      note(1015, 262, 37),
                                      note(904, 262, 37),
                                      38,
                                      std::nullopt};
// A whole note of 139825 div 120 = 1165 ticks, a quarter of 291, silent 291 div 8 = 36.
const VariantMusic kSecondVariantMusic{"SecondVariant",
                                       &console::music::secondMusicVariant(),
                                       kSecondSilence,
                                       {1063, 1277, 1355, 753, 713, 1129, 1004},
                                       1004,
                                       note(1129, 255, 36, kSecondSilence),
                                       note(1004, 255, 36, kSecondSilence),
                                       note(903, 255, 36, kSecondSilence),
                                       32,
                                       // the 60th note goes in when the 28th begins
                                       1U + 27U * 291U};

class EachVariantMusic : public testing::TestWithParam<VariantMusic> {
protected:
    [[nodiscard]] std::vector<Stretch> variantNote(std::uint16_t divisor, std::uint64_t soundingTicks,
                                                   std::uint64_t silentTicks) const {
        return note(divisor, soundingTicks, silentTicks, GetParam().silenceDivisor);
    }
};

class EachVariantStrings : public EachVariantMusic {};
class EachVariantQueue : public EachVariantMusic {};
class EachVariantBeep : public EachVariantMusic {};

TEST_P(EachVariantStrings, TitleTuneIsSevenNotesOf49And6Ticks) {
    MusicOnMachine fixture(*GetParam().variant);
    fixture.music.playMusic("l21o4c+<b-a>ga-cd");
    fixture.runUntilSilent();
    std::vector<Stretch> expected;
    for (const auto divisor : GetParam().titleTuneDivisors) {
        const auto part = variantNote(divisor, 49, 6);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(fixture.heard(), expected);
    const auto& log = fixture.machine.toneLog();
    ASSERT_GE(log.size(), 2U);
    EXPECT_EQ(log.front(), (ToneEvent{0, ToneEventKind::SpeakerOn, 0}));
    EXPECT_EQ(log[1].atUnits, kUnitsPerMusicTick) << "the first tick comes one tick after the start";
    EXPECT_EQ(log.back(), (ToneEvent{(1 + 385) * kUnitsPerMusicTick, ToneEventKind::SpeakerOff, 0}))
        << "385 ticks in all";
    EXPECT_EQ(fixture.music.settings().octave, 4);
    EXPECT_EQ(fixture.music.settings().noteLength, 21);
}

TEST_P(EachVariantStrings, PromptNoteIsOneDOf85And12Ticks) {
    MusicOnMachine fixture(*GetParam().variant);
    fixture.music.playMusic("l21o4c+<b-a>ga-cd");  // the settings of the title tune do not carry over
    fixture.runUntilSilent();
    const std::size_t before = fixture.heard().size();
    fixture.music.playMusic("o4l12d");
    fixture.runUntilSilent();
    const auto heard = fixture.heard();
    EXPECT_EQ(std::vector<Stretch>(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end()),
              variantNote(GetParam().promptNoteDivisor, 85, 12));
}

TEST_P(EachVariantQueue, ABackgroundStringReturnsOnceItsLastNoteIsQueued) {
    MusicOnMachine fixture(*GetParam().variant);
    fixture.music.playMusic("mb" + repeated("cde", 20));
    // 60 notes for a queue that holds fewer: the reader waited until the player had made room for the last one.
    EXPECT_GT(fixture.nowTicks(), 0U);
    if (GetParam().sixtyNotesReturnTick) {
        EXPECT_EQ(fixture.nowTicks(), *GetParam().sixtyNotesReturnTick);
    }
    EXPECT_GT(fixture.breakChecks, 0U) << "the break key is watched while the reader waits";
    EXPECT_EQ(fixture.music.playerState().queuedSounds, GetParam().queueCapacity);
    fixture.runUntilSilent();
    std::vector<Stretch> expected;
    for (int i = 0; i < 20; ++i) {
        expected = joined({expected, GetParam().quarterC, GetParam().quarterD, GetParam().quarterE});
    }
    EXPECT_EQ(fixture.heard(), expected);
}

TEST_P(EachVariantQueue, TheBreakKeyEndsTheWait) {
    MusicOnMachine fixture(*GetParam().variant);
    fixture.breakAfterChecks = 1;
    EXPECT_THROW(fixture.music.playMusic("mb" + repeated("c", 40)), BreakPressed);
    EXPECT_EQ(fixture.music.playerState().queuedSounds, GetParam().queueCapacity);
    fixture.music.stopMusic();
    const auto state = fixture.music.playerState();
    EXPECT_FALSE(state.running);
    EXPECT_EQ(state.queuedSounds, 0U);
    EXPECT_EQ(state.pendingNotes, 0);
}

// The backend gives the program its turn at the tick that answers ProgramMayAct: exactly the tick after which the
// waiting foreground play finds it may return, once, and never while nothing waits.
TEST_P(EachVariantQueue, OnlyTheTickAtWhichAWaitingForegroundPlayMayReturnAsksForTheProgramsTurn) {
    using console::music::kSilentKind;
    using console::music::kSoundingKind;
    using platform::AfterTick;
    platform::virt::VirtualMachine machine(platform::virt::VirtualMachineSettings{});
    console::music::MusicPlayer player(machine, *GetParam().variant);
    const console::music::Sound sound{{kSoundingKind, 4, 1000},
                                      console::music::ToneEntry{kSilentKind, 2, GetParam().silenceDivisor}};
    const auto queueThree = [&] {
        for (int i = 0; i < 3; ++i) ASSERT_EQ(player.queueSound(sound, false), console::music::QueuedParts::Whole);
        player.startIfStopped();
    };
    const auto tickUntilStopped = [&] {
        std::size_t ticks = 0;
        while (player.state().running) {
            EXPECT_EQ(player.musicTick(), AfterTick::GoOn) << "tick " << ticks;
            ASSERT_LT(++ticks, 100U);
        }
    };

    // In the background: nothing waits.
    queueThree();
    tickUntilStopped();

    // In the foreground, as the reader waits: the tick that ends the wait says so.
    queueThree();
    std::vector<AfterTick> answers;
    while (player.playerBusy()) {
        answers.push_back(player.musicTick());
        ASSERT_LT(answers.size(), 100U);
    }
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back(), AfterTick::ProgramMayAct);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), AfterTick::ProgramMayAct), 1);
    EXPECT_TRUE(player.state().running) << "the last note still sounds after the return";
    // After the return the rest of the music goes on tick after tick.
    tickUntilStopped();
}

TEST_P(EachVariantBeep, FollowsTheMusicThatIsPlaying) {
    MusicOnMachine fixture(*GetParam().variant);
    fixture.music.playMusic("mbc");
    fixture.music.beep();
    fixture.runUntilSilent();
    EXPECT_EQ(fixture.heard(), joined({GetParam().quarterC, {Stretch{1491, 146}}}));
}

TEST_P(EachVariantBeep, IsLeftOutWhenTheQueueIsFull) {
    MusicOnMachine fixture(*GetParam().variant);
    fixture.music.playMusic("mb" + repeated("p64", static_cast<int>(GetParam().queueCapacity)));
    fixture.music.beep();
    EXPECT_EQ(fixture.nowTicks(), 0U);
    fixture.runUntilSilent();
    for (const auto& stretch : fixture.heard()) EXPECT_EQ(stretch.divisor, GetParam().silenceDivisor);
}

std::string variantName(const testing::TestParamInfo<VariantMusic>& tested) { return tested.param.name; }

const auto kBothVariantsMusic = testing::Values(kFirstVariantMusic, kSecondVariantMusic);
INSTANTIATE_TEST_SUITE_P(Variants, EachVariantStrings, kBothVariantsMusic, variantName);
INSTANTIATE_TEST_SUITE_P(Variants, EachVariantQueue, kBothVariantsMusic, variantName);
INSTANTIATE_TEST_SUITE_P(Variants, EachVariantBeep, kBothVariantsMusic, variantName);

}  // namespace
