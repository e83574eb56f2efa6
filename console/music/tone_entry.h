// One queued sound of the music player.
#pragma once

#include <cstdint>

namespace console::music {

struct ToneEntry {
    // 1 for a note or a rest (counted in pendingNotes), 0 for the silent part that follows a note.
    std::uint8_t kind = 1;
    // How many music ticks the entry lasts.
    std::uint16_t ticks = 0;
    // The tone as a divisor of the timer's 1193180 Hz.
    std::uint16_t divisor = 0;

    friend bool operator==(const ToneEntry&, const ToneEntry&) = default;
};

inline constexpr std::uint8_t kSoundingKind = 1;
inline constexpr std::uint8_t kSilentKind = 0;

}  // namespace console::music
