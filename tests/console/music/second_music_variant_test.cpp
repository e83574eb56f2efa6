// The second variant's music: pitches from the octave-0 divisors, durations in ticks, each note queued whole in a
// queue of 32 notes, and the foreground return once the queue is empty and the last note has at most 10 ticks of
// its sounding part left. Played on the virtual machine and judged by its tone log.
#include <gtest/gtest.h>

#include <string>

#include "console/music/second_music_variant.h"
#include "tests/console/music/music_fixture.h"

namespace {

using namespace music_test;
using console::music::Articulation;
using console::music::Pitch;
using console::music::Sound;
using console::music::SoundRequest;
using console::music::ToneEntry;

// Checks the second variant from the inside out: first pitch, duration and articulation as plain
// calculations, then whole strings on the virtual machine, where the heard stretches, the tick
// counts and the player's state are compared. Background strings return with their notes still
// queued, so those tests step the player with runTicks; foreground strings advance the virtual
// clock themselves before they return. The tick arithmetic throughout rests on the first tick
// coming one tick after the start, so a first note begins at tick 1, not 0.
const console::music::MusicVariant& kSecond = console::music::secondMusicVariant();

// The divisor of rests and silent parts.
constexpr std::uint16_t kSecondSilence = 36;

// A note as the second variant plays it.
std::vector<Stretch> note2(std::uint16_t divisor, std::uint64_t soundingTicks, std::uint64_t silentTicks = 0) {
    // A silentTicks of 0 stands for a sound without a silent part: legato notes and rests.
    return note(divisor, soundingTicks, silentTicks, kSecondSilence);
}

std::vector<Stretch> heardInSecond(std::string_view text) { return heardOf(text, kSecond); }

// A quarter at tempo 120: a whole note of 139825 div 120 = 1165 ticks, a quarter of 291, silent 291 div 8 = 36.
const std::vector<Stretch> kQuarterC = note2(1129, 255, 36);
const std::vector<Stretch> kQuarterD = note2(1004, 255, 36);
const std::vector<Stretch> kQuarterE = note2(903, 255, 36);

TEST(SecondVariantRules, PitchesAreTheOctaveZeroDivisorsShiftedByTheOctave) {
    using console::music::second::divisorOfNote;
    using console::music::second::octaveZeroDivisors;
    struct Case {
        const char* name;
        Pitch pitch;
        std::uint16_t divisor;
    };
    // The shift drops the fraction instead of rounding. C of octave 4 is 18078 / 16 = 1129.875,
    // giving 1129, and B of octave 6 is 9642 / 64 = 150.66, giving 150.
    const Case cases[] = {
        {"C# of octave 4", {1, 4}, 1063}, {"A# of octave 3", {10, 3}, 1277}, {"A of octave 3", {9, 3}, 1355},
        {"G of octave 4", {7, 4}, 753},   {"G# of octave 4", {8, 4}, 713},   {"C of octave 4", {0, 4}, 1129},
        {"D of octave 4", {2, 4}, 1004},  {"A of octave 2", {9, 2}, 2711},   {"C of octave 6", {0, 6}, 282},
        {"B of octave 6", {11, 6}, 150},  {"B of octave 5", {11, 5}, 301},   {"E of octave 1", {4, 1}, 7231},
    };
    for (const auto& c : cases) EXPECT_EQ(divisorOfNote(c.pitch), c.divisor) << c.name;
    for (std::uint8_t semitone = 0; semitone < 12; ++semitone) {
        EXPECT_EQ(divisorOfNote({semitone, 0}), octaveZeroDivisors[semitone]) << "octave 0 is the table itself";
    }
    EXPECT_EQ(octaveZeroDivisors.front(), 18078);  // 66.0 Hz
    EXPECT_EQ(octaveZeroDivisors.back(), 9642);    // 123.75 Hz
}

TEST(SecondVariantRules, DurationsAreAWholeNoteOfTicksDividedByTheLengthWithDots) {
    using console::music::second::durationTicks;
    // Every division truncates: 139825 div 120 = 1165, and 1165 div 4 = 291. Each dot adds half of
    // the previous increment, again truncated, so the small remainders lost along the way are part
    // of the expected values.
    EXPECT_EQ(durationTicks(120, 1, 0), 1165);
    EXPECT_EQ(durationTicks(120, 4, 0), 291);
    EXPECT_EQ(durationTicks(120, 21, 0), 55);
    EXPECT_EQ(durationTicks(120, 12, 0), 97);
    EXPECT_EQ(durationTicks(255, 64, 0), 8);         // 548 div 64: the shortest sound
    EXPECT_EQ(durationTicks(32, 1, 0), 4369);        // the longest undotted sound
    EXPECT_EQ(durationTicks(200, 3, 0), 233);        // 699 div 3: the whole note is divided first
    EXPECT_EQ(durationTicks(120, 4, 1), 436);        // + 145
    EXPECT_EQ(durationTicks(120, 4, 2), 508);        // + 72
    EXPECT_EQ(durationTicks(120, 21, 2), 95);        // 55 + 27 + 13
    // From 4369 the increments run 2184, 1092, 546 and so on down to 1, twelve in all, and add
    // 4365. The total stays below twice the undotted duration, so no number of dots can push it
    // past 16 bits.
    EXPECT_EQ(durationTicks(32, 1, 1000000), 8734);  // dots stop adding once the increment is 0
}

TEST(SecondVariantRules, ArticulationsSplitTheDuration) {
    const Pitch c4{0, 4};
    struct Case {
        const char* name;
        SoundRequest request;
        Sound sound;
    };
    // The silent part is the truncated quotient and the sounding part is what remains, so the two
    // always add up to the duration and an odd tick goes to the sound: 291 staccato gives 145
    // silent and 146 sounding. The shortest duration, 8 ticks, still leaves a normal note one
    // silent tick. A rest is a sounding entry at the silent divisor, which is why its first number
    // is 1, as for a note.
    const Case cases[] = {
        {"normal quarter: silent 291 div 8",
         {c4, 4, 0, 120, Articulation::Normal},
         {{1, 255, 1129}, ToneEntry{0, 36, kSecondSilence}}},
        {"staccato quarter: silent 291 div 2",
         {c4, 4, 0, 120, Articulation::Staccato},
         {{1, 146, 1129}, ToneEntry{0, 145, kSecondSilence}}},
        {"legato quarter: no silent part", {c4, 4, 0, 120, Articulation::Legato}, {{1, 291, 1129}, std::nullopt}},
        {"rest: all of it at the silent divisor",
         {std::nullopt, 4, 0, 120, Articulation::Staccato},
         {{1, 291, kSecondSilence}, std::nullopt}},
        {"dotted rest", {std::nullopt, 4, 1, 120, Articulation::Normal}, {{1, 436, kSecondSilence}, std::nullopt}},
        {"double-dotted normal note: 508 ticks",
         {c4, 4, 2, 120, Articulation::Normal},
         {{1, 445, 1129}, ToneEntry{0, 63, kSecondSilence}}},
        {"shortest normal note: 7 and 1",
         {c4, 64, 0, 255, Articulation::Normal},
         {{1, 7, 1129}, ToneEntry{0, 1, kSecondSilence}}},
        {"shortest staccato note: 4 and 4",
         {c4, 64, 0, 255, Articulation::Staccato},
         {{1, 4, 1129}, ToneEntry{0, 4, kSecondSilence}}},
        {"title tune note: 49 and 6",
         {Pitch{1, 4}, 21, 0, 120, Articulation::Normal},
         {{1, 49, 1063}, ToneEntry{0, 6, kSecondSilence}}},
        {"prompt note: 85 and 12",
         {Pitch{2, 4}, 12, 0, 120, Articulation::Normal},
         {{1, 85, 1004}, ToneEntry{0, 12, kSecondSilence}}},
    };
    const console::music::MusicRules& rules = kSecond.rules();
    for (const auto& c : cases) EXPECT_EQ(rules.soundOf(c.request), c.sound) << c.name;
}

TEST(SecondVariantStrings, NotesRestsDotsAndArticulations) {
    struct Case {
        const char* text;
        std::vector<Stretch> heard;
    };
    // Each string starts from the defaults: tempo 120, octave 4, length 4, normal articulation. N
    // counts semitones from 1 at C of octave 0, so N84 is octave 83 div 12 = 6, semitone 83 mod 12
    // = 11, and N0 is a rest of the current length.
    const Case cases[] = {
        {"c", kQuarterC},
        {"c0", kQuarterC},                // length 0 takes noteLength
        {"l8c", note2(1129, 127, 18)},    // 145 ticks
        {"c.", note2(1129, 382, 54)},     // 436 ticks
        {"c..", note2(1129, 445, 63)},    // 508 ticks
        {"t255c", note2(1129, 120, 17)},  // 548 div 4 = 137 ticks
        {"t32c", note2(1129, 956, 136)},  // 4369 div 4 = 1092 ticks
        {"msc", note2(1129, 146, 145)},   // staccato: silent D div 2
        {"msc.", note2(1129, 218, 218)},
        {"mlc", note2(1129, 291)},  // legato: no silent part
        {"mlcd", joined({note2(1129, 291), note2(1004, 291)})},
        {"mlmnc", kQuarterC},
        {"p4", note2(kSecondSilence, 291)},  // a rest sounds at the silent divisor
        {"p4.", note2(kSecondSilence, 436)},
        {"msp4", note2(kSecondSilence, 291)},  // articulation does not touch rests
        {"p0c", kQuarterC},                    // P0 does nothing
        {"n0", note2(kSecondSilence, 291)},
        {"n1", note2(18078, 255, 36)},  // C of octave 0
        {"n84", note2(150, 255, 36)},   // B of octave 6
        {"o2a", note2(2711, 255, 36)},
        {"o4<a>c", joined({note2(1355, 255, 36), note2(1129, 255, 36)})},
        {"d-", note2(1063, 255, 36)},  // a flat is the sharp below, as in the first variant
        {"e-", note2(951, 255, 36)},
        {" C # 8. ", note2(1063, 190, 27)},  // 145 + 72 = 217 ticks
    };
    for (const auto& c : cases) EXPECT_EQ(heardInSecond(c.text), c.heard) << '"' << c.text << '"';
}

TEST(SecondVariantPlayer, ANoteSoundsThenFallsSilentAndThePlayerStopsWhenItsSilentPartEnds) {
    MusicOnMachine fixture(kSecond);
    fixture.music.playMusic("mbc");
    // The note begins at tick 1, turns silent at 1 + 255 = 256 and ends at 256 + 36 = 292, so 291
    // ticks stop just short of the end.
    fixture.runTicks(291);
    auto state = fixture.music.playerState();
    EXPECT_TRUE(state.running) << "the last tick of the silent part is still to run";
    EXPECT_EQ(state.ticksLeft, 1);
    EXPECT_EQ(state.soundingTicksLeft, 0);
    EXPECT_EQ(state.queuedSounds, 0U);
    fixture.runTicks(1);
    // The state is a copy taken at the call, so it has to be fetched again after the player has
    // run.
    state = fixture.music.playerState();
    EXPECT_FALSE(state.running);
    EXPECT_FALSE(fixture.machine.musicTicking());
    const std::vector<ToneEvent> expected{
        {0, ToneEventKind::SpeakerOn, 0},
        {1 * kUnitsPerMusicTick, ToneEventKind::SetToneDivisor, 1129},
        {256 * kUnitsPerMusicTick, ToneEventKind::SetToneDivisor, kSecondSilence},
        {292 * kUnitsPerMusicTick, ToneEventKind::SpeakerOff, 0},
    };
    EXPECT_EQ(fixture.machine.toneLog(), expected);
}

TEST(SecondVariantPlayer, ANoteIsOneQueuedSoundWithItsSilentPart) {
    MusicOnMachine fixture(kSecond);
    fixture.music.playMusic("mbcdmlep4");
    auto state = fixture.music.playerState();
    // Counting the parts separately would give 6: two each for c and d, one each for the legato e
    // and the rest.
    EXPECT_EQ(state.queuedSounds, 4U) << "four notes, whatever their parts";
    EXPECT_EQ(state.pendingNotes, 4);
    fixture.runTicks(1);
    state = fixture.music.playerState();
    EXPECT_EQ(state.queuedSounds, 3U);
    EXPECT_EQ(state.pendingNotes, 3);
    // The tick that takes a note from the queue only starts it. None of its 255 ticks has run down
    // yet.
    EXPECT_EQ(state.soundingTicksLeft, 255);
    fixture.runTicks(255);  // into the silent part of c: it came with c, so the queue is unchanged
    state = fixture.music.playerState();
    EXPECT_EQ(state.queuedSounds, 3U);
    // Tick 256 has just begun the silent part. ticksLeft now counts that part, while
    // soundingTicksLeft stays at 0.
    EXPECT_EQ(state.ticksLeft, 36);
    EXPECT_EQ(state.soundingTicksLeft, 0);
}

// A foreground string, the tick at which playMusic must return when started on a fresh machine,
// and the reasoning shown if it does not.
struct ReturnCase {
    const char* text;
    std::uint64_t returnTick;
    const char* why;
};

TEST(SecondVariantForeground, ReturnsOnceTheQueueIsEmptyAndTheLastNoteHasAtMost10TicksOfSoundLeft) {
    // The return tick is the tick at which the last note begins plus its sounding ticks beyond 10,
    // or just the beginning if it has 10 or fewer. For "msc" that is 1 + (146 - 10) = 137. The
    // silent part never counts, and earlier notes count in full because the queue must be empty
    // first.
    const ReturnCase cases[] = {
        {"l21o4c+<b-a>ga-cd", 331 + 39, "the last note D begins at tick 1 + 6 x 55 and has 49 ticks of sound"},
        {"c", 1 + 245, "a quarter's 255 ticks of sound"},
        {"msc", 1 + 136, "a staccato quarter's 146 ticks of sound"},
        {"p4", 1 + 281, "a rest sounds for all of its 291 ticks"},
        {"t255l64c", 1, "a note with 7 ticks of sound returns as it begins"},
        {"t255l64cc", 9, "the second note, with 7 ticks of sound, begins after the first's 7 + 1"},
        {"t255l64cmsl4c", 9 + 59, "the last note, a staccato quarter of 137 ticks, has 69 ticks of sound"},
        {"mf", 0, "nothing queued, nothing playing"},
    };
    for (const auto& c : cases) {
        MusicOnMachine fixture(kSecond);
        fixture.music.playMusic(c.text);
        EXPECT_EQ(fixture.nowTicks(), c.returnTick) << '"' << c.text << "\": " << c.why;
        const auto state = fixture.music.playerState();
        EXPECT_EQ(state.queuedSounds, 0U) << c.text;
        EXPECT_LE(state.soundingTicksLeft, 10) << c.text;
    }
}

TEST(SecondVariantForeground, WaitsForTheBackgroundMusicBeforeIt) {
    MusicOnMachine fixture(kSecond);
    // The second string holds no note, so whatever time passes in it is spent waiting for these
    // three.
    fixture.music.playMusic("mbcde");
    // e begins at tick 1 + 2 x 291 and sounds for 255 ticks; the first variant's rule would return a whole note
    // earlier, as soon as only e is still to begin.
    fixture.music.playMusic("mf");
    EXPECT_EQ(fixture.nowTicks(), 583U + 245U);
    EXPECT_GT(fixture.breakChecks, 0U) << "the break key is watched while playMusic waits";
    fixture.runUntilSilent();
    EXPECT_EQ(fixture.heard(), joined({kQuarterC, kQuarterD, kQuarterE}));
}

TEST(SecondVariantForeground, TheTitleTunesLastNoteIsStillToBeHeardAfterTheReturn) {
    MusicOnMachine fixture(kSecond);
    fixture.music.playMusic("l21o4c+<b-a>ga-cd");
    // Read before runUntilSilent, which moves the clock on. The return comes at tick 331 + 39 =
    // 370.
    const std::uint64_t returnedAt = fixture.nowTicks();
    fixture.runUntilSilent();
    const auto& log = fixture.machine.toneLog();
    ASSERT_GE(log.size(), 3U);
    EXPECT_EQ(log[log.size() - 2],
              (ToneEvent{(331 + 49) * kUnitsPerMusicTick, ToneEventKind::SetToneDivisor, kSecondSilence}));
    // D falls silent at tick 380 and the speaker goes off at 386, which is 16 ticks after the
    // return.
    EXPECT_EQ(log.back().atUnits - returnedAt * kUnitsPerMusicTick, (10 + 6) * kUnitsPerMusicTick)
        << "10 ticks of D and its 6 silent ticks follow the return";
}

TEST(SecondVariantQueue, Holds32NotesWithTheirSilentParts) {
    MusicOnMachine fixture(kSecond);
    // No tick has run yet, so the player has not taken the first note and all 32 must fit in the
    // queue itself.
    fixture.music.playMusic("mb" + repeated("c", 32));
    EXPECT_EQ(fixture.nowTicks(), 0U) << "32 notes go in without a wait";
    auto state = fixture.music.playerState();
    EXPECT_EQ(state.queuedSounds, 32U);
    EXPECT_EQ(state.pendingNotes, 32);

    MusicOnMachine fuller(kSecond);
    fuller.music.playMusic("mb" + repeated("c", 33));
    EXPECT_EQ(fuller.nowTicks(), 1U) << "the 33rd note waits until the player has taken the first";
    EXPECT_GT(fuller.breakChecks, 0U) << "the break key is watched while the reader waits";
    state = fuller.music.playerState();
    // Tick 1 takes the first note and leaves 31, then the 33rd goes in. A background string
    // returns as soon as its last note is queued, so the queue is full again here.
    EXPECT_EQ(state.queuedSounds, 32U);
    EXPECT_EQ(state.pendingNotes, 32);
}

TEST(SecondVariantQueue, ALongForegroundStringPlaysCompletelyAndInOrder) {
    // N1 to N84 in all three articulations, with rests: 200 sounds, six times what the queue holds.
    std::string text;
    std::vector<Stretch> expected;
    const char* const articulations[] = {"mn", "ms", "ml"};
    for (int n = 1; n <= 84; ++n) {
        // Each piece names its own articulation and length, and N needs no octave, so it sounds
        // the same alone as in the middle of the long string. That is what lets the pieces, played
        // one by one, serve as the expected result.
        std::string piece =
            std::string(articulations[n % 3]) + "l" + std::to_string(n % 64 + 1) + "n" + std::to_string(n);
        if (n % 2 == 0) piece += "p" + std::to_string(n % 16 + 1) + ".";
        if (n % 3 == 0) piece += "n0";
        text += piece;
        const auto alone = heardInSecond(piece);
        expected.insert(expected.end(), alone.begin(), alone.end());
    }
    MusicOnMachine fixture(kSecond);
    fixture.music.playMusic(text);
    const auto state = fixture.music.playerState();
    EXPECT_EQ(state.queuedSounds, 0U);
    EXPECT_LE(state.soundingTicksLeft, 10);
    // The foreground return leaves the end of the last sound unplayed. Without this run the final
    // stretch would be incomplete in the comparison.
    fixture.runUntilSilent();
    EXPECT_EQ(fixture.heard(), expected);
}

TEST(SecondVariantQueue, StopMusicDropsTheSilentPartThatCameWithTheSoundingNote) {
    MusicOnMachine fixture(kSecond);
    fixture.music.playMusic("mbcd");
    // c is still in its 255 sounding ticks here, with its silent part held by the player and d
    // waiting in the queue. Both must go.
    fixture.runTicks(100);
    fixture.music.stopMusic();
    fixture.music.playMusic("mbmlp64");  // a fresh start plays the rest at once, not c's leftover silence
    fixture.runUntilSilent();
    const auto heard = fixture.heard();
    ASSERT_EQ(heard.size(), 2U);
    // The first stretch is the cut-off c. The rest and c's leftover silence share a divisor, so
    // only the length tells them apart: 1165 div 64 = 18 ticks for the rest, against 36 for the
    // leftover.
    EXPECT_EQ(heard[1], (Stretch{kSecondSilence, 18}));
}

}  // namespace
