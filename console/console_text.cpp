// The console's text operations and the messages of its endings.
#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/picture.h"
#include "platform/time_units.h"

namespace console {

namespace {

// The short pause between "Hit any key" and the wait for the key: half a second.
constexpr std::uint64_t kClosingPauseUnits = platform::kUnitsPerSecond / 2;

// The fatal-error report gives the module name in 8 characters, padded with blanks.
constexpr std::size_t kModuleNameWidth = 8;

}  // namespace

void Console::setTextColour(std::int16_t colour) {
    enterCall();
    if (colour < 0 || colour > kLastTextColour)
        fatalError(FatalMessage::IllegalFunctionCall, {site::kSetTextColour, check::kTextColour});
    state_.textColour = static_cast<std::uint8_t>(colour);
}

void Console::locateCursor(std::int16_t row, std::int16_t column) {
    enterCall();
    if (row < 1 || row > kTextRows)
        fatalError(FatalMessage::IllegalFunctionCall, {site::kLocateCursor, check::kCursorRow});
    if (column < 1 || column > kTextColumns)
        fatalError(FatalMessage::IllegalFunctionCall, {site::kLocateCursor, check::kCursorColumn});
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
    if (!characters) fatalError(FatalMessage::IllegalFunctionCall, {site::kPrintUsing, check::kPicture});
    text_.printPictureText(*characters);
}

void Console::closingSequence() {
    text_.newLine();
    text_.writeBytes("Hit any key to return to system");
    platform_.sleepUnits(kClosingPauseUnits);
    platform_.discardKeys();
    // One key, not shown; closing the window or a termination signal ends the wait just as well.
    while (!platform_.takeKey()) {
        if (platform_.stopRequested()) break;
        platform_.waitForEvent();
    }
    text_.newLine();
}

void Console::fatalError(FatalMessage message, FatalSite where) {
    const std::string line = std::string(textOf(message)) + " in module " +
                             (moduleName_ + std::string(kModuleNameWidth, ' ')).substr(0, kModuleNameWidth) +
                             " at address " + hex4(where.operation) + ":" + hex4(where.check);
    // Also outside the window, so that it can still be read once the window has closed.
    platform_.writeDiagnostic(line);
    if (state_.screenMode == kStartDisplayMode || reportingFatalError_) endWithStatus(1);
    reportingFatalError_ = true;
    statusIfStopped_ = 1;
    if (state_.cursorColumn != 1) text_.newLine();
    text_.writeBytes(line);
    text_.newLine();
    closingSequence();
    endWithStatus(1);
}

}  // namespace console
