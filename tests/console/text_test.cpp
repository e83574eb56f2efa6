/*
 * Drives TextWriter with bytes and checks the pixels, cursor moves, scrolls and beeps that come
 * out, on a screen of 30 rows by 80 columns with cells of 8 by 16 pixels. The fixture owns the
 * cursor state, the screen and the writer that works on both, so a test places the cursor with
 * locate, writes, and then compares cells and cursor. Rows 1 to 29 form the window that scrolls
 * and is cleared; row 30 stays outside it. One test adds a second thread that copies the screen
 * under its lock, and the last looks at the glyph shapes alone.
 */
#include "console/text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/glyphs.h"
#include "console/picture.h"

namespace console {
namespace {

using platform::ScreenBuffer;

// Must differ from 0, which a written cell gets around its glyph, and from the text colours 14 and
// 15. Otherwise cellsUntouched could take a written cell for an untouched one.
constexpr std::uint8_t kBackground = 9;  // what the screen shows before the text goes on it

class TextTest : public ::testing::Test {
protected:
    TextTest() : screen_(std::make_unique<ScreenBuffer>()), writer_(state_, *screen_, [this] { ++beeps_; }) {
        screen_->pixels.fill(kBackground);
    }

    // Sets the state directly, without any range check, so a test can also start at column 81, the
    // place just past the end of a line.
    void locate(int row, int column) {
        state_.cursorRow = static_cast<std::uint8_t>(row);
        state_.cursorColumn = static_cast<std::uint8_t>(column);
    }
    std::uint8_t& pixel(int x, int y) { return screen_->pixels[ScreenBuffer::indexOf(x, y)]; }

    // The cell shows exactly the glyph of `character`: glyph pixels in `colour`, the others 0.
    ::testing::AssertionResult cellShows(int row, int column, std::uint8_t character, std::uint8_t colour) {
        for (int y = 0; y < kGlyphHeight; ++y) {
            for (int x = 0; x < kGlyphWidth; ++x) {
                // The top bit of a glyph row is its leftmost pixel, so x = 0 tests 0x80 and x = 7
                // tests 0x01.
                const bool set = (glyphRow(character, y) & (0x80U >> x)) != 0;
                const std::uint8_t expected = set ? colour : 0;
                // Rows and columns count from 1, pixels from 0: cell (3, 2) starts at x = 8, y =
                // 32.
                const std::uint8_t actual = pixel((column - 1) * 8 + x, (row - 1) * 16 + y);
                if (actual != expected) {
                    return ::testing::AssertionFailure()
                           << "cell (" << row << ", " << column << ") pixel (" << x << ", " << y << ") is "
                           << int{actual} << ", the glyph of " << int{character} << " wants " << int{expected};
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult rowShows(int row, int firstColumn, std::string_view text, std::uint8_t colour) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Does not wrap, so the text must fit on the row. The cast keeps a byte such as 0xF8
            // at 248 where char is signed.
            auto result = cellShows(row, firstColumn + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), colour);
            if (!result) return result << " (text \"" << text << "\")";
        }
        return ::testing::AssertionSuccess();
    }
    // Every pixel of the cells from (row, firstColumn) to (row, lastColumn) is still the background.
    ::testing::AssertionResult cellsUntouched(int row, int firstColumn, int lastColumn) {
        // Both columns are included: row 4, columns 31 to 80, covers y from 48 to 63 and x from
        // 240 to 639.
        for (int y = (row - 1) * 16; y < row * 16; ++y) {
            for (int x = (firstColumn - 1) * 8; x < lastColumn * 8; ++x) {
                if (pixel(x, y) != kBackground) {
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") of row " << row << " changed to " << int{pixel(x, y)};
                }
            }
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult rowsUntouched(int firstRow, int lastRow) {
        for (int row = firstRow; row <= lastRow; ++row) {
            auto result = cellsUntouched(row, 1, 80);
            if (!result) return result;
        }
        return ::testing::AssertionSuccess();
    }
    void expectCursor(int row, int column) {
        EXPECT_EQ(state_.cursorRow, row);
        EXPECT_EQ(state_.cursorColumn, column);
    }

    // Members are initialised in the order they are declared, and writer_ is built from state_ and
    // screen_, so it has to stay below them. Tests that set no textColour expect 15, which
    // therefore has to be the default.
    ConsoleState state_{};
    std::unique_ptr<ScreenBuffer> screen_;
    int beeps_ = 0;
    TextWriter writer_;
};

TEST_F(TextTest, PictureAtTheTopLeftWritesOnlyItsCellsAndEndsTheLine) {
    state_.textColour = 14;
    locate(1, 1);
    const auto drawn = layOutPicture("L =###", std::int16_t{10});
    ASSERT_TRUE(drawn.has_value());
    writer_.printPictureText(*drawn);
    EXPECT_TRUE(rowShows(1, 1, "L = 10", 14));
    EXPECT_TRUE(cellsUntouched(1, 7, 80));
    EXPECT_TRUE(rowsUntouched(2, 30));
    expectCursor(2, 1);
}

// Columns 78 to 80 take three characters and the other three go to row 5. printLine would instead
// move the whole text to row 5, since it does not fit in the rest of row 4.
TEST_F(TextTest, PictureTextWrapsCharacterByCharacterWithoutFitting) {
    locate(4, 78);
    writer_.printPictureText("L = 10");
    EXPECT_TRUE(rowShows(4, 78, "L =", 15));
    EXPECT_TRUE(rowShows(5, 1, " 10", 15));
    EXPECT_TRUE(cellsUntouched(5, 4, 80));
    expectCursor(6, 1);
}

// The 80th character leaves the cursor just past the end of row 3, not on row 4. Wrapping at once
// would make the closing new line skip a row and end on row 5.
TEST_F(TextTest, FullLineFromColumnOneMovesToTheNextRowOnce) {
    const std::string line(80, 'W');
    locate(3, 1);
    writer_.printLine(line);
    EXPECT_TRUE(rowShows(3, 1, line, 15));
    EXPECT_TRUE(rowsUntouched(4, 30));
    expectCursor(4, 1);
}

// Thirty characters from column 60 would reach column 89, so the text moves down before anything
// is drawn and row 3 keeps its background.
TEST_F(TextTest, TextLongerThanTheRestOfTheLineStartsOnTheNextRow) {
    const std::string text(30, 'x');
    locate(3, 60);
    writer_.printLine(text);
    EXPECT_TRUE(rowsUntouched(3, 3));
    EXPECT_TRUE(rowShows(4, 1, text, 15));
    EXPECT_TRUE(cellsUntouched(4, 31, 80));
    expectCursor(5, 1);
}

TEST_F(TextTest, TextThatFitsTheRestOfTheLineStaysOnIt) {
    // 21 characters from column 60 end exactly at column 80; one more does not fit.
    locate(3, 60);
    writer_.printLine(std::string(21, 'a'));
    EXPECT_TRUE(rowShows(3, 60, std::string(21, 'a'), 15));
    expectCursor(4, 1);
    locate(4, 60);
    writer_.printLine(std::string(22, 'b'));
    EXPECT_TRUE(rowsUntouched(4, 4));
    EXPECT_TRUE(rowShows(5, 1, std::string(22, 'b'), 15));
    expectCursor(6, 1);
}

TEST_F(TextTest, ThirtyCharactersFromColumnOneAreDrawnWhereTheCursorStands) {
    locate(3, 1);
    writer_.printLine(std::string(30, 'x'));
    EXPECT_TRUE(rowShows(3, 1, std::string(30, 'x'), 15));
    expectCursor(4, 1);
}

TEST_F(TextTest, EmptyTextGivesTheNewLineAlone) {
    locate(7, 50);
    writer_.printLine("");
    EXPECT_TRUE(rowsUntouched(1, 30));
    expectCursor(8, 1);
}

// At column 81 no room is left on the line, so even one character goes to row 4, and the new line
// after it leads to row 5.
TEST_F(TextTest, TextFromJustPastTheEndOfALineStartsOnTheNextRow) {
    locate(3, 81);
    writer_.printLine("x");
    EXPECT_TRUE(rowsUntouched(3, 3));
    EXPECT_TRUE(rowShows(4, 1, "x", 15));
    expectCursor(5, 1);
}

// Each text row r gets a pattern of its own, so a moved row can be recognised.
std::uint8_t rowPattern(int row, int x) { return static_cast<std::uint8_t>((row + x / 8) % 16); }

// The new line after the Z scrolls the window by one row of 16 pixel lines. The Z therefore ends
// up on row 28, row 29 becomes blank and the cursor stays on row 29.
TEST_F(TextTest, PrintingOnRow29ScrollsTheWindowAndLeavesRow30) {
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) pixel(x, y) = rowPattern(y / 16 + 1, x);
    }
    locate(29, 1);
    writer_.printLine("Z");
    for (int y = 0; y < 448; ++y) {
        const int shownRow = y / 16 + 2;  // rows 2 to 29 have moved up one row
        // From y = 432 on, the row shown is 28, whose first cell now holds the Z instead of the
        // pattern, so its 8 pixels are left out here and checked below.
        for (int x = (y >= 432 ? 8 : 0); x < 640; ++x) {
            ASSERT_EQ(pixel(x, y), rowPattern(shownRow, x)) << "x " << x << " y " << y;
        }
    }
    EXPECT_TRUE(cellShows(28, 1, 'Z', 15));
    for (int y = 448; y < 464; ++y) {
        for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, y), 0) << "x " << x << " y " << y;
    }
    for (int y = 464; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, y), rowPattern(30, x)) << "x " << x << " y " << y;
    }
    expectCursor(29, 1);
}

TEST_F(TextTest, PrintingOnRows1To28DoesNotScroll) {
    for (int row = 1; row <= 28; ++row) {
        locate(row, 1);
        writer_.printLine("r");
        expectCursor(row + 1, 1);
    }
    // Looks at the rows again only after the last one is printed, so a scroll at any step would
    // show as a moved or missing letter.
    for (int row = 1; row <= 28; ++row) {
        EXPECT_TRUE(cellShows(row, 1, 'r', 15));
        EXPECT_TRUE(cellsUntouched(row, 2, 80));
    }
    EXPECT_TRUE(rowsUntouched(29, 30));
}

// Row 30 lies outside the window, so "below" stays where it was written while "above" moves from
// row 29 to row 28. The cursor does not stay on row 30 but returns to the window's last row.
TEST_F(TextTest, NewLineOnRow30ScrollsTheWindowAndGoesToRow29) {
    locate(29, 1);
    writer_.writeBytes("above");
    locate(30, 1);
    writer_.printLine("below");
    EXPECT_TRUE(rowShows(28, 1, "above", 15));
    EXPECT_TRUE(rowShows(30, 1, "below", 15));
    EXPECT_TRUE(cellsUntouched(30, 6, 80));
    // y = 448 is the top pixel line of row 29, which the scroll has left blank.
    for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, 448), 0);
    expectCursor(29, 1);
}

TEST_F(TextTest, TextOverDrawingClearsTheRestOfItsCellsOnly) {
    for (int y = 32; y < 48; ++y) {
        for (int x = 0; x < 32; ++x) pixel(x, y) = 12;  // a drawing over cells 1 to 4 of row 3
    }
    state_.textColour = 14;
    locate(3, 2);
    writer_.writeBytes("Ab");
    EXPECT_TRUE(rowShows(3, 2, "Ab", 14));
    // The text fills cells 2 and 3, x from 8 to 23. The drawing must survive on both sides of
    // them, in x from 0 to 7 and from 24 to 31.
    for (int y = 32; y < 48; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, y), 12);
        for (int x = 24; x < 32; ++x) EXPECT_EQ(pixel(x, y), 12);
    }
    EXPECT_TRUE(rowsUntouched(2, 2));
    EXPECT_TRUE(rowsUntouched(4, 4));
}

// Bytes 24 and 25 lie below 32 among the control characters but have no control action, so each
// draws a glyph and moves the cursor one column, from 5 to 9 over the four bytes.
TEST_F(TextTest, ArrowBytesAreDrawnAsGlyphsNotControls) {
    locate(10, 5);
    writer_.writeBytes("\x18\x19\xF8\xF9");
    EXPECT_TRUE(rowShows(10, 5, "\x18\x19\xF8\xF9", 15));
    expectCursor(10, 9);
}

// Glyph and surroundings are both 0, so the cell loses its background of 9 even though no letter
// can be seen.
TEST_F(TextTest, ColourZeroTextLeavesItsCellBlank) {
    state_.textColour = 0;
    locate(2, 2);
    writer_.writeBytes("#");
    for (int y = 16; y < 32; ++y) {
        for (int x = 8; x < 16; ++x) ASSERT_EQ(pixel(x, y), 0);
    }
}

// The presenter redraws only when changeCount moves: every kind of pixel change must move it.
TEST_F(TextTest, EveryPixelChangeCountsAsAScreenChange) {
    struct Case {
        const char* what;
        int row, column;
        std::string_view bytes;
    };
    const std::vector<Case> cases = {
        {"a character", 5, 5, "a"},
        {"a tab's spaces", 5, 5, "\t"},
        {"a scroll", 29, 1, "\r"},
        {"a scroll from row 30", 30, 1, "\r"},
        {"clearing the window", 5, 5, "\x0C"},
    };
    for (const auto& c : cases) {
        locate(c.row, c.column);
        // Taken anew for each case, since the count carries on from one case to the next. Only a
        // rise is asked for, not a certain step.
        const auto before = screen_->changeCount;
        writer_.writeBytes(c.bytes);
        EXPECT_GT(screen_->changeCount, before) << c.what;
    }
}

// A row gives one byte, the cursor before it and what must hold after it. With leavesScreen false
// the pixels are simply not checked; it does not demand that they change.
struct ControlCase {
    const char* what;
    std::uint8_t byte;
    int row, column;  // the cursor before
    int expectedRow, expectedColumn;
    int expectedBeeps;
    bool leavesScreen;  // nothing on the screen changes
};

// Tab stops are at columns 1, 9, 17 and so on, and a tab goes to the next one after the cursor, so
// column 9 leads to 17 and column 80 to 81. From 81 the tab first moves to the next row and ends
// at column 9. Right and left cross line ends, but right stops at column 80 on rows 29 and 30, and
// left stops at the top left corner. Up stops at row 1 and down at row 29, while on row 30 down
// does nothing.
const std::vector<ControlCase> kControlCases = {
    {"bell", 7, 5, 10, 5, 10, 1, true},
    {"tab from column 1", 9, 5, 1, 5, 9, 0, false},
    {"tab one before a stop", 9, 5, 8, 5, 9, 0, false},
    {"tab at a stop moves a whole stop", 9, 5, 9, 5, 17, 0, false},
    {"tab from column 80", 9, 5, 80, 5, 81, 0, false},
    {"tab just past the end", 9, 5, 81, 6, 9, 0, false},
    {"line feed", 10, 5, 10, 6, 1, 0, true},
    {"carriage return", 13, 5, 10, 6, 1, 0, true},
    {"carriage return on row 29 scrolls", 13, 29, 10, 29, 1, 0, false},
    {"home", 11, 5, 10, 1, 1, 0, true},
    {"home from row 30", 11, 30, 80, 1, 1, 0, true},
    {"form feed", 12, 5, 10, 1, 1, 0, false},
    {"right", 28, 5, 10, 5, 11, 0, true},
    {"right from column 80", 28, 5, 80, 6, 1, 0, true},
    {"right from just past the end", 28, 5, 81, 6, 1, 0, true},
    {"right from column 80 of row 29", 28, 29, 80, 29, 80, 0, true},
    {"right on row 30", 28, 30, 10, 30, 11, 0, true},
    {"right from column 80 of row 30", 28, 30, 80, 30, 80, 0, true},
    {"left", 29, 5, 10, 5, 9, 0, true},
    {"left from just past the end", 29, 5, 81, 5, 80, 0, true},
    {"left from column 1", 29, 5, 1, 4, 80, 0, true},
    {"left from column 1 of row 1", 29, 1, 1, 1, 1, 0, true},
    {"left from column 1 of row 30", 29, 30, 1, 29, 80, 0, true},
    {"up", 30, 5, 10, 4, 10, 0, true},
    {"up from row 1", 30, 1, 10, 1, 10, 0, true},
    {"up from row 30", 30, 30, 10, 29, 10, 0, true},
    {"down", 31, 5, 10, 6, 10, 0, true},
    {"down keeps just past the end", 31, 28, 81, 29, 81, 0, true},
    {"down from row 29", 31, 29, 10, 29, 10, 0, true},
    {"down from row 30", 31, 30, 10, 30, 10, 0, true},
};

TEST_F(TextTest, ControlCharactersMoveTheCursorAndDrawNothing) {
    for (const ControlCase& c : kControlCases) {
        SCOPED_TRACE(c.what);
        // Tabs, scrolls and form feeds from earlier cases change the screen, and the bell changes
        // the count, so both are reset to keep the cases independent.
        screen_->pixels.fill(kBackground);
        beeps_ = 0;
        locate(c.row, c.column);
        writer_.writeByte(c.byte);
        expectCursor(c.expectedRow, c.expectedColumn);
        EXPECT_EQ(beeps_, c.expectedBeeps);
        if (c.leavesScreen) {
            EXPECT_TRUE(rowsUntouched(1, 30));
        }
    }
}

// From column 4 the next stop is 9, so five spaces overwrite columns 4 to 8, the x lands on 9 and
// the cursor on 10.
TEST_F(TextTest, TabDrawsSpacesUpToTheNextStop) {
    locate(5, 4);
    writer_.writeBytes("\tx");
    EXPECT_TRUE(rowShows(5, 4, "     x", 15));
    EXPECT_TRUE(cellsUntouched(5, 1, 3));
    EXPECT_TRUE(cellsUntouched(5, 10, 80));
    expectCursor(5, 10);
}

TEST_F(TextTest, FormFeedClearsTheTextWindowButNotRow30) {
    locate(30, 1);
    writer_.writeBytes("keep");
    writer_.writeByte(12);
    // 464 is 29 rows of 16 pixel lines, the whole window. The form feed is written with the cursor
    // on row 30, which still keeps its text.
    for (int y = 0; y < 464; ++y) {
        for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, y), 0) << "x " << x << " y " << y;
    }
    EXPECT_TRUE(rowShows(30, 1, "keep", 15));
    EXPECT_TRUE(cellsUntouched(30, 5, 80));
    expectCursor(1, 1);
}

TEST_F(TextTest, ControlCharactersInPrintedTextAct) {
    locate(2, 1);
    // The literal is split because the letter e is a hex digit and would be read as part of the
    // last escape. The return moves from row 2 to row 3, "cd" leaves the cursor at column 3, two
    // ups lead to row 1, and the e is drawn there.
    writer_.printLine(
        "ab\rcd\x1E\x1E"
        "e");
    EXPECT_TRUE(rowShows(2, 1, "ab", 15));
    EXPECT_TRUE(rowShows(3, 1, "cd", 15));
    EXPECT_TRUE(cellShows(1, 3, 'e', 15));
    EXPECT_TRUE(cellsUntouched(1, 1, 2));
    expectCursor(2, 1);
    EXPECT_EQ(beeps_, 0);
    writer_.printLine("\a");
    EXPECT_EQ(beeps_, 1);
}

TEST_F(TextTest, BellWithoutABeeperIsSilentlyIgnored) {
    // A second writer on the same state and screen, so locate and expectCursor serve it as well.
    TextWriter silent(state_, *screen_, nullptr);
    locate(5, 5);
    silent.writeByte(7);
    expectCursor(5, 5);
}

// The presenter copies the pixels under the screen's lock whenever changeCount moves, while the program prints.
// Its last copy must be the final screen (every change bumps the count); under ThreadSanitizer the test also shows
// any pixel change made without the lock.
TEST_F(TextTest, PresenterSeesEveryChangeUnderTheScreenLock) {
    // Both threads use the two atomics. lastFrame is a plain object: only the presenter writes it,
    // and this thread reads it only after the join.
    std::atomic<bool> done{false};
    std::atomic<std::uint64_t> changeSeen{0};
    auto lastFrame = std::make_unique<platform::IndexedPixels>();
    std::thread presenter([&] {
        while (!done.load()) {
            auto guard = screen_->lock();
            // Nothing new to copy. The continue ends the guard's scope, so the lock is released
            // before the next round and the writer can get in.
            if (screen_->changeCount == changeSeen.load()) continue;
            *lastFrame = screen_->pixels;
            changeSeen.store(screen_->changeCount);
        }
    });
    // A hundred lines are far more than the window's 29 rows, so most of them scroll, and the tab
    // brings in its own way of drawing.
    for (int line = 0; line < 100; ++line) writer_.printLine("scrolling text \t with a tab");
    writer_.writeByte(12);  // the last change clears the window
    std::uint64_t finalChange = 0;
    {
        auto guard = screen_->lock();
        finalChange = screen_->changeCount;
    }
    while (changeSeen.load() != finalChange) std::this_thread::yield();
    // Set only once the presenter has seen the final count. Setting it earlier could end the
    // presenter's loop before its last copy and make the comparison below fail.
    done.store(true);
    presenter.join();
    EXPECT_TRUE(*lastFrame == screen_->pixels);
    EXPECT_EQ(screen_->pixels[0], 0);
}

TEST(Glyphs, ShapesOfTheCharactersTheTextsUse) {
    auto rowsWithInk = [](std::uint8_t character) {
        std::vector<int> rows;
        for (int y = 0; y < kGlyphHeight; ++y) {
            if (glyphRow(character, y) != 0) rows.push_back(y);
        }
        return rows;
    };
    // Gives the row with the most pixels set. Starting at -1 lets row 0 count even when blank, and
    // the strict comparison keeps the topmost of equal rows.
    auto widestRow = [](std::uint8_t character) {
        int widest = 0;
        int widestCount = -1;
        for (int y = 0; y < kGlyphHeight; ++y) {
            const int count = std::popcount(glyphRow(character, y));
            if (count > widestCount) {
                widest = y;
                widestCount = count;
            }
        }
        return widest;
    };
    EXPECT_TRUE(rowsWithInk(' ').empty());
    EXPECT_FALSE(rowsWithInk('A').empty());
    // The arrows: a shaft with the head, the widest row, at the top for 24 and at the bottom for 25.
    const auto up = rowsWithInk(24);
    const auto down = rowsWithInk(25);
    // These checks must stop the test if they fail, because the indexing below needs lists that
    // are not empty. The middle inked row then divides head from shaft.
    ASSERT_GE(up.size(), 8U);
    ASSERT_GE(down.size(), 8U);
    EXPECT_LT(widestRow(24), up[up.size() / 2]);
    EXPECT_GT(widestRow(25), down[down.size() / 2]);
    // The degree sign sits high; the bullet operator is a small dot in the middle.
    EXPECT_LT(rowsWithInk(248).back(), 8);
    const auto dot = rowsWithInk(249);
    ASSERT_FALSE(dot.empty());
    EXPECT_LE(dot.size(), 3U);
    EXPECT_GE(dot.front(), 5);
    EXPECT_LE(dot.back(), 10);
    // Code page 437 order: digits and letters where ASCII has them, each glyph distinct from its neighbour.
    for (int character = '0'; character < 'z'; ++character) {
        // Stays true only if the two glyphs agree in each pixel row. The loop compares a character
        // with its successor, so it ends with the pair y and z.
        bool same = true;
        for (int y = 0; y < kGlyphHeight; ++y) {
            same = same && glyphRow(static_cast<std::uint8_t>(character), y) ==
                               glyphRow(static_cast<std::uint8_t>(character + 1), y);
        }
        EXPECT_FALSE(same) << character;
    }
}

}  // namespace
}  // namespace console
