#include "platform/sdl/sdl_app.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "platform/sdl/backend_texts.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/measure_log.h"
#include "platform/sdl/sdl_event_loop.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/sdl_video.h"
#include "platform/sdl/stop_signals.h"

namespace platform::sdl {

namespace {

constexpr int kNoDisplayStatus = 1;
constexpr int kInternalErrorStatus = 1;

void reportNoWindow(const BackendTexts& texts, std::string_view windowTitle, const std::string& failure) {
    const std::string line = fillIn(texts.noWindow, {windowTitle, failure}) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The program's thread: an exception that escapes the program is reported, not left to terminate the process
// while the main thread is inside SDL.
int runGuarded(const std::function<int(Platform&)>& program, SdlPlatform& platform, const BackendTexts& texts,
               std::string_view windowTitle) {
    try {
        return program(platform);
    } catch (const std::exception& error) {
        platform.writeDiagnostic(fillIn(texts.internalError, {windowTitle, error.what()}));
    } catch (...) {
        platform.writeDiagnostic(fillIn(texts.internalError, {windowTitle, texts.unknownException}));
    }
    return kInternalErrorStatus;
}

// Wakes the main thread's event wait when the program has ended.
void pushWakeEvent(std::uint32_t eventType) {
    SDL_Event event{};
    event.type = eventType;
    SDL_PushEvent(&event);
}

int runWithWindow(const BackendTexts& texts, std::string_view windowTitle,
                  const std::function<int(Platform&)>& program) {
    std::string failure;
    const auto presenter = SdlPresenter::open(windowTitle, texts, failure);
    if (presenter == nullptr) {
        reportNoWindow(texts, windowTitle, failure);
        return kNoDisplayStatus;
    }
    SDL_StartTextInput();
    std::uint32_t wakeEventType = SDL_RegisterEvents(1);
    if (wakeEventType == static_cast<std::uint32_t>(-1)) wakeEventType = SDL_USEREVENT;

    // Made after the window, so it (and its sound device) goes before the window at the end.
    SdlPlatform platform(texts);
    platform.audio().open();
    std::atomic<bool> programEnded{false};
    int exitStatus = kInternalErrorStatus;
    std::thread programThread([&] {
        exitStatus = runGuarded(program, platform, texts, windowTitle);
        programEnded.store(true, std::memory_order_release);
        pushWakeEvent(wakeEventType);
    });
    SdlEventLoop(platform, *presenter).runUntil(programEnded);
    programThread.join();
    return exitStatus;
}

}  // namespace

int runProgram(std::string_view windowTitle, MessageLanguage language, const std::function<int(Platform&)>& program) {
    const BackendTexts& texts = backendTexts(language);
    const StopSignals signals;
    // Before the first connection to the display: it can go away at any moment from now on.
    endQuietlyWhenTheDisplayGoesAway(fillIn(texts.displayWentAway, {windowTitle}));
    // The display may go away while SDL starts, while the window and its renderer are made, at any moment.
    const DisplayLossFaultGuard guard;
    const std::string failure = startVideo(texts);
    if (!failure.empty()) {
        reportNoWindow(texts, windowTitle, failure);
        SDL_Quit();
        return kNoDisplayStatus;
    }
    const int exitStatus = runWithWindow(texts, windowTitle, program);
    if (MeasureLog* const measure = MeasureLog::fromEnvironment(); measure != nullptr) measure->windowClosed();
    SDL_Quit();
    return exitStatus;
}

}  // namespace platform::sdl
