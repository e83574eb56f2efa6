/*
 * Pins the fixed texts of the Dutch and English editions, and those they share, to their exact
 * lengths and characters. The Edition tests run once for each ExpectedEdition, which holds the
 * values that differ between the languages. The tests after them compare single rows in full where
 * a length alone would not show the difference. Lengths count bytes, one to a screen cell, so a
 * changed text must keep its padding.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "program/editions/edition_texts.h"
#include "program/shared_texts.h"

namespace {

using program::EditionTexts;

struct ExpectedEdition {
    const char* name;
    // A function rather than a reference, so the texts are fetched when the test runs and not
    // while the table is being built.
    const EditionTexts& (*texts)();
    std::array<std::size_t, 13> rowLengths;
    std::string_view prompt;
    std::string_view keepRings, colourCycling, hidePath;
};

class Edition : public testing::TestWithParam<ExpectedEdition> {};

// Index 0 is screen row 10, hence the 10 + i in the messages. The arrows take the last 5 of row
// 11's 54 characters, from offset 49. They are the control codes 0x18 and 0x19, not printable
// text.
TEST_P(Edition, KeyRowsHaveTheirLengthsAndRowElevenItsArrows) {
    const EditionTexts& texts = GetParam().texts();
    for (std::size_t i = 0; i < texts.keyRows.size(); ++i) {
        EXPECT_EQ(texts.keyRows[i].size(), GetParam().rowLengths[i]) << "row " << 10 + i;
        EXPECT_EQ(texts.keyRows[i].substr(0, 8), "     -> ") << "row " << 10 + i;
    }
    const std::string_view row11 = texts.keyRows[1];
    EXPECT_EQ(row11.substr(49), "\x18 & \x19");
    EXPECT_EQ(texts.keyRows[12], "     -> STOP...................................  ENTER");
}

// Shorter texts are padded with spaces to the common width: the English prompt has 18 characters
// and 3 spaces, and "clear" has one space. With equal widths, a text printed over another in the
// same cells leaves nothing of it behind.
TEST_P(Edition, PromptAndStatusWordsFillTheirCells) {
    const EditionTexts& texts = GetParam().texts();
    EXPECT_EQ(texts.promptText, GetParam().prompt);
    EXPECT_EQ(texts.promptText.size(), 21u);
    EXPECT_EQ(texts.keepRingsWord, GetParam().keepRings);
    EXPECT_EQ(texts.colourCyclingWord, GetParam().colourCycling);
    EXPECT_EQ(texts.hidePathWord, GetParam().hidePath);
    for (const auto word : {texts.keepRingsWord, texts.colourCyclingWord, texts.hidePathWord})
        EXPECT_EQ(word.size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Editions, Edition,
                         testing::Values(ExpectedEdition{"Dutch",
                                                         &program::dutchTexts,
                                                         {55, 54, 59, 56, 57, 56, 56, 57, 57, 57, 53, 55, 54},
                                                         " -> Druk een toets...",
                                                         "wissen",
                                                         "cyclen",
                                                         "wrmpad"},
                                         ExpectedEdition{"English",
                                                         &program::englishTexts,
                                                         {55, 54, 59, 56, 57, 56, 56, 57, 57, 57, 53, 54, 54},
                                                         " -> Press a key...   ",
                                                         "clear ",
                                                         "cycle ",
                                                         "w.path"}),
                         [](const testing::TestParamInfo<ExpectedEdition>& param) {
                             // The name becomes part of the test's name, so it may hold only
                             // letters and digits.
                             return std::string(param.param.name);
                         });

// Both rows are 57 characters long, so the length test can't tell them apart. The English words
// are two characters longer and take the place of the two spaces before F10.
TEST(Editions, TheEnglishRowSeventeenRunsItsDotsIntoF10) {
    EXPECT_EQ(program::englishTexts().keyRows[7], "     -> leave worm path......................F10 (toggle)");
    EXPECT_EQ(program::dutchTexts().keyRows[7], "     -> tonen wormpad......................  F10 (toggel)");
}

// The key's name starts at offset 49 in both rows, as the dots make up for the shorter English
// words. The lengths, 55 and 54, differ only by SPATIE against SPACE.
TEST(Editions, RowsTwentyOneDifferByOneCharacter) {
    EXPECT_EQ(program::dutchTexts().keyRows[11], "     -> nieuw scherm...........................  SPATIE");
    EXPECT_EQ(program::englishTexts().keyRows[11], "     -> new screen.............................  SPACE");
}

// The pattern rows step to the right by ten cells each, and the last ends at cell 50, level with
// the end of the banner. The number pictures are as wide as the status words, so either can
// replace the other on the status line.
TEST(SharedTexts, HaveTheirLengthsAndCharacters) {
    using namespace program::texts;
    EXPECT_EQ(kBanner.size(), 50u);
    EXPECT_EQ(kBanner.substr(10), "WORMwormWORMwormWORMwormWORMwormWORMworm");
    EXPECT_EQ(kPatternRow4, std::string(10, ' ') + std::string(10, '\xF9'));
    EXPECT_EQ(kPatternRow5, std::string(20, ' ') + std::string(10, '\xF8'));
    EXPECT_EQ(kPatternRow6, std::string(30, ' ') + std::string(10, 'o'));
    EXPECT_EQ(kPatternRow7, std::string(40, ' ') + std::string(10, '0'));
    EXPECT_EQ(kCreditLine.size(), 25u);
    EXPECT_EQ(kStatusTitleRestore, "WORM      ");
    EXPECT_EQ(kResetWord.size(), 6u);
    EXPECT_EQ(kTitleTune.size(), 17u);
    for (const auto picture : {kRingCountPicture, kDelayCountPicture, kRingRadiusPicture, kColourPicture,
                               kPercentPicture, kRingSpacingPicture})
        EXPECT_EQ(picture.size(), 6u) << picture;
}

}  // namespace
