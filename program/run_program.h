// Runs the worm program to its end and gives its exit status.
#pragma once

#include "console/console_services.h"
#include "program/worm_program.h"

namespace program {

[[nodiscard]] int runToExitStatus(console::ConsoleServices& console, const EditionTexts& edition,
                                  PassObserver* observer = nullptr, const ProgramStart& start = {});

}  // namespace program
