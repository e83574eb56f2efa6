// What both variants' music does with the program's own strings and with malformed ones, each variant with its
// own divisors: one suite run with each variant's music.
#include <gtest/gtest.h>

#include <array>
#include <string>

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
};

const VariantMusic kFirstVariantMusic{"FirstVariant", &console::music::firstMusicVariant(), kSilence,
                                      {1075, 1280, 1355, 760, 718, 1139, 1015}, 1015};
const VariantMusic kSecondVariantMusic{"SecondVariant", &console::music::secondMusicVariant(), 36,
                                       {1063, 1277, 1355, 753, 713, 1129, 1004}, 1004};

class ProgramStrings : public testing::TestWithParam<VariantMusic> {
protected:
    [[nodiscard]] std::vector<Sound> variantNote(std::uint16_t divisor, std::uint64_t soundingTicks,
                                                 std::uint64_t silentTicks) const {
        return note(divisor, soundingTicks, silentTicks, GetParam().silenceDivisor);
    }
};

TEST_P(ProgramStrings, TitleTuneIsSevenNotesOf49And6Ticks) {
    MusicOnMachine fixture(*GetParam().variant);
    fixture.music.playMusic("l21o4c+<b-a>ga-cd");
    fixture.runUntilSilent();
    std::vector<Sound> expected;
    for (const auto divisor : GetParam().titleTuneDivisors) {
        const auto part = variantNote(divisor, 49, 6);
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(fixture.sounds(), expected);
    const auto& log = fixture.machine.toneLog();
    ASSERT_GE(log.size(), 2U);
    EXPECT_EQ(log.front(), (ToneEvent{0, ToneEvent::Kind::SpeakerOn, 0}));
    EXPECT_EQ(log[1].atUnits, kUnitsPerMusicTick) << "the first tick comes one tick after the start";
    EXPECT_EQ(log.back(), (ToneEvent{(1 + 385) * kUnitsPerMusicTick, ToneEvent::Kind::SpeakerOff, 0}))
        << "385 ticks in all";
    EXPECT_EQ(fixture.music.settings().octave, 4);
    EXPECT_EQ(fixture.music.settings().noteLength, 21);
}

TEST_P(ProgramStrings, PromptNoteIsOneDOf85And12Ticks) {
    MusicOnMachine fixture(*GetParam().variant);
    fixture.music.playMusic("l21o4c+<b-a>ga-cd");  // the settings of the title tune do not carry over
    fixture.runUntilSilent();
    const std::size_t before = fixture.sounds().size();
    fixture.music.playMusic("o4l12d");
    fixture.runUntilSilent();
    const auto sounds = fixture.sounds();
    EXPECT_EQ(std::vector<Sound>(sounds.begin() + static_cast<std::ptrdiff_t>(before), sounds.end()),
              variantNote(GetParam().promptNoteDivisor, 85, 12));
}

TEST_P(ProgramStrings, EveryMalformedFormIsAnIllegalFunctionCall) {
    for (const char* text : kMalformedStrings) {
        MusicOnMachine fixture(*GetParam().variant);
        EXPECT_EQ(fixture.faultOf(text), FatalMessage::IllegalFunctionCall) << '"' << text << '"';
    }
}

std::string variantName(const testing::TestParamInfo<VariantMusic>& tested) { return tested.param.name; }

INSTANTIATE_TEST_SUITE_P(Variants, ProgramStrings, testing::Values(kFirstVariantMusic, kSecondVariantMusic),
                         variantName);

}  // namespace
