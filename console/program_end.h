// How the program ends: every ending (endProgram, the fatal-error report, the break key, a stop from outside)
// unwinds the program's thread with this exception, so the backend can tear down cleanly on its own terms
// instead of a call to exit() in the middle of the program.
#pragma once

namespace console {

struct ProgramEnded {
    int exitStatus;
};

}  // namespace console
