// Starting SDL's video on a real display.
#pragma once

#include <string>

#include "platform/sdl/backend_texts.h"

namespace platform::sdl {

// Starts SDL's video subsystem on a driver that shows a window. Empty on success; otherwise what failed, for the
// user, in `texts`' language. Left to itself SDL falls back silently to its offscreen driver when no display can be
// reached, so unless the user names drivers through SDL_VIDEODRIVER, only the drivers of real displays are offered
// to it. A display that does not answer is named as such; any other failure is given as SDL gives it.
[[nodiscard]] std::string startVideo(const BackendTexts& texts);

}  // namespace platform::sdl
