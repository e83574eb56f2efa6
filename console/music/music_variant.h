// Everything in which one variant's music differs from another's, as one bundle: how notes and rests become tone
// entries, how the queue keeps them and how many it holds, and when foreground play returns. The reader and the
// player are the same for every variant and ask the bundle; the console picks its bundle through its variant
// policy (console/variant.h), and nothing else chooses.
//
//   first variant    pitches from noteFrequencyTable, durations in units of 3/2 ticks; each entry on its own in a
//                    38-entry queue; foreground play returns once at most one note is still to begin and the
//                    entry now sounding has at most 1 tick left
//   second variant   pitches from octave-0 divisors, durations in ticks; each note whole (with its silent part)
//                    in a 32-note queue; foreground play returns once the queue is empty and the last note has at
//                    most 10 ticks of its sounding part left
//
// Whether the end of the program waits for the music is the console's own point (Variant::musicAtEnd).
#pragma once

#include <memory>

#include "console/music/music_rules.h"
#include "console/music/player_state.h"
#include "console/music/sound_queue.h"

namespace console::music {

class MusicVariant {
public:
    virtual ~MusicVariant() = default;

    [[nodiscard]] virtual const MusicRules& rules() const = 0;
    // A fresh, empty queue as the variant keeps it.
    [[nodiscard]] virtual std::unique_ptr<SoundQueue> makeQueue() const = 0;
    // Whether foreground play still waits, at this state of the player.
    [[nodiscard]] virtual bool foregroundWaits(const PlayerState& state) const = 0;
};

// The one instance of each variant.
[[nodiscard]] const MusicVariant& firstMusicVariant();
[[nodiscard]] const MusicVariant& secondMusicVariant();

}  // namespace console::music
