// One consistent view of the music player, taken at one moment: for the foreground-return rule, tests and
// diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console::music {

struct PlayerState {
    bool running = false;
    // Queued notes and rests (entries of kind 1) that have not begun.
    std::uint16_t pendingNotes = 0;
    // Ticks still to run of the entry now sounding, whether a sounding part, a rest or a silent part.
    std::uint16_t ticksLeft = 0;
    // What the queue holds: entries where it keeps them one by one, whole notes where it keeps them whole.
    std::size_t queuedEntries = 0;
    // The part of ticksLeft that belongs to a note's sounding part or to a rest; 0 during a silent part.
    std::uint16_t soundingTicksLeft = 0;
};

}  // namespace console::music
