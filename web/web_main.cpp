// A web program: the worm program on the console over the web backend. The edition and the variant are chosen by
// what the build links (web/CMakeLists.txt); the names come from the build. The page starts a run with
// worm_run() after its start gesture, and may start another once that one has ended.
#include <emscripten.h>

#include "console/console.h"
#include "platform/web/web_app.h"
#include "program/run_program.h"

#ifndef WORM_PROGRAM_NAME
#error "WORM_PROGRAM_NAME must name the program"
#endif
#ifndef WORM_MODULE_NAME
#error "WORM_MODULE_NAME must give the program's name in capitals"
#endif

// The exit status, plus 256 when the break key ended the run.
extern "C" EMSCRIPTEN_KEEPALIVE int worm_run() {
    const platform::web::RunEnding ending =
        platform::web::runProgram(WORM_PROGRAM_NAME, [](platform::Platform& platform) {
            console::Console console(platform, WORM_MODULE_NAME);
            return program::runToExitStatus(console);
        });
    return (ending.exitStatus & 0xFF) + (ending.byBreakKey ? 256 : 0);
}
