#include "program/run_program.h"

#include "console/program_end.h"

namespace program {

int runToExitStatus(console::ConsoleServices& console, const EditionTexts& edition, PassObserver* observer) {
    try {
        runWormProgram(console, edition, observer);
    } catch (const console::ProgramEnded& ended) {
        return ended.exitStatus;
    }
}

}  // namespace program
