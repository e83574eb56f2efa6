/*
 * Runs the endless worm program and turns the exception that ends it into an exit status; other
 * exceptions pass through.
 */
#include "program/run_program.h"

#include "console/program_end.h"

namespace program {

int runToExitStatus(console::ConsoleServices& console, const EditionTexts& edition, PassObserver* observer,
                    const ProgramStart& start) {
    try {
        runWormProgram(console, edition, observer, start);
    } catch (const console::ProgramEnded& ended) {
        return ended.exitStatus;
    }
}

}  // namespace program
