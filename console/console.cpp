#include "console/console.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "console/drawing.h"
#include "console/program_end.h"
#include "console/variant.h"

namespace console {

namespace {

constexpr std::int16_t kGraphicsMode = 12;

// Drawing colours 16 to 255 draw in colour 15; anything else is not a colour.
bool isDrawingColour(std::int16_t colour) { return colour >= 0 && colour <= 255; }
std::uint8_t drawnColour(std::int16_t colour) { return static_cast<std::uint8_t>(colour > 15 ? 15 : colour); }

}  // namespace

std::string hex4(std::uint16_t value) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

std::string_view textOf(FatalMessage message) {
    switch (message) {
    case FatalMessage::IllegalFunctionCall: return "Illegal function call";
    case FatalMessage::Overflow: return "Overflow";
    case FatalMessage::TypeMismatch: return "Type mismatch";
    case FatalMessage::OutOfMemory: return "Out of memory";
    }
    return "Internal error";
}

Console::Console(platform::Platform& platform, std::string_view moduleName, unsigned processorLevel)
    : platform_(platform),
      moduleName_(moduleName),
      text_(state_, platform.screen(), [this] { beep(); }),
      music_(static_cast<music::MusicHost&>(*this), variant::musicVariant()),
      processorLevel_(processorLevel) {
    music_.initMusic();
}

void Console::enterCall() {
    if (!processorChecked_) checkProcessor();
    platform_.atCallStart();
    if (platform_.stopRequested()) endWithStatus(statusIfStopped_);
    checkBreak();
}

void Console::checkProcessor() {
    processorChecked_ = true;
    if (variant::processorSupported(processorLevel_)) return;
    // Before anything else, and without touching the screen. A refusal is a failure: exit status 1.
    platform_.writeDiagnostic(variant::kProcessorMessage);
    throw ProgramEnded{1};
}

void Console::checkBreak() {
    if (!platform_.takeBreakRequest()) return;
    if (variant::breakRule() == variant::BreakRule::AtTextOrKeyQuietly) {
        breakMarked_ = true;
        return;
    }
    if (state_.screenMode == 0) endWithStatus(0);
    actOnBreak();
}

void Console::endIfBreakMarked() {
    if (!breakMarked_) return;
    platform_.discardKeys();
    endWithStatus(0, true);
}

void Console::endWithStatus(int exitStatus, bool letMusicFinish) {
    if (letMusicFinish && variant::musicAtEnd() == variant::MusicAtEnd::PlayToEnd) waitForMusicToFinish();
    if (state_.screenMode != 0) {
        platform_.restoreStartDisplay();
        state_.screenMode = 0;
    }
    music_.stopMusic();
    throw ProgramEnded{exitStatus};
}

void Console::waitForMusicToFinish() {
    while (music_.playerState().running && !platform_.stopRequested()) platform_.waitForEvent();
}

void Console::blankScreen() {
    auto& screen = platform_.screen();
    auto guard = screen.lock();
    screen.pixels.fill(0);
    ++screen.changeCount;
}

void Console::requireGraphicsScreen(std::uint16_t operation) {
    if (state_.screenMode != kGraphicsMode) fatalError(FatalMessage::IllegalFunctionCall, {operation, 0x0001});
}

// --- Screen and drawing ----------------------------------------------------------------------------------------

void Console::setScreenMode(std::int16_t mode) {
    enterCall();
    if (mode != kGraphicsMode) fatalError(FatalMessage::IllegalFunctionCall, {site::kSetScreenMode, 0x0001});
    if (state_.screenMode == kGraphicsMode) return;
    blankScreen();
    platform_.showGraphicsScreen();
    state_.textColour = 15;
    state_.cursorRow = 1;
    state_.cursorColumn = 1;
    state_.screenMode = kGraphicsMode;
}

void Console::clearScreen() {
    enterCall();
    requireGraphicsScreen(site::kClearScreen);
    blankScreen();
    state_.cursorRow = 1;
    state_.cursorColumn = 1;
}

void Console::drawCircle(std::int16_t x, std::int16_t y, float radius, std::int16_t colour) {
    enterCall();
    requireGraphicsScreen(site::kDrawCircle);
    if (std::signbit(radius)) fatalError(FatalMessage::IllegalFunctionCall, {site::kDrawCircle, 0x0002});
    if (!isDrawingColour(colour)) fatalError(FatalMessage::IllegalFunctionCall, {site::kDrawCircle, 0x0003});
    // Whole radius, ties to the even neighbour (the default rounding mode).
    const double rounded = std::nearbyint(static_cast<double>(radius));
    if (!(rounded < 32768.0)) fatalError(FatalMessage::Overflow, {site::kDrawCircle, 0x0004});
    auto& screen = platform_.screen();
    auto guard = screen.lock();
    drawCircleOutline(screen.pixels, x, y, static_cast<std::int32_t>(rounded), drawnColour(colour));
    ++screen.changeCount;
}

void Console::plotPoint(std::int16_t x, std::int16_t y, std::int16_t colour) {
    enterCall();
    requireGraphicsScreen(site::kPlotPoint);
    if (!isDrawingColour(colour)) fatalError(FatalMessage::IllegalFunctionCall, {site::kPlotPoint, 0x0002});
    auto& screen = platform_.screen();
    auto guard = screen.lock();
    plotPixel(screen.pixels, x, y, drawnColour(colour));
    ++screen.changeCount;
}

void Console::fillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour) {
    enterCall();
    requireGraphicsScreen(site::kFillBox);
    if (!isDrawingColour(colour)) fatalError(FatalMessage::IllegalFunctionCall, {site::kFillBox, 0x0002});
    auto& screen = platform_.screen();
    auto guard = screen.lock();
    fillBoxPixels(screen.pixels, x1, y1, x2, y2, drawnColour(colour));
    ++screen.changeCount;
}

// --- Clock and random numbers ----------------------------------------------------------------------------------

float Console::clockSeconds() {
    enterCall();
    return variant::clockSecondsOf(platform_.readTimeOfDayUnits());
}

float Console::randomUnit() {
    enterCall();
    return variant::nextRandomUnit(state_.randomState);
}

void Console::seedRandom(double seed) {
    enterCall();
    variant::seedRandomState(state_.randomState, seed);
}

// --- The delay and the end -------------------------------------------------------------------------------------

void Console::delayTurn(std::uint16_t counts) {
    enterCall();
    platform_.countEmpty(counts);
}

// Each pass of the loop makes one turn's checks; the platform makes that turn and, where their checks would find
// nothing, the ones after it. On a backend that makes one turn at a time this is the turn-by-turn loop itself.
std::uint32_t Console::delayTurns(std::uint16_t counts, std::uint32_t turns) {
    std::uint32_t made = 0;
    do {
        enterCall();
        made += platform_.countEmptyTurns(counts, turns - made);
    } while (made < turns);
    return made;
}

void Console::endProgram() {
    enterCall();
    endWithStatus(0, true);
}


}  // namespace console
