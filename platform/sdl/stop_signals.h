// The terminal's ways of stopping the program: SIGINT (Ctrl+C in the terminal that started it), SIGTERM and SIGHUP
// (that terminal closed).
//
// The handlers only count signals in lock-free atomics; the backend reads the counts. The first SIGINT acts as a
// press of the break key; a second one, and any SIGTERM or SIGHUP, ask the program to stop at once. A SIGHUP that
// was ignored when the program started (nohup) stays ignored.
#pragma once

#include <csignal>

namespace platform::sdl {

class StopSignals {
public:
    // Installs the handlers; the destructor puts back the ones that were there before. One instance at a time.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // SIGINTs received since the handlers were installed.
    [[nodiscard]] static unsigned interruptCount();
    // True once any SIGTERM or SIGHUP or a second SIGINT has come.
    [[nodiscard]] static bool stopSignalled();

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
    struct sigaction previousHangUp_ {};
    bool hangUpHandled_ = false;
};

}  // namespace platform::sdl
