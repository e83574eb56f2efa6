// The title screen: the tune, the banner and key table, and the blinking prompt that opens the worm screen.
#pragma once

#include "console/console_services.h"
#include "program/editions/edition_texts.h"
#include "program/worm_state.h"

namespace program {

// Plays the tune, then prints the banner, the pattern rows, the key table and the credit line.
void showTitle(console::ConsoleServices& console, const EditionTexts& edition);

// The short note, the prompt blinking every half second until a key, then the worm screen (openWormScreen).
void promptForKey(console::ConsoleServices& console, const EditionTexts& edition, WormState& worm);

// The worm screen: the play area in the worm's background colour, "WORM" on the status line, and the tune.
void openWormScreen(console::ConsoleServices& console, WormState& worm);

}  // namespace program
