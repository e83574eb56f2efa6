// The worm program's one record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace program {

inline constexpr std::int16_t kTrackTop = 50;

struct WormState {
    std::int16_t ringCount = 10;
    std::int16_t trackTop = kTrackTop;
    // Track points: index 0 the oldest, index trackTop the newest.
    std::array<std::int16_t, kTrackTop + 1> trackX{};
    std::array<std::int16_t, kTrackTop + 1> trackY{};
    std::int16_t ringRadius = 5;
    float headScale = 1.0f;
    std::int16_t ringSpacing = 8;
    float heading = 0.0f;  // radians, never wrapped
    float flexibility = 1.0f;
    std::int16_t ringColour = 11;
    std::int16_t headColour = 13;
    std::int16_t backgroundColour = 4;
    std::int16_t delayCount = 10;
    float calibrationFactor = 1.0f;  // whole-valued
    std::int16_t keepRings = 0;
    std::int16_t colourCycling = 0;
    std::int16_t hidePath = 0;
    std::int16_t statusShown = 0;
    float statusTime = 0.0f;
    std::string lastKey;
};

// The settings every start and the Esc key give (the track, heading and calibration are left alone).
void applyDefaultSettings(WormState& worm);

}  // namespace program
