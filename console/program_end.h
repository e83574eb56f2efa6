// How the program ends: every ending (endProgram, the fatal-error report, the break key, a stop from outside)
// unwinds the program's thread with this exception, so the backend can tear down cleanly on its own terms
// instead of a call to exit() in the middle of the program. The program never sees it: a composition root starts
// the program through runToExitStatus, which turns the ending into the exit status.
#pragma once

#include <concepts>
#include <utility>

namespace console {

struct ProgramEnded {
    int exitStatus;
};

// Runs `program` (the whole program over a console) until one of the console's endings unwinds it, and gives that
// ending's exit status.
template <std::invocable Program>
[[nodiscard]] int runToExitStatus(Program&& program) {
    try {
        std::forward<Program>(program)();
    } catch (const ProgramEnded& ended) {
        return ended.exitStatus;
    }
    return 0;  // a program that returns has ended as endProgram ends it
}

}  // namespace console
