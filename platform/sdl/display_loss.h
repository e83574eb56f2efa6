// The end of the program when its X display goes away (the X server killed, the connection lost).
//
// Xlib's own handler for a lost connection prints its own message and calls exit(), which runs the static
// destructors while the program's thread, the music and the sound still run. Instead, one line of ours goes to
// standard error and the process ends at once with _exit(1): there is nothing left to close that the kernel does not
// close itself (the window went with the server, the sound device and files are released with the process, and the
// program writes no files), and nothing may be torn down under threads that still use it. quick_exit would do the
// same with an extra registry of handlers that nothing here needs.
#pragma once

#include <string_view>

namespace platform::sdl {

constexpr int kDisplayLostStatus = 1;

// Makes a lost X connection write `line` and a newline to standard error and end the process with
// kDisplayLostStatus, from the first connection on: call it before SDL's video starts, so that a server that goes
// away at any moment of the start (inside SDL_Init, while the window is made) ends the same way. It loads Xlib
// (the one SDL's X11 driver loads too) only when DISPLAY names an X display.
void endQuietlyWhenTheDisplayGoesAway(std::string_view line);

// While one lives (from before SDL's video starts until the window is closed): a fault in the libraries under SDL
// (the OpenGL driver, which reads the replies of a connection that is gone without looking) ends the process as a
// lost display does, when the X server named by DISPLAY no longer takes a connection. A fault while the server is
// there stays what it was: the action before the guard's (the default, a sanitizer's report) takes it.
class DisplayLossFaultGuard {
public:
    DisplayLossFaultGuard();
    ~DisplayLossFaultGuard();
    DisplayLossFaultGuard(const DisplayLossFaultGuard&) = delete;
    DisplayLossFaultGuard& operator=(const DisplayLossFaultGuard&) = delete;
};

}  // namespace platform::sdl
