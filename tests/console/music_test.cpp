// The second variant's music through the console: the console plays its variant's music, and the end of
// the program lets the stop tune play to the end of its last note's silent part.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/console/console_fixture.h"
#include "tests/console/music/music_fixture.h"

namespace {

using console_test::ConsoleOnMachine;
using console_test::exitStatusOf;
using music_test::kUnitsPerMusicTick;
using music_test::ToneEvent;
using music_test::ToneEventKind;

constexpr std::uint16_t kSecondSilence = 36;

TEST(SecondVariantMusic, PlaysTheSecondVariantsPitches) {
    ConsoleOnMachine c(console::secondVariant());
    c.console.playMusic("o4l12d");
    const auto& log = c.machine.toneLog();
    ASSERT_GE(log.size(), 2U);
    EXPECT_EQ(log[1], (ToneEvent{kUnitsPerMusicTick, ToneEventKind::SetToneDivisor, 1004}));
    // The one note is the last: playMusic returned once it had 10 ticks of its 85 left.
    EXPECT_EQ(c.machine.nowUnits(), (1 + 75) * kUnitsPerMusicTick);
}

TEST(SecondVariantMusic, TheEndOfTheProgramLetsTheStopTunePlayToItsEnd) {
    ConsoleOnMachine c(console::secondVariant());
    c.console.setScreenMode(12);
    const std::uint64_t start = c.machine.nowUnits();
    c.console.playMusic("l21o4c+<b-a>ga-cd");
    EXPECT_EQ(exitStatusOf([&] { c.console.endProgram(); }), 0);
    const auto tick = [&](std::uint64_t ticks) { return start + ticks * kUnitsPerMusicTick; };
    std::vector<ToneEvent> divisors;
    std::optional<ToneEvent> firstSpeakerOff;
    for (const auto& event : c.machine.toneLog()) {
        if (event.kind == ToneEventKind::SetToneDivisor) divisors.push_back(event);
        if (event.kind == ToneEventKind::SpeakerOff && !firstSpeakerOff) firstSpeakerOff = event;
    }
    // The last note D, its sounding part whole and its silent part, then the speaker off: 385 ticks in all.
    ASSERT_EQ(divisors.size(), 14U);
    EXPECT_EQ(divisors[12], (ToneEvent{tick(1 + 6 * 55), ToneEventKind::SetToneDivisor, 1004}));
    EXPECT_EQ(divisors[13], (ToneEvent{tick(1 + 6 * 55 + 49), ToneEventKind::SetToneDivisor, kSecondSilence}));
    ASSERT_TRUE(firstSpeakerOff.has_value());
    EXPECT_EQ(firstSpeakerOff->atUnits, tick(1 + 385));
    EXPECT_FALSE(c.machine.musicTicking());
    EXPECT_FALSE(c.machine.graphicsShown()) << "the start display is back";
    EXPECT_GE(c.machine.nowUnits(), tick(1 + 385)) << "the program ended after the music";
}

}  // namespace
