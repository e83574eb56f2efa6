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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/music/music_settings.h"
#include "console/music/tone_queue.h"

namespace console::music {

struct Pitch {
    std::uint8_t semitone = 0;  // 0 to 11 from C
    std::uint8_t octave = 0;    // 0 to 6
};

// A note (with a pitch) or a rest (without) as the reader has read it, at the settings in force then.
struct SoundRequest {
    std::optional<Pitch> pitch;
    std::uint8_t length = 4;  // 1 to 64
    std::size_t dots = 0;
    std::uint8_t tempo = 120;
    Articulation articulation = Articulation::Normal;
};

// The rules of a variant: pitch and duration.
class MusicRules {
public:
    virtual ~MusicRules() = default;
    // The sound the request makes, or nothing when it is malformed (an "Illegal function call").
    [[nodiscard]] virtual std::optional<Sound> soundOf(const SoundRequest& request) const = 0;
};

// The player's counters at one moment (music_player.h).
struct PlayerState;

class MusicVariant {
public:
    virtual ~MusicVariant() = default;

    [[nodiscard]] virtual const MusicRules& rules() const = 0;
    // A fresh, empty queue as the variant keeps it.
    [[nodiscard]] virtual std::unique_ptr<ToneQueue> makeQueue() const = 0;
    // Whether foreground play still waits, at this state of the player.
    [[nodiscard]] virtual bool foregroundWaits(const PlayerState& state) const = 0;
};

// The one instance of each variant (first_music_variant.cpp, second_music_variant.cpp).
[[nodiscard]] const MusicVariant& firstMusicVariant();
[[nodiscard]] const MusicVariant& secondMusicVariant();

// A length with its dots, in a variant's own measure (units or ticks), shared by both variants: each dot halves
// the increment, starting from the undotted length, and adds it. Nothing when the result passes 65535
// (malformed). Once the increment is 0 further dots change nothing, so a long row of dots costs no more than a
// short one.
[[nodiscard]] constexpr std::optional<std::uint16_t> withDots(std::uint32_t undotted, std::size_t dots) {
    constexpr std::uint32_t kLongest = 65535;
    std::uint32_t length = undotted;
    std::uint32_t increment = undotted;
    if (length > kLongest) return std::nullopt;
    for (std::size_t dot = 0; dot < dots && increment > 0; ++dot) {
        increment /= 2;
        length += increment;
        if (length > kLongest) return std::nullopt;
    }
    return static_cast<std::uint16_t>(length);
}

}  // namespace console::music
