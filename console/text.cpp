/*
 * Draws text into the screen's pixels at the cursor held in the console state, and carries out the
 * control characters found in it. Printing goes byte by byte through writeByte, which either moves
 * the cursor itself or leaves that to drawChar and newLine. A line wraps late: after column 80 the
 * cursor rests at 81 until another character is drawn. Pixel changes are made under the screen
 * lock together with a step of changeCount.
 */
#include "console/text.h"

#include <cstring>
#include <utility>

#include "console/glyphs.h"

namespace console {

namespace {

using platform::kScreenWidth;
using platform::ScreenBuffer;

// Column 81 is the place just past the end of a line.
constexpr int kPastLastColumn = kTextColumns + 1;
constexpr int kTabStop = 8;

// The control characters of printed strings.
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kHome = 11;
constexpr std::uint8_t kFormFeed = 12;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;
constexpr std::uint8_t kCursorUp = 30;
constexpr std::uint8_t kCursorDown = 31;

constexpr std::size_t kPixelsPerTextRow = static_cast<std::size_t>(kScreenWidth) * kGlyphHeight;
// Scrolling and clearing stop at this count, so pixels below the text window are left alone.
constexpr std::size_t kTextWindowPixels = kPixelsPerTextRow * kTextWindowLastRow;

bool insideTextWindow(int row) { return row >= 1 && row <= kTextWindowLastRow; }

}  // namespace

TextWriter::TextWriter(ConsoleState& state, platform::ScreenBuffer& screen, std::function<void()> beep)
    : state_(state), screen_(screen), beep_(std::move(beep)) {}

void TextWriter::printLine(std::string_view text) {
    const int column = state_.cursorColumn;
    // Text that would run past column 80 starts on a fresh line: from column 71, 10 characters fit
    // and 11 do not. At column 1 a longer text is simply wrapped by drawChar. The length counts
    // control characters too.
    if (!text.empty() && column > 1 && column - 1 + static_cast<long long>(text.size()) > kTextColumns) newLine();
    writeBytes(text);
    newLine();
}

void TextWriter::printPictureText(std::string_view characters) {
    writeBytes(characters);
    // After text that ends exactly in column 80 this leaves no blank row, because the wrap was
    // still pending.
    newLine();
}

void TextWriter::writeBytes(std::string_view bytes) {
    for (const char byte : bytes) writeByte(static_cast<std::uint8_t>(byte));
}

void TextWriter::writeByte(std::uint8_t byte) {
    // These copies are stored back only after the switch. Cases that draw or start a new line
    // return early, since the store would undo the cursor movement made by drawChar or newLine.
    int row = state_.cursorRow;
    int column = state_.cursorColumn;
    switch (byte) {
    case kBell:
        // Calling an empty std::function would throw, so without a beep the bell does nothing.
        if (beep_) beep_();
        return;
    case kTab:
        // At least one space, then up to the next tab stop (columns 9, 17, ..., 81).
        do {
            // Column 8 takes one space and column 9 takes eight, to 17. From 81 the first space
            // wraps, and the tab ends at column 9 of the next row.
            drawChar(' ');
        } while ((state_.cursorColumn - 1) % kTabStop != 0);
        return;
    case kLineFeed:
    // Each of the two is a full new line, so a carriage return followed by a line feed moves down
    // twice.
    case kCarriageReturn: newLine(); return;
    case kHome:
        row = 1;
        column = 1;
        break;
    case kFormFeed:
        clearTextWindow();
        row = 1;
        column = 1;
        break;
    case kCursorRight:
        // Columns 80 and 81 both step to the start of the next row; on the window's last row the
        // cursor stays where it is, without scrolling.
        if (column < kTextColumns) {
            ++column;
        } else if (insideTextWindow(row + 1)) {
            ++row;
            column = 1;
        }
        break;
    case kCursorLeft:
        if (column > 1) {
            --column;  // from 81, just past the end, to 80
        } else if (insideTextWindow(row - 1)) {
            --row;
            column = kTextColumns;
        }
        break;
    case kCursorUp:
        if (insideTextWindow(row - 1)) --row;
        break;
    case kCursorDown:
        if (insideTextWindow(row + 1)) ++row;
        break;
    default: drawChar(byte); return;
    }
    state_.cursorRow = static_cast<std::uint8_t>(row);
    state_.cursorColumn = static_cast<std::uint8_t>(column);
}

void TextWriter::drawChar(std::uint8_t byte) {
    // This comes before the lock is taken below, because newLine may scroll, and scrolling takes
    // the same lock.
    if (state_.cursorColumn >= kPastLastColumn) newLine();
    const int left = (state_.cursorColumn - 1) * kGlyphWidth;
    const int top = (state_.cursorRow - 1) * kGlyphHeight;
    const std::uint8_t colour = state_.textColour;
    {
        auto guard = screen_.lock();
        for (int glyphY = 0; glyphY < kGlyphHeight; ++glyphY) {
            const unsigned bits = glyphRow(byte, glyphY);
            std::uint8_t* pixel = &screen_.pixels[ScreenBuffer::indexOf(left, top + glyphY)];
            for (int glyphX = 0; glyphX < kGlyphWidth; ++glyphX) {
                // The highest bit is the leftmost pixel. Clear bits are written as 0, so a
                // character fully replaces what was in its cell, and a space erases it.
                const bool set = (bits & (0x80U >> glyphX)) != 0;
                pixel[glyphX] = set ? colour : std::uint8_t{0};
            }
        }
        ++screen_.changeCount;
    }
    state_.cursorColumn = static_cast<std::uint8_t>(state_.cursorColumn + 1);
}

void TextWriter::newLine() {
    state_.cursorColumn = 1;
    if (state_.cursorRow < kTextWindowLastRow) {
        state_.cursorRow = static_cast<std::uint8_t>(state_.cursorRow + 1);
        return;
    }
    // From the last row of the window, and from row 30 below it, the window scrolls and the cursor stays on its
    // last row.
    scrollTextWindow();
    state_.cursorRow = kTextWindowLastRow;
}

void TextWriter::scrollTextWindow() {
    auto guard = screen_.lock();
    std::uint8_t* window = screen_.pixels.data();
    // Source and destination overlap, which memmove allows and memcpy does not.
    std::memmove(window, window + kPixelsPerTextRow, kTextWindowPixels - kPixelsPerTextRow);
    std::memset(window + kTextWindowPixels - kPixelsPerTextRow, 0, kPixelsPerTextRow);
    ++screen_.changeCount;
}

// Leaves the cursor alone; the form feed case sends it home afterwards.
void TextWriter::clearTextWindow() {
    auto guard = screen_.lock();
    std::memset(screen_.pixels.data(), 0, kTextWindowPixels);
    ++screen_.changeCount;
}

}  // namespace console
