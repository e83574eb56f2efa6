/*
 * Paces the main thread between input and output. Each turn of runUntil drains SDL's queue, polls
 * the signal counts, then either presents a due frame or sleeps until an event or the next frame
 * time. Key presses go through translator_ and reach platform_ as strokes, while window changes
 * mark presenter_ stale so that the next due frame redraws. A stop request only goes to platform_:
 * the loop itself runs on until the program has ended.
 */
#include "platform/sdl/sdl_event_loop.h"

#include "platform/sdl/measure_log.h"
#include "platform/sdl/stop_signals.h"

namespace platform::sdl {

SdlEventLoop::SdlEventLoop(SdlPlatform& platform, SdlPresenter& presenter)
    : platform_(platform), presenter_(presenter) {
    updateFramePeriod();
}

void SdlEventLoop::updateFramePeriod() {
    // Whole nanoseconds: 60 Hz gives 16,666,666. refreshHz() returns only positive rates, so the
    // division cannot hit zero.
    framePeriod_ = std::chrono::nanoseconds(1'000'000'000 / presenter_.refreshHz());
}

void SdlEventLoop::runUntil(const std::atomic<bool>& programEnded) {
    using Clock = std::chrono::steady_clock;
    auto nextFrame = Clock::now();
    while (!programEnded.load(std::memory_order_acquire)) {
        // Every turn reads all that is pending before anything else, so input never waits behind frames.
        handlePendingEvents();
        // The signal handler posts no SDL event, so its counts are polled here; the wait below
        // keeps the delay to about one frame period.
        takeSignals();
        auto now = Clock::now();
        if (now >= nextFrame) {
            presentFrame();
            // A frame that overran its refresh drops the frames it overran: the next one comes a whole period
            // after it, and the events that came meanwhile are read first, at the top of the loop.
            now = Clock::now();
            nextFrame += framePeriod_;
            // With a 16 ms period and a frame due at 0, finishing at 5 leaves the next at 16,
            // while finishing at 20 moves it to 36.
            if (nextFrame <= now) nextFrame = now + framePeriod_;
            continue;
        }
        // At least 1 ms: a wait of 0 would only poll.
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(nextFrame - now).count();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(waitMs)) != 0) handle(event);
    }
}

void SdlEventLoop::handlePendingEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle(event);
}

void SdlEventLoop::presentFrame() {
    MeasureLog* const measure = platform_.measureLog();
    const std::int64_t frameStartNs = measure != nullptr ? MeasureLog::nowNs() : 0;
    const bool presented = presenter_.presentIfChanged(platform_.screen(), platform_.graphicsShown());
    // Black frames are left out of the log, and so are turns where nothing needed presenting.
    if (measure != nullptr && presented && presenter_.showsGraphics()) {
        measure->framePresented(frameStartNs, presenter_.shownChangeCount());
    }
}

void SdlEventLoop::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: platform_.requestStop(); break;
    case SDL_WINDOWEVENT: handleWindowEvent(event.window); break;
    case SDL_KEYDOWN: handleKeyDown(event.key); break;
    case SDL_TEXTINPUT:
        for (const KeyStroke& stroke : translator_.onTextInput(event.text.text)) platform_.deliverStroke(stroke);
        break;
    default: break;
    }
}

void SdlEventLoop::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        translator_.onFocusChange(event.event == SDL_WINDOWEVENT_FOCUS_GAINED, event.timestamp);
        presenter_.markStale();
        break;
    case SDL_WINDOWEVENT_CLOSE: platform_.requestStop(); break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // The window may now be on a display with another refresh rate.
        updateFramePeriod();
        presenter_.markStale();
        break;
    default: presenter_.markStale(); break;
    }
}

void SdlEventLoop::handleKeyDown(const SDL_KeyboardEvent& event) {
    const KeyAction action = translator_.onKeyDown(event.keysym, event.repeat != 0, event.timestamp);
    switch (action.kind) {
    case KeyAction::Kind::Stroke: platform_.deliverStroke(action.stroke); break;
    case KeyAction::Kind::ToggleFullscreen: presenter_.toggleFullscreen(); break;
    case KeyAction::Kind::None: break;
    }
}

void SdlEventLoop::takeSignals() {
    const unsigned interrupts = StopSignals::interruptCount();
    if (interrupts > interruptsSeen_) {
        // The count can jump from 0 to 2 between turns: the break press is then delivered once and
        // the stop follows in the same turn.
        if (interruptsSeen_ == 0) platform_.deliverBreakPress();
        interruptsSeen_ = interrupts;
    }
    if (StopSignals::stopSignalled()) platform_.requestStop();
}

}  // namespace platform::sdl
