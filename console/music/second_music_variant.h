// The second variant's pitches and durations, all counted in music ticks (its bundle, secondMusicVariant, is
// declared in music_variant.h).
//
// Pitches come from the tone divisors of octave 0, halved per octave by a plain shift. A whole note lasts
// 139825 div tempo ticks and a note of length n a whole note div n; dots add to that as in the first variant.
// Rests and silent parts sound at divisor 36, far above hearing. Each sound goes into the note ring whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/music/music_variant.h"

namespace console::music::second {

// The tone divisors of octave 0, C to B: 66.0 to 123.75 Hz, just intonation on C at 66 Hz.
inline constexpr std::array<std::uint16_t, 12> octaveZeroDivisors{18078, 17016, 16070, 15225, 14463, 13559,
                                                                  12761, 12052, 11418, 10847, 10220, 9642};

// The divisor of rests and silent parts.
inline constexpr std::uint16_t kSilenceDivisor = 36;
// Ticks of a whole note at tempo 1.
inline constexpr std::uint32_t kWholeNoteTicksAtTempoOne = 139825;
// Foreground play returns once the last note has at most this many ticks of its sounding part left.
inline constexpr std::uint16_t kMostSoundingTicksLeftOnReturn = 10;

// The divisor of a note: the octave-0 divisor of its semitone shifted right by the octave.
[[nodiscard]] std::uint16_t divisorOfNote(Pitch pitch);

// The duration of a note or rest: (139825 div tempo) div length ticks, then the dots. Nothing when it passes
// 65535 ticks (malformed).
[[nodiscard]] std::optional<std::uint16_t> durationTicks(std::uint8_t tempo, std::uint8_t length, std::size_t dots);

}  // namespace console::music::second
