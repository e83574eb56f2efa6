// The limits the keys hold the worm's settings in: the one place for them, for the key commands and for anything
// that sets the settings another way.
#pragma once

#include <cstdint>

#include "program/worm_state.h"

namespace program {

// The ring count runs from 1 to trackTop.
inline constexpr std::int16_t kFewestRings = 1;
inline constexpr std::int16_t kMostRings = kTrackTop;
inline constexpr std::int16_t kShortestDelay = 1;
inline constexpr std::int16_t kDelayDoublesBelow = 10000;  // so delayCount reaches at most 16384
inline constexpr std::int16_t kSmallestRingRadius = 1;
inline constexpr std::int16_t kLargestRingRadius = 20;
inline constexpr float kSmallestHeadScale = 1.0f;
inline constexpr float kLargestHeadScale = 2.0f;
inline constexpr std::int16_t kNarrowestRingSpacing = 1;
inline constexpr std::int16_t kWidestRingSpacing = 40;
inline constexpr float kLeastFlexibility = 0.5f;
inline constexpr float kMostFlexibility = 2.0f;

}  // namespace program
