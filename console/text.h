// Text on the graphics screen: characters drawn into the 80x30 grid of 8x16 cells at the console's text cursor,
// in its text colour, with the control characters of printed strings, the new line and the scrolling of the
// text window (rows 1 to 29; row 30 below it never scrolls).
//
// The caller has checked its arguments (colours, cursor positions, pictures); this is the mechanics only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "console/console_state.h"
#include "platform/screen_buffer.h"

namespace console {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 30;
// The last row of the text window, the rows that scroll.
inline constexpr int kTextWindowLastRow = 29;

class TextWriter {
public:
    // `beep` sounds the beeper, for byte 7 in printed text.
    TextWriter(ConsoleState& state, platform::ScreenBuffer& screen, std::function<void()> beep);

    // printLine: a text longer than the rest of a line that has something on it starts on the next line; then
    // every byte (control characters acting), then the new line.
    void printLine(std::string_view text);
    // The drawing half of printUsing: the laid-out characters one by one, wrapping where they reach the end of a
    // line, then the new line.
    void printPictureText(std::string_view characters);
    // Bytes at the cursor with no fitting and no new line at the end (for messages such as the break report).
    void writeBytes(std::string_view bytes);

    // One byte as met in a printed string: a control character acts, any other byte is drawn.
    void writeByte(std::uint8_t byte);
    // Draws the glyph of `byte` (whatever it is) in the cell at the cursor, which then moves one column right.
    void drawChar(std::uint8_t byte);
    // The cursor to column 1 of the next row, scrolling the text window from rows 29 and 30.
    void newLine();

private:
    void scrollTextWindow();
    void clearTextWindow();

    ConsoleState& state_;
    platform::ScreenBuffer& screen_;
    std::function<void()> beep_;
};

}  // namespace console
