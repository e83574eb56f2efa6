// The worm screen as the program lays it out: the 640 by 480 graphics screen, text row 1 (pixel rows 0 to 15) as
// the status line, and the play area below it, where the worm crawls.
#pragma once

#include <cstdint>

#include "console/console_services.h"

namespace program {

// The play area in pixels: the corners that fill it (fillBox takes them inclusive; the screen clips the far ones)
// and that keep the head circle inside it.
inline constexpr std::int16_t kPlayAreaLeft = 0;
inline constexpr std::int16_t kPlayAreaTop = 16;  // the first pixel row below the status line
inline constexpr std::int16_t kPlayAreaRight = 640;
inline constexpr std::int16_t kPlayAreaBottom = 480;

// Where a status message and the title text that replaces it are printed, in text rows and columns.
inline constexpr std::int16_t kStatusRow = 1;
inline constexpr std::int16_t kStatusColumn = 1;

// A new screen: cleared (the status line to colour 0), the play area filled with the background colour.
inline void openPlayArea(console::ConsoleServices& console, std::int16_t backgroundColour) {
    console.clearScreen();
    console.fillBox(kPlayAreaLeft, kPlayAreaTop, kPlayAreaRight, kPlayAreaBottom, backgroundColour);
}

}  // namespace program
