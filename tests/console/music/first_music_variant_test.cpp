// The first variant's arithmetic: frequencies, divisors, durations with dots, ticks, and the split of a note
// into its tone and its silent part.
#include <gtest/gtest.h>

#include "console/music/first_music_variant.h"

namespace {

using namespace console::music;
using namespace console::music::first;

struct FrequencyCase {
    const char* name;
    // The semitone counts up from C (0 to 11), then comes the octave: {9, 2} is A of octave 2.
    Pitch pitch;
    std::uint16_t hz;
};

// The rounding happens once, on the whole division. Halving step by step from 1047 in octave 4
// would go 524, 262, 131, 66, but C of octave 0 must be 65.
TEST(NoteFrequency, RoundsHalfUpWhileHalvingPerOctave) {
    const FrequencyCase cases[] = {
        {"A of octave 2", {9, 2}, 440},   {"C of octave 2", {0, 2}, 262},   {"A of octave 3", {9, 3}, 880},
        {"C of octave 4", {0, 4}, 1047},  {"D of octave 4", {2, 4}, 1175},  {"C of octave 0", {0, 0}, 65},
        {"B of octave 6", {11, 6}, 7902}, {"C# of octave 4", {1, 4}, 1109}, {"A# of octave 3", {10, 3}, 932},
        {"G of octave 4", {7, 4}, 1568},  {"G# of octave 4", {8, 4}, 1661},
    };
    for (const auto& c : cases) EXPECT_EQ(noteFrequencyHz(c.pitch), c.hz) << c.name;
    for (std::uint8_t semitone = 0; semitone < 12; ++semitone) {
        EXPECT_EQ(noteFrequencyHz({semitone, 6}), noteFrequencyTable[semitone]) << "octave 6 is the table itself";
    }
}

TEST(NoteFrequency, DivisorsOfTheFrequencies) {
    EXPECT_EQ(divisorOfFrequency(0), kSilenceDivisor);
    // The quotient is about 18.2 and is cut to 18, the divisor that rests and silent parts carry.
    EXPECT_EQ(kSilenceDivisor, 1193180 / 65535);
    EXPECT_EQ(divisorOfFrequency(1), std::nullopt);
    // 1193180 / 36 would be 33143 and is refused, while 37 gives 32248 and is accepted.
    EXPECT_EQ(divisorOfFrequency(36), std::nullopt);
    EXPECT_EQ(divisorOfFrequency(37), 32248);
    EXPECT_EQ(divisorOfFrequency(65), 18356);
    // Divisors are cut, not rounded: 1193180 / 1109 is about 1075.9.
    EXPECT_EQ(divisorOfFrequency(1109), 1075);
    EXPECT_EQ(divisorOfFrequency(7902), 150);
}

// The undotted values equal 96000 / (tempo * length), rounded down: 96000 / (120 * 21) is 38.09,
// so 38.
TEST(Duration, UnitsOfTempoAndLengthWithDots) {
    EXPECT_EQ(durationUnits(120, 4, 0), 200);
    EXPECT_EQ(durationUnits(120, 21, 0), 38);
    EXPECT_EQ(durationUnits(120, 12, 0), 66);
    EXPECT_EQ(durationUnits(255, 64, 0), 5);  // the shortest sound
    // Each dot halves the increment and adds it: 200 + 100 + 50 + 25 ...
    EXPECT_EQ(durationUnits(120, 4, 1), 300);
    EXPECT_EQ(durationUnits(120, 4, 2), 350);
    EXPECT_EQ(durationUnits(120, 4, 3), 375);
    EXPECT_EQ(durationUnits(120, 21, 1), 57);  // 38 + 19
    EXPECT_EQ(durationUnits(120, 21, 2), 66);  // + 9: integer halving
    // Dots stop adding once the increment is 0; the longest sound there is stays far below 65535 units.
    EXPECT_EQ(durationUnits(120, 4, 9), 397);
    EXPECT_EQ(durationUnits(120, 4, 1000000), 397);
    // The increments 3000, 1500, 750 and so on down to 1 add up to 5993.
    EXPECT_EQ(durationUnits(32, 1, 1000000), 5993);
}

TEST(Duration, ADottedLengthAbove65535IsMalformed) {
    EXPECT_EQ(withDots(65535, 0), 65535);
    // The limit holds without dots too, so the argument must be wider than 16 bits.
    EXPECT_EQ(withDots(65536, 0), std::nullopt);
    EXPECT_EQ(withDots(40000, 1), 60000);
    EXPECT_EQ(withDots(40000, 2), std::nullopt);  // 60000 + 10000
    EXPECT_EQ(withDots(50000, 1), std::nullopt);
}

TEST(Duration, TicksAreUnitsAndAHalfUpTo65535) {
    EXPECT_EQ(ticksOfUnits(0), 0);
    EXPECT_EQ(ticksOfUnits(1), 1);
    EXPECT_EQ(ticksOfUnits(4), 6);
    EXPECT_EQ(ticksOfUnits(33), 49);
    // 262.5 is cut to 262. With the 37 ticks of 25 units this makes 299, one less than the 300 of
    // an undivided 200 units.
    EXPECT_EQ(ticksOfUnits(175), 262);
    EXPECT_EQ(ticksOfUnits(25), 37);
    EXPECT_EQ(ticksOfUnits(43690), 65535);
    // 43691 units would be 65536 ticks, so the result stays at the 16-bit maximum instead of
    // wrapping to 0.
    EXPECT_EQ(ticksOfUnits(43691), 65535);
    EXPECT_EQ(ticksOfUnits(65535), 65535);
}

struct SplitCase {
    const char* name;
    // In order: pitch (none for a rest), length, dots, tempo, articulation.
    SoundRequest request;
    // Each entry holds its kind (1 for a tone or rest, 0 for a silent part), its ticks and its
    // divisor.
    Sound sound;
};

// Both parts are rounded down separately, so a unit can be lost: 38 units give 33 (7/8) and 4
// (1/8), not 38 in all.
TEST(SoundOf, ArticulationsSplitTheDuration) {
    const Pitch c4{0, 4};
    const SplitCase cases[] = {
        {"normal quarter at 120: 175 and 25 units",
         {c4, 4, 0, 120, Articulation::Normal},
         {{1, 262, 1139}, ToneEntry{0, 37, 18}}},
        {"staccato quarter: 150 and 50 units",
         {c4, 4, 0, 120, Articulation::Staccato},
         {{1, 225, 1139}, ToneEntry{0, 75, 18}}},
        {"legato quarter: one entry for all 200 units",
         {c4, 4, 0, 120, Articulation::Legato},
         {{1, 300, 1139}, std::nullopt}},
        {"rest: one entry of kind 1 at the silent divisor",
         {std::nullopt, 4, 0, 120, Articulation::Staccato},
         {{1, 300, 18}, std::nullopt}},
        {"dotted rest", {std::nullopt, 4, 1, 120, Articulation::Normal}, {{1, 450, 18}, std::nullopt}},
        {"shortest normal note: a silent part of 0 units is left out",
         {c4, 64, 0, 255, Articulation::Normal},
         {{1, 6, 1139}, std::nullopt}},
        {"shortest staccato note: 3 and 1 units",
         {c4, 64, 0, 255, Articulation::Staccato},
         {{1, 4, 1139}, ToneEntry{0, 1, 18}}},
        {"title tune note: 33 and 4 units",
         {Pitch{1, 4}, 21, 0, 120, Articulation::Normal},
         {{1, 49, 1075}, ToneEntry{0, 6, 18}}},
        {"prompt note: 57 and 8 units",
         {Pitch{2, 4}, 12, 0, 120, Articulation::Normal},
         {{1, 85, 1015}, ToneEntry{0, 12, 18}}},
    };
    const MusicRules& rules = firstMusicVariant().rules();
    for (const auto& c : cases) EXPECT_EQ(rules.soundOf(c.request), c.sound) << c.name;
}

}  // namespace
