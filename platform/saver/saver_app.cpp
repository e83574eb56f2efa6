/*
 * Runs the program on a thread of its own while the calling thread looks after the X window: its
 * events, its frames and the stop signals. The two meet in the SaverPlatform, whose screen this
 * side presents and through which it passes on a wish to stop. Such a wish is only a request: the
 * loop keeps serving the window until the program has returned.
 */
#include "platform/saver/saver_app.h"

#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "platform/saver/x11_presenter.h"
#include "platform/sdl/stop_signals.h"

namespace platform::saver {

namespace {

constexpr int kFailureStatus = 1;

// Used for failures that come before there is a platform to write diagnostics through.
void reportFailure(std::string_view programName, const std::string& failure) {
    const std::string line = std::string(programName) + ": " + failure + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// Any of the three signals ends the saver at once, the first SIGINT too (there is no break key here).
bool stopSignalled() { return sdl::StopSignals::stopSignalled() || sdl::StopSignals::interruptCount() > 0; }

int runGuarded(const std::function<int(Platform&)>& program, SaverPlatform& platform, std::string_view programName,
               const SaverMessages& messages) {
    // An exception leaving a thread's function would terminate the whole process, so each one
    // becomes a diagnostic line and a failure status here.
    try {
        return program(platform);
    } catch (const std::exception& error) {
        platform.writeDiagnostic(std::string(programName) + ": " + sdl::fillIn(messages.internalError, {error.what()}));
    } catch (...) {
        platform.writeDiagnostic(std::string(programName) + ": " + sdl::fillIn(messages.internalError, {"?"}));
    }
    return kFailureStatus;
}

// The window's events: its size, its exposures, and in a window of its own a key, a click or its closing.
void handleEvents(X11Target& target, X11Presenter& presenter, SaverPlatform& platform) {
    Display* const display = target.display();
    // XNextEvent blocks on an empty queue; asking XPending first keeps the frame loop moving.
    while (XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        if (event.xany.window != target.window()) continue;
        switch (event.type) {
        case ConfigureNotify: presenter.resize(event.xconfigure.width, event.xconfigure.height); break;
        case Expose: presenter.markStale(); break;
        case MapNotify: presenter.markStale(); break;
        case KeyPress:
        case ButtonPress:
            // In a window supplied from outside, keys and clicks do not end the saver.
            if (target.ownWindow()) platform.requestStop();
            break;
        case ClientMessage:
            // The window manager's close button arrives as a client message carrying the
            // delete-window atom; other client messages are ignored.
            if (target.ownWindow() && static_cast<Atom>(event.xclient.data.l[0]) == target.deleteWindowAtom()) {
                platform.requestStop();
            }
            break;
        case DestroyNotify: platform.requestStop(); break;
        default: break;
        }
    }
}

}  // namespace

int runSaver(const SaverSetup& setup, const std::function<int(Platform&)>& program) {
    const sdl::StopSignals signals;
    std::string failure;
    const SaverMessages& messages = saverMessages(setup.language);
    const auto target = X11Target::open(setup.window, setup.programName, messages, failure);
    if (target == nullptr) {
        reportFailure(setup.programName, failure);
        return kFailureStatus;
    }
    // The presenter is built on the target and declared after it, so it is destroyed first.
    const auto presenter = X11Presenter::open(*target, failure);
    if (presenter == nullptr) {
        reportFailure(setup.programName, failure);
        return kFailureStatus;
    }

    SaverPlatform platform(setup.countPeriod, setup.keys);
    std::atomic<bool> programEnded{false};
    // A plain int is enough: the program's thread writes it, and this thread reads it only after
    // the join.
    int exitStatus = kFailureStatus;
    // The program's thread takes no signals: they come to this thread, and break its wait at once.
    sigset_t stopSet;
    sigemptyset(&stopSet);
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSet, number);
    sigset_t previousMask;
    // A new thread inherits its creator's signal mask, so the signals are blocked before the
    // thread starts and this thread's mask is put back straight after. A signal arriving in
    // between stays pending until then.
    pthread_sigmask(SIG_BLOCK, &stopSet, &previousMask);
    std::thread programThread([&] {
        exitStatus = runGuarded(program, platform, setup.programName, messages);
        programEnded.store(true, std::memory_order_release);
    });
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);

    using Clock = std::chrono::steady_clock;
    // A rate below 1 counts as 1, which also avoids dividing by zero; 25 frames per second gives
    // 40 ms.
    const auto framePeriod = std::chrono::nanoseconds(1'000'000'000 / std::max(setup.framesPerSecond, 1));
    auto nextFrame = Clock::now();
    const int connection = ConnectionNumber(target->display());
    while (!programEnded.load(std::memory_order_acquire)) {
        if (stopSignalled()) platform.requestStop();
        handleEvents(*target, *presenter, platform);
        auto now = Clock::now();
        if (now >= nextFrame) {
            presenter->presentIfChanged(platform.screen(), platform.graphicsShown());
            now = Clock::now();
            nextFrame += framePeriod;
            // After a late frame the schedule restarts from now instead of catching up in a burst.
            // With a 40 ms period, a frame due at 80 and finished at 130 is followed by one at
            // 170, not 120.
            if (nextFrame <= now) nextFrame = now + framePeriod;
        }
        // Until the next frame, the window's next event or a signal, whichever is first; at least 1 ms.
        const auto waitMs = std::max<long>(1, std::chrono::ceil<std::chrono::milliseconds>(nextFrame - now).count());
        // The program's end does not wake this wait; the loop notices it once the wait is over,
        // about one frame period later at most.
        pollfd watched{connection, POLLIN, 0};
        ::poll(&watched, 1, static_cast<int>(waitMs));
    }
    // The thread uses this function's locals by reference, so it must finish before they go out of
    // scope.
    programThread.join();
    return exitStatus;
}

}  // namespace platform::saver
