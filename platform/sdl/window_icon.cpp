#include "platform/sdl/window_icon.h"

#include <SDL.h>

#include <array>
#include <cstdint>

namespace platform::sdl {

namespace {

constexpr int kIconSize = 48;

// Made from packaging/icon/worm-48.png by tools/png-to-icon.
constexpr std::array<std::uint8_t, kIconSize * kIconSize * 3> kIconRgb{
#include "platform/sdl/window_icon_48.inc"
};

}  // namespace

void setWindowIcon(SDL_Window* window) {
    // SDL only reads the pixels while it sets the icon; the surface does not outlive the call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(kIconRgb.data()), kIconSize,
                                                           kIconSize, 24, kIconSize * 3, SDL_PIXELFORMAT_RGB24);
    if (icon == nullptr) return;  // a window without its icon still works
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace platform::sdl
