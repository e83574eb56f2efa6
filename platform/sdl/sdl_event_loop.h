// The main thread's loop while the program runs: window and keyboard events, the terminal's signals, and the
// screen presented at the display's refresh rate. The loop keeps its own frame clock and waits for events in
// between, so it never spins, whatever the renderer does about vertical sync. Each turn reads every pending event
// before it presents: when frames take longer than a refresh, frames are dropped, never input.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>

#include "platform/sdl/key_translator.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_presenter.h"

namespace platform::sdl {

class SdlEventLoop {
public:
    SdlEventLoop(SdlPlatform& platform, SdlPresenter& presenter);

    // Runs until `programEnded` is true; an SDL event wakes the loop to look at it at once.
    void runUntil(const std::atomic<bool>& programEnded);

private:
    void handlePendingEvents();
    void presentFrame();
    void handle(const SDL_Event& event);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleKeyDown(const SDL_KeyboardEvent& event);
    // SIGINT and SIGTERM as counted by the handlers: the first SIGINT is a break press, then a stop.
    void takeSignals();
    void updateFramePeriod();

    SdlPlatform& platform_;
    SdlPresenter& presenter_;
    KeyTranslator translator_;
    unsigned interruptsSeen_ = 0;
    std::chrono::nanoseconds framePeriod_{};
};

}  // namespace platform::sdl
