// The texts in which the two editions differ. A program is built with one of them, Dutch or English, and passes
// it to the worm program when it starts it; only the recorder, which runs any program, holds both.
#pragma once

#include <array>
#include <string_view>

namespace program {

struct EditionTexts {
    // The key table of the title screen, rows 10 to 22.
    std::array<std::string_view, 13> keyRows;
    // The blinking prompt, 21 characters.
    std::string_view promptText;
    // The six-character status messages of F12, F11 and F10.
    std::string_view keepRingsWord;
    std::string_view colourCyclingWord;
    std::string_view hidePathWord;
};

[[nodiscard]] const EditionTexts& dutchTexts();
[[nodiscard]] const EditionTexts& englishTexts();

}  // namespace program
