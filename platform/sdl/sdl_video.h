// Starting SDL's video on a real display.
#pragma once

#include <string>

namespace platform::sdl {

// Starts SDL's video subsystem on a driver that shows a window. Empty on success; otherwise what failed, for the
// user. Left to itself SDL falls back silently to its offscreen driver when no display can be reached, so unless
// the user names drivers through SDL_VIDEODRIVER, only the drivers of real displays are offered to it.
[[nodiscard]] std::string startVideo();

}  // namespace platform::sdl
