// The worm program's number conventions: 16-bit integers and single-precision reals, with every real converted
// to an integer by rounding to the nearest, ties to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>

namespace program {

// Rounds to the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). The program's values always lie
// within the 16-bit range; a value beyond it is held at the nearest end rather than left undefined.
[[nodiscard]] inline std::int16_t toInt16(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -32768.0)) return -32768;
    if (rounded > 32767.0) return 32767;
    return static_cast<std::int16_t>(rounded);
}

// The single-precision value nearest to 0.1, the step of the settings that move in tenths.
inline constexpr float kTenth = 0.1f;

}  // namespace program
