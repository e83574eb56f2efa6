#include "platform/sdl/display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::sdl {

namespace {

// Written before the handler is installed and only read by it, so the handler needs no allocation and no lock.
std::array<char, 512> lostLine{};
std::size_t lostLineBytes = 0;

extern "C" int onDisplayLost(Display* /*display*/) {
    std::size_t written = 0;
    while (written < lostLineBytes) {
        const ssize_t result = ::write(STDERR_FILENO, lostLine.data() + written, lostLineBytes - written);
        if (result <= 0) break;
        written += static_cast<std::size_t>(result);
    }
    ::_exit(kDisplayLostStatus);
}

using SetIoErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);

}  // namespace

void endQuietlyWhenTheDisplayGoesAway(std::string_view line) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    // The Xlib that SDL's X11 driver uses, which is loaded by now; never loaded here for anything else.
    void* const xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    const auto setHandler = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"));
    if (setHandler != nullptr) {
        lostLineBytes = std::min(line.size(), lostLine.size() - 1);
        std::memcpy(lostLine.data(), line.data(), lostLineBytes);
        lostLine[lostLineBytes++] = '\n';
        setHandler(onDisplayLost);
    }
    // SDL keeps the library loaded; this only gives back the reference taken above.
    ::dlclose(xlib);
}

}  // namespace platform::sdl
