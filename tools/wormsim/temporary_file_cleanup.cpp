#include "tools/wormsim/temporary_file_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace recorder {

namespace {

// A run has at most four outputs open at once (trace, tone log, WAV file, one PNG); a few slots to spare.
struct Slot {
    std::atomic<bool> used{false};
    char path[PATH_MAX] = {};
};
std::array<Slot, 8> slots;
std::once_flag handlersInstalled;

constexpr std::array<int, 4> kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) sigaddset(&set, signal);
    return set;
}

// Only async-signal-safe calls here: unlink, then the signal's own ending.
void removeAndEnd(int signal) {
    for (auto& slot : slots) {
        if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installHandlers() {
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        // A signal that the caller ignores or handles stays as it is.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        action.sa_mask = endingSignals();
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

SignalsHeld::SignalsHeld() {
    std::call_once(handlersInstalled, installHandlers);
    const sigset_t ending = endingSignals();
    ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool removeOnSignal(const char* path) {
    std::call_once(handlersInstalled, installHandlers);
    if (std::strlen(path) >= PATH_MAX) return false;
    for (auto& slot : slots) {
        if (slot.used.load(std::memory_order_relaxed)) continue;
        std::strcpy(slot.path, path);
        slot.used.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

void keepOnSignal(const char* path) {
    for (auto& slot : slots) {
        if (slot.used.load(std::memory_order_relaxed) && std::strcmp(slot.path, path) == 0) {
            slot.used.store(false, std::memory_order_release);
            return;
        }
    }
}

}  // namespace recorder
