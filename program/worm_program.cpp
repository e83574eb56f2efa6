#include "program/worm_program.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "program/key_commands.h"
#include "program/screen_layout.h"
#include "program/title_screen.h"
#include "program/worm_step.h"

namespace program {

namespace {

// The clock falls back to 0 at midnight.
constexpr double kSecondsPerDay = 86400.0;
// The calibration counts the clock readings of one second; each 500 of them make one outer turn of the delay.
constexpr double kCalibrationSeconds = 1.0;
constexpr float kReadingsPerDelayTurn = 500.0f;
constexpr float kFewestDelayTurns = 1.0f;

}  // namespace

double secondsBetween(float earlier, float later) {
    double seconds = static_cast<double>(later) - static_cast<double>(earlier);
    if (seconds < 0.0) seconds += kSecondsPerDay;
    return seconds;
}

// The calibration and the delay are kept out of runWormProgram: called from a frame that has objects to destroy,
// every call that may throw needs a landing pad, and where exceptions are emulated (the web build) such a call
// goes out through JavaScript and back, which would make every clock reading and every delay turn several times
// dearer there than on the desktop.
[[gnu::noinline]] float calibrateDelay(console::ConsoleServices& console) {
    const float startSeconds = console.clockSeconds();
    float passes = 0.0f;  // single precision: it stops growing at 16777216
    while (secondsBetween(startSeconds, console.clockSeconds()) < kCalibrationSeconds) passes += 1.0f;
    const float factor = std::floor(passes / kReadingsPerDelayTurn);
    return factor < kFewestDelayTurns ? kFewestDelayTurns : factor;
}

[[gnu::noinline]] void delayPass(console::ConsoleServices& console, const WormState& worm) {
    const auto counts = static_cast<std::uint16_t>(worm.delayCount);
    // The console may make several of the turns in one call; the counter still steps through each whole number
    // (the factor is whole-valued and far below the 2^24 where single precision stops counting).
    float turn = 1.0f;
    while (turn <= worm.calibrationFactor) {
        const auto turnsLeft = static_cast<std::uint32_t>(worm.calibrationFactor - turn) + 1;
        turn += static_cast<float>(std::max<std::uint32_t>(console.delayTurns(counts, turnsLeft), 1));
    }
}

void runWormProgram(console::ConsoleServices& console, const EditionTexts& edition, PassObserver* observer,
                    const ProgramStart& start) {
    WormState worm;  // in its start values
    console.setScreenMode(console::kGraphicsScreenMode);
    worm.calibrationFactor = calibrateDelay(console);
    if (start.titleScreen) showTitle(console, edition);
    static_cast<WormSettings&>(worm) = start.settings;
    console.seedRandom(static_cast<double>(console.clockSeconds()));
    buildTrack(console, worm);
    if (start.titleScreen) {
        promptForKey(console, edition, worm);
    } else {
        openWormScreen(console, worm);
    }
    drawFirstRings(console, worm);
    for (;;) {
        stepWorm(console, worm);
        handleKey(console, edition, worm);
        delayPass(console, worm);
        if (observer != nullptr) observer->afterPass(worm);
    }
}

}  // namespace program
