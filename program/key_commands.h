// The key commands and the status line.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console_services.h"
#include "program/editions/edition_texts.h"
#include "program/worm_state.h"

namespace program {

// Reads at most one key, without waiting, and acts on it. Enter does not return.
void handleKey(console::ConsoleServices& console, const EditionTexts& edition, WormState& worm);

// The colour a message about colour c is shown in: c itself, or 15 for colour 0, which the status line lies on.
[[nodiscard]] constexpr std::int16_t visibleColour(std::int16_t colour) {
    return colour == 0 ? std::int16_t{15} : colour;
}

}  // namespace program
