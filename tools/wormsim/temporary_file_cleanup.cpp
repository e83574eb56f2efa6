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
// A file by its folder and name, so that a path of any length that the system takes fits.
struct Slot {
    std::atomic<bool> used{false};
    int folderFd = -1;
    char name[NAME_MAX + 1] = {};
};
std::array<Slot, 8> slots;
std::once_flag handlersInstalled;

// Every signal whose default action ends the process and that can be caught: the terminal's (INT, QUIT, HUP), kill's
// (TERM, USR1, USR2, ...), the timers' and limits' (ALRM, VTALRM, PROF, XCPU), a pipe without a reader, and the
// faults of a program that went wrong (ABRT, SEGV, ...), whose files are as partial as any. SIGXFSZ is not among
// them: the file size limit is a write error instead (ignoreFileSizeSignal).
constexpr std::array kEndingSignals{SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
                                    SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS,
                                    SIGABRT, SIGBUS,  SIGFPE,    SIGILL,  SIGSEGV, SIGTRAP};

template <typename Visit>
void forEachEndingSignal(Visit visit) {
    for (const int signal : kEndingSignals) visit(signal);
#ifdef SIGSTKFLT
    visit(SIGSTKFLT);
#endif
    // The real-time signals end a process too (SIGRTMIN is the first one the thread library leaves free).
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal);
}

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    forEachEndingSignal([&set](int signal) { sigaddset(&set, signal); });
    return set;
}

// With SIGXFSZ ignored, a write beyond the file size limit (ulimit -f) fails with EFBIG ("File too large"), which
// the output reports and cleans up after as any write error, instead of the signal's ending the process.
void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

// Only async-signal-safe calls here: unlink, then the signal's own ending.
void removeAndEnd(int signal) {
    for (auto& slot : slots) {
        if (slot.used.load(std::memory_order_acquire)) ::unlinkat(slot.folderFd, slot.name, 0);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installHandlers() {
    const sigset_t ending = endingSignals();
    forEachEndingSignal([&ending](int signal) {
        struct sigaction current {};
        // A signal that the caller ignores or handles (a sanitizer's fault handler, say) stays as it is.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        action.sa_mask = ending;
        ::sigaction(signal, &action, nullptr);
    });
    ignoreFileSizeSignal();
}

}  // namespace

SignalsHeld::SignalsHeld() {
    std::call_once(handlersInstalled, installHandlers);
    const sigset_t ending = endingSignals();
    ::pthread_sigmask(SIG_BLOCK, &ending, &previous_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

bool removeOnSignal(int folderFd, const char* name) {
    std::call_once(handlersInstalled, installHandlers);
    if (std::strlen(name) > NAME_MAX) return false;
    for (auto& slot : slots) {
        if (slot.used.load(std::memory_order_relaxed)) continue;
        slot.folderFd = folderFd;
        std::strcpy(slot.name, name);
        slot.used.store(true, std::memory_order_release);
        return true;
    }
    return false;
}

void keepOnSignal(int folderFd, const char* name) {
    for (auto& slot : slots) {
        if (slot.used.load(std::memory_order_relaxed) && slot.folderFd == folderFd &&
            std::strcmp(slot.name, name) == 0) {
            slot.used.store(false, std::memory_order_release);
            return;
        }
    }
}

}  // namespace recorder
