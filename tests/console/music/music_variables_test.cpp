// X and "=": the caller's variables inside a music string.
#include <gtest/gtest.h>

#include <string>

#include "tests/console/music/music_fixture.h"

namespace {

using namespace music_test;
using console::music::MusicVariables;

// Plays music strings that refer to the caller's variables and checks the sounds heard, the
// settings left behind or the fault raised. The fixture's table holds strings for X and numbers
// for "="; the helpers pass it to playMusic with the text, then either run the virtual machine
// until it is silent or catch the fault. Each test gets a fixture of its own, so entries it adds
// and settings it changes reach no other test.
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

    // Gives nullopt when playMusic returns normally, so a text that is wrongly accepted fails the
    // comparison with the expected message.
    std::optional<FatalMessage> faultWithTable(const std::string& text) {
        try {
            music.playMusic(text, table);
        } catch (const MusicFaultRaised& fault) {
            return fault.message;
        }
        return std::nullopt;
    }
    // sounds() covers everything heard since the fixture was built, so a second call within one
    // test would return the first text's sounds as well.
    std::vector<Sound> soundsWithTable(const std::string& text) {
        music.playMusic(text, table);
        runUntilSilent();
        return sounds();
    }

    MusicVariables table;
};

const std::vector<Sound> kQuarterC = note(1139, 262, 37);
const std::vector<Sound> kQuarterD = note(1015, 262, 37);
const std::vector<Sound> kQuarterE = note(904, 262, 37);

TEST_F(Variables, XReadsTheStringInPlaceThenGoesOnAfterIt) {
    EXPECT_EQ(soundsWithTable("xtune;c"), joined({kQuarterC, kQuarterD, kQuarterE, kQuarterC}));
}

TEST_F(Variables, NamesIgnoreCaseAndBlanksComeBeforeThem) {
    EXPECT_EQ(soundsWithTable("X  Tune;"), joined({kQuarterC, kQuarterD, kQuarterE}));
}

TEST_F(Variables, SettingsMadeInsideTheReferencedStringHold) {
    EXPECT_EQ(soundsWithTable("xLOW;a"), note(2711, 262, 37));
    EXPECT_EQ(music.settings().octave, 2);
}

TEST_F(Variables, AnEmptyStringIsReadAsNothing) { EXPECT_EQ(soundsWithTable("xempty;c"), kQuarterC); }

TEST_F(Variables, EqualsTakesANumberFromAVariable) {
    EXPECT_EQ(soundsWithTable("l=len;c"), note(1139, 130, 18));
    EXPECT_EQ(music.settings().noteLength, 8);
}

TEST_F(Variables, EqualsGivesTheLengthOfANote) {
    EXPECT_EQ(soundsWithTable("t=FAST;c=len;"), note(1139, 64, 9));  // 50 units: 43 and 6
}

TEST_F(Variables, ReferencesOfTheWrongKindAreTypeMismatches) {
    EXPECT_EQ(faultWithTable("xlen;"), FatalMessage::TypeMismatch);
    EXPECT_EQ(faultWithTable("l=tune;"), FatalMessage::TypeMismatch);
}

TEST_F(Variables, UnknownOrUnfinishedReferencesAreIllegalFunctionCalls) {
    // Unknown names, empty names, known names without the closing semicolon, and a known number,
    // -1, that is no valid length.
    const char* const cases[] = {"xnone;", "x;", "xtune", "l=none;", "l=;", "l=len", "l=minus;"};
    for (const char* text : cases) EXPECT_EQ(faultWithTable(text), FatalMessage::IllegalFunctionCall) << text;
}

TEST_F(Variables, SixStringsMayBeOpenAtOnceNotSeven) {
    // LEVEL1 opens LEVEL2 and so on; the caller's string makes one more.
    for (int level = 1; level <= 6; ++level) {
        const std::string inner = level == 6 ? "c" : "xlevel" + std::to_string(level + 1) + ";";
        table.setString("level" + std::to_string(level), inner);
    }
    EXPECT_EQ(soundsWithTable("xlevel2;"), kQuarterC);  // 5 nested: 6 open
    EXPECT_EQ(faultWithTable("xlevel1;"), FatalMessage::OutOfMemory);
}

TEST_F(Variables, AStringThatOpensItselfRunsOutOfMemory) {
    table.setString("self", "cxself;");
    EXPECT_EQ(faultWithTable("xself;"), FatalMessage::OutOfMemory);
}

TEST_F(Variables, AStringMayBeOpenedAgainOnceItHasEnded) {
    // Two readings of three notes, each with a sounding and a silent part: 2 x 3 x 2 = 12.
    EXPECT_EQ(soundsWithTable("xtune;xtune;").size(), 12U);
}

}  // namespace
