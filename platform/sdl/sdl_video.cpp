#include "platform/sdl/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace platform::sdl {

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// SDL's drivers that show nothing on any screen ("evdev" reads input devices only).
bool isInvisibleDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Without any of these, the Wayland client library cannot find a display, and says so on standard error itself.
bool waylandCanBeReached() {
    return isSet("WAYLAND_DISPLAY") || isSet("WAYLAND_SOCKET") || isSet("XDG_RUNTIME_DIR");
}

// SDL's drivers for real displays, in SDL's own order, as a list for SDL_HINT_VIDEODRIVER.
std::string displayDrivers() {
    std::string drivers;
    for (int index = 0; index < SDL_GetNumVideoDrivers(); ++index) {
        const std::string_view driver = SDL_GetVideoDriver(index);
        if (isInvisibleDriver(driver) || (driver == "wayland" && !waylandCanBeReached())) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += driver;
    }
    return drivers;
}

std::string unreachableDisplay() {
    if (isSet("DISPLAY")) {
        return "no display is reachable: the X display \"" + std::string(std::getenv("DISPLAY")) + "\" does not answer";
    }
    if (isSet("WAYLAND_DISPLAY")) {
        return "no display is reachable: the Wayland display \"" + std::string(std::getenv("WAYLAND_DISPLAY")) +
               "\" does not answer";
    }
    return "no display is reachable: DISPLAY is not set";
}

}  // namespace

std::string startVideo() {
    // The backend handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const bool driverNamedByUser = isSet("SDL_VIDEODRIVER");
    if (!driverNamedByUser) {
        // Only drivers that show a window; an empty list would let SDL fall back to all of them.
        const std::string drivers = displayDrivers();
        if (drivers.empty()) return unreachableDisplay();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!driverNamedByUser) return unreachableDisplay();
        std::string failure = SDL_GetError();
        if (failure.empty()) failure = "SDL's video could not start";
        return "the video driver \"" + std::string(std::getenv("SDL_VIDEODRIVER")) + "\" failed: " + failure;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverNamedByUser && (driver == nullptr || isInvisibleDriver(driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return unreachableDisplay();
    }
    return {};
}

}  // namespace platform::sdl
