// TEMPORARY: placeholders until the text and music modules are wired in.
#include "console/console.h"

namespace console {

void Console::setTextColour(std::int16_t colour) {
    enterCall();
    // Checked before the cast to eight bits, which would turn 256 into colour 0.
    if (colour < 0 || colour > 15) fatalError(FatalMessage::IllegalFunctionCall, {site::kSetTextColour, 0x0001});
    state_.textColour = static_cast<std::uint8_t>(colour);
}
void Console::locateCursor(std::int16_t row, std::int16_t column) {
    enterCall();
    // Column 81 is refused here, though the state itself may hold it after a full line.
    if (row < 1 || row > 30 || column < 1 || column > 80)
        fatalError(FatalMessage::IllegalFunctionCall, {site::kLocateCursor, 0x0001});
    state_.cursorRow = static_cast<std::uint8_t>(row);
    state_.cursorColumn = static_cast<std::uint8_t>(column);
}
// Even with nothing drawn, enterCall lets a stop or the break key take effect.
void Console::printLine(std::string_view) { enterCall(); }
void Console::printUsing(std::string_view, std::int16_t) { enterCall(); }
void Console::printUsing(std::string_view, float) { enterCall(); }
void Console::playMusic(std::string_view) { enterCall(); }

}  // namespace console
