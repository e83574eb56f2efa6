// The worm program: start-up, the speed calibration, the main loop and its delay.
#pragma once

#include "console/console_services.h"
#include "program/editions/edition_texts.h"
#include "program/worm_state.h"

namespace program {

// Sees the worm's state after every pass of the main loop: a window for soak tests, not used by the program.
class PassObserver {
public:
    virtual ~PassObserver() = default;
    virtual void afterPass(const WormState& worm) = 0;
};

// How the program starts. The four programs: the title screen with its tune and the prompt, then the worm in the
// settings' defaults. A screensaver: straight onto the worm screen, in settings of its own (Esc still gives the
// defaults).
struct ProgramStart {
    bool titleScreen = true;
    WormSettings settings{};
};

// The program's entry: start-up, then the main loop, in the texts of `edition`. Never returns; the program ends
// inside a console call.
[[noreturn]] void runWormProgram(console::ConsoleServices& console, const EditionTexts& edition,
                                 PassObserver* observer = nullptr, const ProgramStart& start = {});

// How many outer turns of the delay one pass takes: one per 500 clock readings the machine manages in a second.
[[nodiscard]] float calibrateDelay(console::ConsoleServices& console);

// The busy delay at the end of each pass: calibrationFactor x delayCount empty counts.
void delayPass(console::ConsoleServices& console, const WormState& worm);

// Seconds from `earlier` to `later`, two clock readings; a reading past midnight counts as a day later.
[[nodiscard]] double secondsBetween(float earlier, float later);

}  // namespace program
