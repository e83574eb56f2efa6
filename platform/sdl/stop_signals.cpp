/*
 * Turns stop signals into two atomics that the rest of the program polls: the handlers are in
 * place while a StopSignals object lives, and its destructor puts the earlier ones back.
 */
#include "platform/sdl/stop_signals.h"

#include <atomic>

namespace platform::sdl {

namespace {

// Lock-free atomics are the only shared state a signal handler may touch.
std::atomic<unsigned> interrupts{0};
std::atomic<bool> terminateRequested{false};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void onStopSignal(int signalNumber) {
    if (signalNumber == SIGINT) {
        interrupts.fetch_add(1, std::memory_order_relaxed);
    } else {  // SIGTERM, SIGHUP
        terminateRequested.store(true, std::memory_order_relaxed);
    }
}

void install(int signalNumber, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, &previous);
}

}  // namespace

StopSignals::StopSignals() {
    // Cleared before the handlers go in, so a signal that arrives during construction is not wiped
    // out.
    interrupts.store(0);
    terminateRequested.store(false);
    install(SIGINT, previousInterrupt_);
    install(SIGTERM, previousTerminate_);
    // Only queried at first: a SIGHUP ignored from the start, as under nohup, stays ignored.
    sigaction(SIGHUP, nullptr, &previousHangUp_);
    hangUpHandled_ = previousHangUp_.sa_handler != SIG_IGN;
    if (hangUpHandled_) install(SIGHUP, previousHangUp_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
    if (hangUpHandled_) sigaction(SIGHUP, &previousHangUp_, nullptr);
}

unsigned StopSignals::interruptCount() { return interrupts.load(std::memory_order_relaxed); }

bool StopSignals::stopSignalled() {
    // One SIGINT leaves this false, the second makes it true, and it then stays true until a new
    // object resets the count.
    return terminateRequested.load(std::memory_order_relaxed) || interrupts.load(std::memory_order_relaxed) >= 2;
}

}  // namespace platform::sdl
