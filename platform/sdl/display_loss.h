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

// When SDL's video runs on X11, makes a lost connection write `line` and a newline to standard error and end the
// process with kDisplayLostStatus. Call it once SDL's video has started. Does nothing on other video drivers.
void endQuietlyWhenTheDisplayGoesAway(std::string_view line);

}  // namespace platform::sdl
