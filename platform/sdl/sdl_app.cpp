#include "platform/sdl/sdl_app.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "platform/sdl/sdl_event_loop.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/stop_signals.h"

namespace platform::sdl {

namespace {

constexpr int kNoDisplayStatus = 1;
constexpr int kInternalErrorStatus = 1;

void reportNoWindow(std::string_view windowTitle, const std::string& failure) {
    std::fprintf(stderr,
                 "%.*s: cannot open a window (%s); it needs a graphical display, such as an X server named by "
                 "DISPLAY\n",
                 static_cast<int>(windowTitle.size()), windowTitle.data(), failure.c_str());
}

// The program's thread: an exception that escapes the program is reported, not left to terminate the process
// while the main thread is inside SDL.
int runGuarded(const std::function<int(Platform&)>& program, SdlPlatform& platform, std::string_view windowTitle) {
    const std::string prefix = std::string(windowTitle) + ": the program stopped on an internal error: ";
    try {
        return program(platform);
    } catch (const std::exception& error) {
        platform.writeDiagnostic(prefix + error.what());
    } catch (...) {
        platform.writeDiagnostic(prefix + "unknown exception");
    }
    return kInternalErrorStatus;
}

// Wakes the main thread's event wait when the program has ended.
void pushWakeEvent(std::uint32_t eventType) {
    SDL_Event event{};
    event.type = eventType;
    SDL_PushEvent(&event);
}

int runWithWindow(std::string_view windowTitle, const std::function<int(Platform&)>& program) {
    std::string failure;
    const auto presenter = SdlPresenter::open(windowTitle, failure);
    if (presenter == nullptr) {
        reportNoWindow(windowTitle, failure);
        return kNoDisplayStatus;
    }
    SDL_StartTextInput();
    std::uint32_t wakeEventType = SDL_RegisterEvents(1);
    if (wakeEventType == static_cast<std::uint32_t>(-1)) wakeEventType = SDL_USEREVENT;

    // Made after the window, so it (and its sound device) goes before the window at the end.
    SdlPlatform platform;
    platform.audio().open();
    std::atomic<bool> programEnded{false};
    int exitStatus = kInternalErrorStatus;
    std::thread programThread([&] {
        exitStatus = runGuarded(program, platform, windowTitle);
        programEnded.store(true, std::memory_order_release);
        pushWakeEvent(wakeEventType);
    });
    SdlEventLoop(platform, *presenter).runUntil(programEnded);
    programThread.join();
    return exitStatus;
}

}  // namespace

int runProgram(std::string_view windowTitle, const std::function<int(Platform&)>& program) {
    const StopSignals signals;
    const std::string failure = startVideo();
    if (!failure.empty()) {
        reportNoWindow(windowTitle, failure);
        SDL_Quit();
        return kNoDisplayStatus;
    }
    const int exitStatus = runWithWindow(windowTitle, program);
    SDL_Quit();
    return exitStatus;
}

}  // namespace platform::sdl
