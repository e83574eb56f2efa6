// The console's one state record.
#pragma once

#include <cstdint>

namespace console {

struct ConsoleState {
    // 0 while the start display is shown, 12 once the graphics screen is set.
    std::int16_t screenMode = 0;
    // The start display is the backend's own (the terminal the program was started from, or no window at all);
    // Platform::restoreStartDisplay returns to it.
    std::uint8_t textColour = 15;
    std::uint8_t cursorRow = 1;
    // 81 stands for the place just past column 80: the next character goes to a new line first.
    std::uint8_t cursorColumn = 1;
    // The random generator's 24-bit state.
    std::uint32_t randomState = 327680;
};

}  // namespace console
