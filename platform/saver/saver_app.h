// The screensaver backend's entry point: the X window, the terminal's and the daemon's signals, and the presenting,
// around a program on a thread of its own.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "platform/platform.h"
#include "platform/saver/saver_messages.h"
#include "platform/saver/saver_platform.h"
#include "platform/saver/x11_target.h"

namespace platform::saver {

struct SaverSetup {
    std::string_view programName;
    // The language of the messages on standard error.
    sdl::MessageLanguage language = sdl::MessageLanguage::English;
    WindowChoice window;
    // How long one empty count of the program's delay lasts (saver_platform.h).
    std::chrono::nanoseconds countPeriod{};
    SaverPlatform::KeySource keys;
    // At most this many frames a second are presented.
    int framesPerSecond = 30;
};

// Runs `program` on a thread of its own over a SaverPlatform; this (the main) thread handles the window's events
// and the signals and presents the screen. Returns the exit status for main(): 0 once SIGTERM, SIGINT or SIGHUP
// came (the program is stopped at its next console call), or once a key or a click came in a window of its own or
// it was closed there; 1 with one line on standard error when the display or the window cannot be used, and the
// process ends there with one line and status 1 when the display goes away (x11_target.h).
//
// `program` must return once Platform::stopRequested() is true (at its next console call).
int runSaver(const SaverSetup& setup, const std::function<int(Platform&)>& program);

}  // namespace platform::saver
