#include "program/worm_program.h"

#include <cmath>

#include "program/key_commands.h"
#include "program/title_screen.h"
#include "program/worm_step.h"

namespace program {

double secondsBetween(float earlier, float later) {
    double seconds = static_cast<double>(later) - static_cast<double>(earlier);
    // The clock falls back to 0 at midnight.
    if (seconds < 0.0) seconds += 86400.0;
    return seconds;
}

float calibrateDelay(console::ConsoleServices& console) {
    const float t0 = console.clockSeconds();
    float passes = 0.0f;  // single precision: it stops growing at 16777216
    while (secondsBetween(t0, console.clockSeconds()) < 1.0) passes += 1.0f;
    const float factor = std::floor(passes / 500.0f);
    return factor < 1.0f ? 1.0f : factor;
}

void delayPass(console::ConsoleServices& console, const WormState& worm) {
    const auto counts = static_cast<std::uint16_t>(worm.delayCount);
    for (float turn = 1.0f; turn <= worm.calibrationFactor; turn += 1.0f) console.delayTurn(counts);
}

void runWormProgram(console::ConsoleServices& console, const EditionTexts& edition, PassObserver* observer) {
    WormState worm;
    console.setScreenMode(12);
    worm.calibrationFactor = calibrateDelay(console);
    showTitle(console, edition);
    applyDefaultSettings(worm);
    worm.trackTop = kTrackTop;
    worm.heading = 0.0f;
    worm.statusShown = 0;
    console.seedRandom(static_cast<double>(console.clockSeconds()));
    buildTrack(console, worm);
    promptForKey(console, edition, worm);
    drawFirstRings(console, worm);
    for (;;) {
        stepWorm(console, worm);
        handleKey(console, edition, worm);
        delayPass(console, worm);
        if (observer != nullptr) observer->afterPass(worm);
    }
}

}  // namespace program
