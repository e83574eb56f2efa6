// The console's text operations and the messages of its endings.
#include "console/console.h"
#include "console/picture.h"

namespace console {

void Console::setTextColour(std::int16_t colour) {
    enterCall();
    if (colour < 0 || colour > 15) fatalError(FatalMessage::IllegalFunctionCall, {site::kSetTextColour, 0x0001});
    state_.textColour = static_cast<std::uint8_t>(colour);
}

void Console::locateCursor(std::int16_t row, std::int16_t column) {
    enterCall();
    if (row < 1 || row > 30) fatalError(FatalMessage::IllegalFunctionCall, {site::kLocateCursor, 0x0001});
    if (column < 1 || column > 80) fatalError(FatalMessage::IllegalFunctionCall, {site::kLocateCursor, 0x0002});
    state_.cursorRow = static_cast<std::uint8_t>(row);
    state_.cursorColumn = static_cast<std::uint8_t>(column);
}

void Console::printLine(std::string_view text) {
    enterCall();
    endIfBreakMarked();
    requireGraphicsScreen(site::kPrintLine);
    text_.printLine(text);
}

void Console::printUsing(std::string_view picture, std::int16_t value) {
    enterCall();
    printPicture(picture, value);
}

void Console::printUsing(std::string_view picture, float value) {
    enterCall();
    printPicture(picture, value);
}

void Console::printPicture(std::string_view picture, PictureValue value) {
    endIfBreakMarked();
    requireGraphicsScreen(site::kPrintUsing);
    const auto characters = layOutPicture(picture, value);
    if (!characters) fatalError(FatalMessage::IllegalFunctionCall, {site::kPrintUsing, 0x0002});
    text_.printPictureText(*characters);
}

void Console::closingSequence() {
    text_.newLine();
    text_.writeBytes("Hit any key to return to system");
    platform_.sleepUnits(platform::kUnitsPerSecond / 2);
    platform_.discardKeys();
    // One key, not shown; closing the window or a termination signal ends the wait just as well.
    while (!platform_.takeKey()) {
        if (platform_.stopRequested()) break;
        platform_.waitForEvent();
    }
    text_.newLine();
}

void Console::actOnBreak() {
    platform_.discardKeys();
    text_.writeBytes("*Break*");
    closingSequence();
    endWithStatus(0);
}

void Console::fatalError(FatalMessage message, FatalSite where) {
    const std::string line = std::string(textOf(message)) + " in module " + (moduleName_ + "        ").substr(0, 8) +
                             " at address " + hex4(where.operation) + ":" + hex4(where.check);
    // Also outside the window, so that it can still be read once the window has closed.
    platform_.writeDiagnostic(line);
    if (state_.screenMode == 0 || reportingFatalError_) endWithStatus(1);
    reportingFatalError_ = true;
    statusIfStopped_ = 1;
    if (state_.cursorColumn != 1) text_.newLine();
    text_.writeBytes(line);
    text_.newLine();
    closingSequence();
    endWithStatus(1);
}

}  // namespace console
