// A web program: the worm program on the console over the web backend. The edition and the variant come from the
// build (web/CMakeLists.txt), as do the names. The page starts a run with
// worm_run() after its start gesture, and may start another once that one has ended.
#include <emscripten.h>

#include "console/console.h"
#include "console/program_end.h"
#include "console/variant.h"
#include "platform/web/web_app.h"
#include "program/editions/edition_texts.h"
#include "program/worm_program.h"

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
            console::Console console(platform, console::WORM_CONSOLE_VARIANT(), WORM_MODULE_NAME);
            return console::runToExitStatus([&] { program::runWormProgram(console, program::WORM_EDITION_TEXTS()); });
        });
    return (ending.exitStatus & 0xFF) + (ending.byBreakKey ? 256 : 0);
}
