// The window's own icon, the same picture as the installed desktop icon.
#pragma once

struct SDL_Window;

namespace platform::sdl {

void setWindowIcon(SDL_Window* window);

}  // namespace platform::sdl
