/*
 * Carries out the console's screen, clock, random number and delay operations, and the ending of
 * the program. Each operation starts with enterCall, which may throw, then checks its arguments
 * where it has any to check, and only then touches the screen or the state. Drawing changes the
 * pixels and raises the screen's change count under one lock. Apart from the processor refusal,
 * the endings go through endWithStatus, which throws ProgramEnded, so the program's frames are
 * unwound on the way out.
 */
#include "console/console.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "console/drawing.h"
#include "console/program_end.h"

namespace console {

namespace {

// Drawing colours 16 to 255 draw in colour 15; anything else is not a colour.
bool isDrawingColour(std::int16_t colour) { return colour >= 0 && colour <= 255; }
// Call only after isDrawingColour has accepted the colour: 200 gives 15, but -1 would pass the
// comparison and be cast to 255.
std::uint8_t drawnColour(std::int16_t colour) { return static_cast<std::uint8_t>(colour > 15 ? 15 : colour); }

}  // namespace

// Pads with zeros, so 10 gives "000A"; the buffer holds the four digits and the closing NUL.
std::string hex4(std::uint16_t value) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

// The text writer is given a callback rather than the music itself, since music_ is constructed
// after text_; the callback must not run before the constructor's body.
Console::Console(platform::Platform& platform, const Variant& variant, std::string_view moduleName,
                 unsigned processorLevel)
    : platform_(platform),
      variant_(variant),
      moduleName_(moduleName),
      text_(state_, platform.screen(), [this] { beep(); }),
      music_(static_cast<music::MusicHost&>(*this), variant.music()),
      processorLevel_(processorLevel) {
    music_.initMusic();
}

// A stop from outside comes before the break key, so it ends the program at once even when both
// are pending.
void Console::enterCall() {
    if (!processorChecked_) checkProcessor();
    platform_.atCallStart();
    if (platform_.stopRequested()) endWithStatus(statusIfStopped_);
    checkBreak();
}

void Console::checkProcessor() {
    // Set before the check, so the check is made once, whatever its result.
    processorChecked_ = true;
    if (variant_.processorSupported(processorLevel_)) return;
    // Before anything else, and without touching the screen. A refusal is a failure: exit status 1.
    platform_.writeDiagnostic(kProcessorMessage);
    throw ProgramEnded{1};
}

void Console::endWithStatus(int exitStatus, bool letMusicFinish) {
    // The wait comes first, while the screen is still shown; stopMusic below would cut off
    // whatever is queued.
    if (letMusicFinish && variant_.musicAtEnd() == MusicAtEnd::PlayToEnd) waitForMusicToFinish();
    if (state_.screenMode != kStartDisplayMode) {
        platform_.restoreStartDisplay();
        state_.screenMode = kStartDisplayMode;
    }
    music_.stopMusic();
    throw ProgramEnded{exitStatus};
}

// An event need not be the end of the music, so the player's state is read again after each one.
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
    if (state_.screenMode != kGraphicsScreenMode)
        fatalError(FatalMessage::IllegalFunctionCall, {operation, check::kNoGraphicsScreen});
}

// --- Screen and drawing ----------------------------------------------------------------------------------------

void Console::setScreenMode(std::int16_t mode) {
    enterCall();
    if (mode != kGraphicsScreenMode)
        fatalError(FatalMessage::IllegalFunctionCall, {site::kSetScreenMode, check::kUnknownScreenMode});
    // Setting the mode again changes nothing: the picture, the cursor and the text colour stay as
    // they are.
    if (state_.screenMode == kGraphicsScreenMode) return;
    // Blanked before it is shown, so that no earlier pixels appear.
    blankScreen();
    platform_.showGraphicsScreen();
    state_.textColour = kStartTextColour;
    state_.cursorRow = 1;
    state_.cursorColumn = 1;
    state_.screenMode = kGraphicsScreenMode;
}

// Unlike the first setScreenMode, this leaves the text colour alone.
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
    // The sign bit is tested, not the value, so -0.0 is refused too.
    if (std::signbit(radius))
        fatalError(FatalMessage::IllegalFunctionCall, {site::kDrawCircle, check::kNegativeRadius});
    if (!isDrawingColour(colour))
        fatalError(FatalMessage::IllegalFunctionCall, {site::kDrawCircle, check::kCircleColour});
    // Whole radius, ties to the even neighbour (the default rounding mode).
    const double rounded = std::nearbyint(static_cast<double>(radius));
    // Written as a negated comparison so that a NaN is refused as well. 2.5 rounds to 2 and 3.5 to
    // 4; 32767.5 rounds to 32768 and overflows.
    if (!(rounded < 32768.0)) fatalError(FatalMessage::Overflow, {site::kDrawCircle, check::kRadiusOverflow});
    auto& screen = platform_.screen();
    auto guard = screen.lock();
    drawCircleOutline(screen.pixels, x, y, static_cast<std::int32_t>(rounded), drawnColour(colour));
    ++screen.changeCount;
}

void Console::plotPoint(std::int16_t x, std::int16_t y, std::int16_t colour) {
    enterCall();
    requireGraphicsScreen(site::kPlotPoint);
    if (!isDrawingColour(colour))
        fatalError(FatalMessage::IllegalFunctionCall, {site::kPlotPoint, check::kPointColour});
    auto& screen = platform_.screen();
    auto guard = screen.lock();
    plotPixel(screen.pixels, x, y, drawnColour(colour));
    ++screen.changeCount;
}

void Console::fillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour) {
    enterCall();
    requireGraphicsScreen(site::kFillBox);
    if (!isDrawingColour(colour)) fatalError(FatalMessage::IllegalFunctionCall, {site::kFillBox, check::kBoxColour});
    auto& screen = platform_.screen();
    auto guard = screen.lock();
    fillBoxPixels(screen.pixels, x1, y1, x2, y2, drawnColour(colour));
    ++screen.changeCount;
}

// --- Clock and random numbers ----------------------------------------------------------------------------------

float Console::clockSeconds() {
    enterCall();
    return variant_.clockSecondsOf(platform_.readTimeOfDayUnits());
}

float Console::randomUnit() {
    enterCall();
    return variant_.nextRandomUnit(state_.randomState);
}

void Console::seedRandom(double seed) {
    enterCall();
    variant_.seedRandomState(state_.randomState, seed);
}

// --- The delay and the end -------------------------------------------------------------------------------------

// Each pass of the loop makes one turn's checks; the platform makes that turn and, where their checks would find
// nothing, the ones after it. On a backend that makes one turn at a time this is the turn-by-turn loop itself.
std::uint32_t Console::delayTurns(std::uint16_t counts, std::uint32_t turns) {
    std::uint32_t made = 0;
    // For 10 turns, a platform that makes 1 and then 9 takes two passes, each with its own
    // enterCall. The test comes last, so at least one pass is made, and the count still to make
    // never drops below zero inside the loop.
    do {
        enterCall();
        made += platform_.delayTurns(counts, turns - made);
    } while (made < turns);
    return made;
}

void Console::endProgram() {
    enterCall();
    // Allows the music to finish, but the variant's musicAtEnd decides whether it does.
    endWithStatus(0, true);
}

}  // namespace console
