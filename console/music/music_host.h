// What the music module needs from the console that owns it.
#pragma once

#include "console/faults/fatal_message.h"
#include "platform/platform.h"

namespace console::music {

class MusicHost {
public:
    virtual ~MusicHost() = default;

    // The machine: its tone output, the music tick source, the tick lock and the wait for the next event.
    virtual platform::Platform& platform() = 0;

    // Ends the program with the fatal-error report for a malformed music string ("Illegal function call",
    // "Type mismatch", "Out of memory"). Never returns: the console unwinds the program, a test or the fuzz
    // harness throws its own exception. Music queued so far stays queued; the ending calls stopMusic.
    [[noreturn]] virtual void musicFault(FatalMessage message) = 0;

    // Called on every pass of every waiting loop of the music module; the console ends the program from here when
    // the break key was pressed or a stop was asked for from outside.
    virtual void watchBreak() = 0;
};

}  // namespace console::music
