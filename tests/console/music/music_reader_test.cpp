// The reader of playMusic: what each command sounds like, the program's two strings, the number rules, every
// malformed form and the references to the caller's variables, played on the virtual machine and judged by its
// tone log.
#include <gtest/gtest.h>

#include <string>

#include "tests/console/music/music_fixture.h"

namespace {

using namespace music_test;
using console::music::Articulation;
using console::music::MusicMode;
using console::music::MusicSettings;
using console::music::MusicVariables;

const std::vector<Stretch> kQuarterC = note(1139, 262, 37);
const std::vector<Stretch> kQuarterD = note(1015, 262, 37);
const std::vector<Stretch> kQuarterE = note(904, 262, 37);

TEST(ProgramStrings, ForegroundTitleTuneReturnsWhileItsLastNoteIsStillToCome) {
    MusicOnMachine fixture;
    fixture.music.playMusic("l21o4c+<b-a>ga-cd");
    // The sixth note has begun, one note waits and its tone is in its last tick.
    EXPECT_EQ(fixture.nowTicks(), 1 + 5 * 55 + 48);
    const auto state = fixture.music.playerState();
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.pendingNotes, 1);
    EXPECT_EQ(state.ticksLeft, 1);
    EXPECT_GT(fixture.breakChecks, 0U) << "the break key is watched while playMusic waits";
    // What is left: the end of the sixth note, its silent part, then the last note D.
    fixture.runUntilSilent();
    const auto heard = fixture.heard();
    ASSERT_EQ(heard.size(), 14U);
    EXPECT_EQ(heard[12], (Stretch{1015, 49}));
    EXPECT_GT(fixture.machine.toneLog()[13].atUnits, (1 + 5 * 55 + 48) * kUnitsPerMusicTick);
}

struct SoundCase {
    const char* text;
    std::vector<Stretch> heard;
};

TEST(Commands, NotesRestsLengthsDotsAndArticulations) {
    const SoundCase cases[] = {
        {"c", note(1139, 262, 37)},  // a quarter at tempo 120: 175 and 25 units
        {"c4", note(1139, 262, 37)},
        {"c0", note(1139, 262, 37)},   // length 0 takes noteLength
        {"l8c", note(1139, 130, 18)},  // 87 and 12 units
        {"c64", note(1139, 15, 1)},
        {"c.", note(1139, 393, 55)},     // 300 units
        {"c..", note(1139, 459, 64)},    // 350 units
        {"c8.", note(1139, 196, 27)},    // 150 units
        {"t255c", note(1139, 123, 16)},  // 94 units
        {"t32c", note(1139, 984, 139)},  // 750 units
        {"msc", note(1139, 225, 75)},    // staccato: 150 and 50 units
        {"mlc", note(1139, 300)},        // legato: all 200 units sound
        {"mlmnc", note(1139, 262, 37)},
        {"p4", note(kSilence, 300)},  // a rest is one entry of kind 1
        {"p4.", note(kSilence, 450)},
        {"msp4", note(kSilence, 300)},  // articulation does not touch rests
        {"p0", {}},                     // P0 does nothing
        {"p0..c", note(1139, 262, 37)},
        {"n0", note(kSilence, 300)},  // N0 is a rest of noteLength
        {"l2n0.", note(kSilence, 900)},
        {"n1", note(18356, 262, 37)},                                    // C of octave 0, 65 Hz
        {"n49", note(1139, 262, 37)},                                    // C of octave 4
        {"n84", note(150, 262, 37)},                                     // B of octave 6, 7902 Hz
        {"o0n84c", joined({note(150, 262, 37), note(18356, 262, 37)})},  // N leaves the octave alone
        {"l8n50.", note(1075, 196, 27)},
        {"o2a", note(2711, 262, 37)},  // 440 Hz
        {"o0c", note(18356, 262, 37)},
        {"o6b", note(150, 262, 37)},
        {"o0<c", note(18356, 262, 37)},  // "<" stays at 0
        {"o6>b", note(150, 262, 37)},    // ">" stays at 6
        {"o4<a>c", joined({note(1355, 262, 37), note(1139, 262, 37)})},
        {"c+", note(1075, 262, 37)},
        {"c#", note(1075, 262, 37)},
        {"d-", note(1075, 262, 37)},  // a flat is the sharp below
        {"a-", note(718, 262, 37)},
        {"e-", note(958, 262, 37)},       // D sharp of octave 4, 1245 Hz
        {"b-8", note(639, 130, 18)},      // A sharp of octave 4, 1865 Hz
        {" C 4. ", note(1139, 393, 55)},  // blanks before commands and numbers, upper case
        {"\tT\t255\tc", note(1139, 123, 16)},
        {"C # 8.", note(1075, 196, 27)},  // and before an accidental
    };
    for (const auto& c : cases) EXPECT_EQ(heardOf(c.text), c.heard) << '"' << c.text << '"';
}

struct SettingsCase {
    const char* text;
    MusicSettings settings;
};

TEST(Commands, SettingsAndTheNumberRules) {
    const SettingsCase cases[] = {
        {"", {}},
        {"t200l16o2", {200, 16, 2, Articulation::Normal, MusicMode::Foreground}},
        {"ms", {120, 4, 4, Articulation::Staccato, MusicMode::Foreground}},
        {" ml ", {120, 4, 4, Articulation::Legato, MusicMode::Foreground}},
        {"MB", {120, 4, 4, Articulation::Normal, MusicMode::Background}},
        {"mbmf", {}},
        {"t+120", {}},  // "+" is skipped
        {"o-0", {120, 4, 0, Articulation::Normal, MusicMode::Foreground}},
        {"o 3", {120, 4, 3, Articulation::Normal, MusicMode::Foreground}},
        {"l0016", {120, 16, 4, Articulation::Normal, MusicMode::Foreground}},
        {"o00003", {120, 4, 3, Articulation::Normal, MusicMode::Foreground}},    // a fifth digit ends the string
        {"o65539", {120, 4, 3, Articulation::Normal, MusicMode::Foreground}},    // 16 bits: 65539 is 3
        {"l8;t200;", {200, 8, 4, Articulation::Normal, MusicMode::Foreground}},  // ";" after digits is consumed
        {"t255t32", {32, 4, 4, Articulation::Normal, MusicMode::Foreground}},
        {"l1l64", {120, 64, 4, Articulation::Normal, MusicMode::Foreground}},
    };
    for (const auto& c : cases) {
        MusicOnMachine fixture;
        fixture.music.playMusic(c.text);
        EXPECT_EQ(fixture.music.settings(), c.settings) << '"' << c.text << '"';
        EXPECT_TRUE(fixture.machine.toneLog().empty()) << '"' << c.text << '"';
    }
}

TEST(Commands, SettingsLastFromStringToStringUntilInitMusic) {
    MusicOnMachine fixture;
    fixture.music.playMusic("o2l8t240ms");
    fixture.music.playMusic("a");
    fixture.runUntilSilent();
    EXPECT_EQ(fixture.heard(), note(2711, 55, 18));  // 50 units, staccato: 37 and 12
    fixture.music.initMusic();
    EXPECT_EQ(fixture.music.settings(), MusicSettings{});
}

// Every malformed form of a music string: each one is an "Illegal function call", in both variants.
constexpr const char* kMalformedStrings[] = {
    // commands that are not in the table
    "h",
    "z",
    "1",
    ";",
    ",",
    ".",
    "#",
    "=",
    "ma",
    "m1",
    "m",
    "cdeh",
    // notes that do not exist, lengths out of range
    "c-",
    "f-",
    "e#",
    "e+",
    "b#",
    "b+",
    "C-4",
    "c65",
    "c+65",
    "c-1",
    "c99999",
    // missing numbers and numbers outside the command's range
    "l",
    "lc",
    "l0",
    "l65",
    "o",
    "o7",
    "o-1",
    "t",
    "t31",
    "t256",
    "t-120",
    "p",
    "p65",
    "p-1",
    "n",
    "n85",
    "n-1",
    "t+",
    "t-",
    "t;",
    "t .",
    "t+c",
    // a fifth digit that does not end the string is read as a command; "," and a second ";" are read again
    "o00003c",
    "l8,c",
    "l8;;",
    "l8 ;",
    "c;",
    "c4,d",
    // blanks come before commands, accidentals and numbers only: dots follow the note or its length directly and
    // the second letter of M follows the M, so the blank ends the command and the dot or letter is read as one
    "c4 .",
    "p4 .",
    "n10 .",
    "c. .",
    "c .",
    "c# .",
    "l2n0 .",
    "m n",
    "m\tl",
    "mb m f",
    // references without a table, without a name or without their ";"
    "x",
    "xa;",
    "l=a;",
    "c=n;",
};

class MalformedInEitherVariant : public ::testing::TestWithParam<const console::music::MusicVariant*> {};

TEST_P(MalformedInEitherVariant, EveryMalformedFormIsAnIllegalFunctionCall) {
    for (const char* text : kMalformedStrings) {
        MusicOnMachine fixture(*GetParam());
        EXPECT_EQ(fixture.faultOf(text), MusicFault::Malformed) << '"' << text << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(Music, MalformedInEitherVariant,
                         ::testing::Values(&console::music::firstMusicVariant(), &console::music::secondMusicVariant()),
                         [](const auto& variant) { return variant.index == 0 ? "First" : "Second"; });

TEST(Malformed, WhatTheStringQueuedBeforeTheFaultIsDropped) {
    MusicOnMachine fixture;
    fixture.music.playMusic("mbl16cdefgab");  // background music, already sounding
    fixture.runTicks(20);
    const std::size_t heardBefore = fixture.heard().size();
    EXPECT_EQ(fixture.faultOf("mfcdefgh"), MusicFault::Malformed);
    fixture.runTicks(2000);
    const auto state = fixture.music.playerState();
    EXPECT_FALSE(state.running);
    EXPECT_EQ(state.queuedSounds, 0U);
    EXPECT_EQ(state.pendingNotes, 0);
    EXPECT_FALSE(fixture.machine.musicTicking());
    EXPECT_EQ(fixture.heard().size(), heardBefore) << "nothing more is heard after the fault";
    EXPECT_EQ(fixture.machine.toneLog().back().kind, ToneEventKind::SpeakerOff);
}

TEST(Malformed, SettingsReadBeforeTheFaultHaveTakenEffect) {
    MusicOnMachine fixture;
    EXPECT_EQ(fixture.faultOf("o2l8t99q"), MusicFault::Malformed);
    EXPECT_EQ(fixture.music.settings(), (MusicSettings{99, 8, 2, Articulation::Normal, MusicMode::Foreground}));
}

// --- X and "=": the caller's variables inside a music string ----------------------------------------------

class Variables : public ::testing::Test, public MusicOnMachine {
public:
    Variables() {
        table.setString("TUNE", "cde");
        table.setString("low", "o2");
        table.setString("empty", "");
        table.setNumber("len", 8);
        table.setNumber("minus", -1);
        table.setNumber("fast", 240);
    }

    std::optional<MusicFault> faultWithTable(const std::string& text) {
        try {
            music.playMusic(text, table);
        } catch (const MusicFaultRaised& fault) {
            return fault.message;
        }
        return std::nullopt;
    }
    std::vector<Stretch> heardWithTable(const std::string& text) {
        music.playMusic(text, table);
        runUntilSilent();
        return heard();
    }

    MusicVariables table;
};

TEST_F(Variables, XReadsTheStringInPlaceThenGoesOnAfterIt) {
    EXPECT_EQ(heardWithTable("xtune;c"), joined({kQuarterC, kQuarterD, kQuarterE, kQuarterC}));
}

TEST_F(Variables, NamesIgnoreCaseAndBlanksComeBeforeThem) {
    EXPECT_EQ(heardWithTable("X  Tune;"), joined({kQuarterC, kQuarterD, kQuarterE}));
}

TEST_F(Variables, SettingsMadeInsideTheReferencedStringHold) {
    EXPECT_EQ(heardWithTable("xLOW;a"), note(2711, 262, 37));
    EXPECT_EQ(music.settings().octave, 2);
}

TEST_F(Variables, AnEmptyStringIsReadAsNothing) { EXPECT_EQ(heardWithTable("xempty;c"), kQuarterC); }

TEST_F(Variables, EqualsTakesANumberFromAVariable) {
    EXPECT_EQ(heardWithTable("l=len;c"), note(1139, 130, 18));
    EXPECT_EQ(music.settings().noteLength, 8);
}

TEST_F(Variables, EqualsGivesTheLengthOfANote) {
    EXPECT_EQ(heardWithTable("t=FAST;c=len;"), note(1139, 64, 9));  // 50 units: 43 and 6
}

TEST_F(Variables, ReferencesOfTheWrongKindAreTypeMismatches) {
    EXPECT_EQ(faultWithTable("xlen;"), MusicFault::WrongType);
    EXPECT_EQ(faultWithTable("l=tune;"), MusicFault::WrongType);
}

TEST_F(Variables, UnknownOrUnfinishedReferencesAreIllegalFunctionCalls) {
    const char* const cases[] = {"xnone;", "x;", "xtune", "l=none;", "l=;", "l=len", "l=minus;"};
    for (const char* text : cases) EXPECT_EQ(faultWithTable(text), MusicFault::Malformed) << text;
}

TEST_F(Variables, SixStringsMayBeOpenAtOnceNotSeven) {
    // LEVEL1 opens LEVEL2 and so on; the caller's string makes one more.
    for (int level = 1; level <= 6; ++level) {
        const std::string inner = level == 6 ? "c" : "xlevel" + std::to_string(level + 1) + ";";
        table.setString("level" + std::to_string(level), inner);
    }
    EXPECT_EQ(heardWithTable("xlevel2;"), kQuarterC);  // 5 nested: 6 open
    EXPECT_EQ(faultWithTable("xlevel1;"), MusicFault::TooDeep);
}

TEST_F(Variables, AStringThatOpensItselfRunsOutOfMemory) {
    table.setString("self", "cxself;");
    EXPECT_EQ(faultWithTable("xself;"), MusicFault::TooDeep);
}

TEST_F(Variables, AStringMayBeOpenedAgainOnceItHasEnded) { EXPECT_EQ(heardWithTable("xtune;xtune;").size(), 12U); }

}  // namespace
