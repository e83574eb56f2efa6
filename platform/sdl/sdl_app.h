// The real backend's entry point: an SDL window, the keyboard, sound and the terminal's signals around a program.
#pragma once

#include <functional>
#include <string_view>

#include "platform/platform.h"
#include "platform/sdl/backend_texts.h"

namespace platform::sdl {

// Runs `program` on a thread of its own with the SDL backend; the calling (main) thread handles events and
// presents the screen. Returns the process exit status for main(): the program's, or 1 with one clear line on
// standard error when there is no display. When the display goes away while the program runs, the process ends
// there with one line and status 1 (display_loss.h). The backend's messages are in `language`, the language of
// the program's edition (backend_texts.h); `windowTitle` is the program's name.
//
// `program` must return once Platform::stopRequested() is true (at its next console call). Every ending goes
// through that: the program's thread returns, then this thread closes the window and shuts SDL down.
int runProgram(std::string_view windowTitle, MessageLanguage language, const std::function<int(Platform&)>& program);

}  // namespace platform::sdl
