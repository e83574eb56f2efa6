// The console's one state record.
#pragma once

#include <cstdint>

#include "console/console_services.h"

namespace console {

// The screen modes: the start display is the backend's own (the terminal the program was started from, or no
// window at all; Platform::restoreStartDisplay returns to it), the graphics screen (kGraphicsScreenMode) the
// 640x480 one.
inline constexpr std::int16_t kStartDisplayMode = 0;

// The text colours 0 to 15; text starts in the last.
inline constexpr std::uint8_t kLastTextColour = 15;
inline constexpr std::uint8_t kStartTextColour = kLastTextColour;

struct ConsoleState {
    std::int16_t screenMode = kStartDisplayMode;
    std::uint8_t textColour = kStartTextColour;
    std::uint8_t cursorRow = 1;
    // 81 stands for the place just past column 80: the next character goes to a new line first.
    std::uint8_t cursorColumn = 1;
    // The random generator's 24-bit state.
    std::uint32_t randomState = 327680;
};

}  // namespace console
