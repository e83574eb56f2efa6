// The settings that music strings change; one instance lasts for the whole run.
#pragma once

#include <cstdint>

namespace console::music {

enum class Articulation : std::uint8_t { Normal, Legato, Staccato };
enum class MusicMode : std::uint8_t { Foreground, Background };

struct MusicSettings {
    std::uint8_t tempo = 120;                          // quarter notes per minute, 32 to 255 (T)
    std::uint8_t noteLength = 4;                       // 1 whole, 2 half, 4 quarter ... 64 (L)
    std::uint8_t octave = 4;                           // 0 to 6 (O, "<", ">")
    Articulation articulation = Articulation::Normal;  // MN, ML, MS
    MusicMode musicMode = MusicMode::Foreground;       // MF, MB

    friend bool operator==(const MusicSettings&, const MusicSettings&) = default;
};

inline constexpr std::uint8_t kLowestTempo = 32;
inline constexpr std::uint8_t kHighestTempo = 255;
inline constexpr std::uint8_t kLongestNoteLength = 1;
inline constexpr std::uint8_t kShortestNoteLength = 64;
inline constexpr std::uint8_t kHighestOctave = 6;
inline constexpr std::uint8_t kSemitonesPerOctave = 12;
// N n: 1 is C of octave 0, 84 is B of octave 6.
inline constexpr std::uint16_t kHighestNoteNumber = 84;

}  // namespace console::music
