// The real program: the worm program on the console over the SDL backend. The edition and the variant are chosen
// by what the build links; the name comes from the build.
#include "console/console.h"
#include "platform/sdl/sdl_app.h"
#include "program/run_program.h"

#ifndef WORM_PROGRAM_NAME
#error "WORM_PROGRAM_NAME must name the program"
#endif
#ifndef WORM_MODULE_NAME
#error "WORM_MODULE_NAME must give the program's name in capitals"
#endif

int main() {
    return platform::sdl::runProgram(WORM_PROGRAM_NAME, [](platform::Platform& platform) {
        console::Console console(platform, WORM_MODULE_NAME);
        return program::runToExitStatus(console);
    });
}
