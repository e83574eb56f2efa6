// What the music module needs from the console that owns it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace console::music {

// What is wrong with a music string. The console's fatal-error report words each one (console/fatal_error.h).
enum class MusicFault : std::uint8_t {
    Malformed,  // a command, number or name the music language has no place for: "Illegal function call"
    WrongType,  // a variable of the other kind (X to a number, "=" to a string): "Type mismatch"
    TooDeep,    // a seventh string open at once: "Out of memory"
};

class MusicHost {
public:
    virtual ~MusicHost() = default;

    // The machine: its tone output, the music tick source, the tick lock and the wait for the next event.
    virtual platform::Platform& platform() = 0;

    // Ends the program with the fatal-error report for a bad music string. Never returns: the console unwinds the program, a test or the fuzz
    // harness throws its own exception. Music queued so far stays queued; the ending calls stopMusic.
    [[noreturn]] virtual void musicFault(MusicFault fault) = 0;

    // Called on every pass of every waiting loop of the music module; the console ends the program from here when
    // the break key was pressed or a stop was asked for from outside.
    virtual void watchBreak() = 0;
};

}  // namespace console::music
