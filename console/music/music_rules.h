// The rules that turn a note or rest, as the reader has read it, into tone entries: pitch and duration.
//
// The reader and the player are the same for every variant of the console; each variant supplies its own
// MusicRules as part of its MusicVariant (music_variant.h), with the queue it plays from and its foreground return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/music/music_settings.h"
#include "console/music/tone_entry.h"

namespace console::music {

struct Pitch {
    std::uint8_t semitone = 0;  // 0 to 11 from C
    std::uint8_t octave = 0;    // 0 to 6
};

// A note (with a pitch) or a rest (without), at the settings in force when it was read.
struct SoundRequest {
    std::optional<Pitch> pitch;
    std::uint8_t length = 4;  // 1 to 64
    std::size_t dots = 0;
    std::uint8_t tempo = 120;
    Articulation articulation = Articulation::Normal;
};

// The entries of one sound: the sounding one (kind 1), then an optional silent one (kind 0).
struct SoundEntries {
    ToneEntry sounding;
    std::optional<ToneEntry> silent;
};

// A length with its dots, in a variant's own measure (units or ticks): each dot halves the increment, starting
// from the undotted length, and adds it. Nothing when the result passes 65535 (malformed).
[[nodiscard]] std::optional<std::uint16_t> withDots(std::uint32_t undotted, std::size_t dots);

class MusicRules {
public:
    virtual ~MusicRules() = default;
    // The entries of the sound, or nothing when the sound is malformed (an "Illegal function call").
    [[nodiscard]] virtual std::optional<SoundEntries> entriesOf(const SoundRequest& request) const = 0;
};

}  // namespace console::music
