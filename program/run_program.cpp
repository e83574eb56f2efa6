#include "program/run_program.h"

#include "console/program_end.h"
#include "program/worm_program.h"

namespace program {

int runToExitStatus(console::ConsoleServices& console) {
    try {
        runWormProgram(console);
    } catch (const console::ProgramEnded& ended) {
        return ended.exitStatus;
    }
}

}  // namespace program
