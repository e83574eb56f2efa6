#include "platform/sdl/sdl_video.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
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
bool waylandCanBeReached() { return isSet("WAYLAND_DISPLAY") || isSet("WAYLAND_SOCKET") || isSet("XDG_RUNTIME_DIR"); }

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

// Whether the X display named by DISPLAY takes a connection; empty when Xlib is not there to ask.
std::optional<bool> xDisplayAnswers() {
    void* const xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (xlib == nullptr) return std::nullopt;
    using OpenDisplay = Display* (*)(const char*);
    using CloseDisplay = int (*)(Display*);
    const auto openDisplay = reinterpret_cast<OpenDisplay>(::dlsym(xlib, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<CloseDisplay>(::dlsym(xlib, "XCloseDisplay"));
    std::optional<bool> answers;
    if (openDisplay != nullptr && closeDisplay != nullptr) {
        Display* const display = openDisplay(nullptr);
        answers = display != nullptr;
        if (display != nullptr) closeDisplay(display);
    }
    ::dlclose(xlib);
    return answers;
}

// Whether the Wayland compositor's socket (WAYLAND_DISPLAY, under XDG_RUNTIME_DIR unless it is a path) takes a
// connection.
bool waylandDisplayAnswers() {
    const std::string name = std::getenv("WAYLAND_DISPLAY");
    std::string path = name;
    if (name.front() != '/') {
        if (!isSet("XDG_RUNTIME_DIR")) return false;
        path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + name;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) return false;
    const bool connected = ::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socketFd);
    return connected;
}

std::string unreachableDisplay(const BackendTexts& texts) {
    if (isSet("DISPLAY")) return fillIn(texts.xDisplaySilent, {std::getenv("DISPLAY")});
    if (isSet("WAYLAND_DISPLAY")) return fillIn(texts.waylandDisplaySilent, {std::getenv("WAYLAND_DISPLAY")});
    return std::string(texts.noDisplaySet);
}

std::string sdlError() {
    std::string failure = SDL_GetError();
    return failure.empty() ? std::string("no reason given") : failure;
}

// SDL's video did not start on any of the display drivers: the display is silent, or SDL says why not.
std::string displayDriversFailed(const BackendTexts& texts) {
    const std::string failure = sdlError();
    std::optional<bool> answers;
    if (isSet("DISPLAY")) {
        answers = xDisplayAnswers();
    } else if (isSet("WAYLAND_DISPLAY")) {
        answers = waylandDisplayAnswers();
    } else {
        answers = false;
    }
    if (answers == false) return unreachableDisplay(texts);
    return fillIn(texts.videoCannotStart, {failure});
}

}  // namespace

std::string startVideo(const BackendTexts& texts) {
    // The backend handles SIGINT, SIGTERM and SIGHUP itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const bool driverNamedByUser = isSet("SDL_VIDEODRIVER");
    if (!driverNamedByUser) {
        // Only drivers that show a window; an empty list would let SDL fall back to all of them.
        const std::string drivers = displayDrivers();
        if (drivers.empty()) return unreachableDisplay(texts);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (!driverNamedByUser) return displayDriversFailed(texts);
        return fillIn(texts.namedDriverFailed, {std::getenv("SDL_VIDEODRIVER"), sdlError()});
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverNamedByUser && (driver == nullptr || isInvisibleDriver(driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return unreachableDisplay(texts);
    }
    return {};
}

}  // namespace platform::sdl
