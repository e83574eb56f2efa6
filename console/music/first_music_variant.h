// The first variant's pitches and durations (its bundle, firstMusicVariant, is declared in music_variant.h).
//
// Durations are counted in units of 1/1600 of a quarter note at tempo 1 (96000 per minute), turned into music
// ticks as units x 3/2. Pitches come from the twelve frequencies of octave 6, halved per octave below with
// rounding half up, and become timer divisors. Each entry goes into the byte ring on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/music/music_variant.h"

namespace console::music::first {

// The notes of octave 6 in Hz, C to B: equal temperament with A of octave 2 at 440 Hz, times 16.
inline constexpr std::array<std::uint16_t, 12> noteFrequencyTable{4186, 4435, 4699, 4978, 5274, 5588,
                                                                  5920, 6272, 6645, 7040, 7459, 7902};

// The divisor of rests and silent parts: 1193180 div 65535, a tone far above hearing.
inline constexpr std::uint16_t kSilenceDivisor = 18;

// The frequency of a note: the table value shifted right by (6 - octave), plus the last bit shifted out.
[[nodiscard]] std::uint16_t noteFrequencyHz(Pitch pitch);

// The timer divisor of a frequency: 1193180 div f from 37 Hz up, kSilenceDivisor for 0; nothing for 1 to 36 Hz,
// which no divisor of 16 bits can give (malformed).
[[nodiscard]] std::optional<std::uint16_t> divisorOfFrequency(std::uint32_t frequencyHz);

// The duration of a note or rest: 96000 div (tempo x length) units, then the dots (withDots).
[[nodiscard]] std::optional<std::uint16_t> durationUnits(std::uint8_t tempo, std::uint8_t length, std::size_t dots);

// Music ticks of an entry: units + units div 2, at most 65535.
[[nodiscard]] std::uint16_t ticksOfUnits(std::uint32_t units);

}  // namespace console::music::first
