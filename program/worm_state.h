// The worm program's one record, and the settings in it that the keys change.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace program {

inline constexpr std::int16_t kTrackTop = 50;

// The settings: their defaults, which every start and the Esc key give, are written here and nowhere else.
struct WormSettings {
    std::int16_t ringCount = 10;
    std::int16_t ringRadius = 5;
    float headScale = 1.0f;
    std::int16_t ringSpacing = 8;
    float flexibility = 1.0f;
    std::int16_t ringColour = 11;
    std::int16_t headColour = 13;
    std::int16_t backgroundColour = 4;
    std::int16_t delayCount = 10;
    std::int16_t keepRings = 0;
    std::int16_t colourCycling = 0;
    std::int16_t hidePath = 0;
};

// The whole state, in its start values; the settings are reached as fields of their own (worm.ringCount).
struct WormState : WormSettings {
    std::int16_t trackTop = kTrackTop;
    // Track points: index 0 the oldest, index trackTop the newest.
    std::array<std::int16_t, kTrackTop + 1> trackX{};
    std::array<std::int16_t, kTrackTop + 1> trackY{};
    float heading = 0.0f;            // radians, never wrapped
    float calibrationFactor = 1.0f;  // whole-valued
    std::int16_t statusShown = 0;
    float statusTime = 0.0f;
    std::string lastKey;
};

// Every setting back to its default; the track, heading and calibration are left alone.
inline void applyDefaultSettings(WormState& worm) { static_cast<WormSettings&>(worm) = WormSettings{}; }

}  // namespace program
