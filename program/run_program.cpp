#include "program/run_program.h"

#include "console/program_end.h"

namespace program {

int runToExitStatus(console::ConsoleServices& console, PassObserver* observer) {
    try {
        runWormProgram(console, observer);
    } catch (const console::ProgramEnded& ended) {
        return ended.exitStatus;
    }
}

}  // namespace program
