// The second variant of the console.
#include "console/music/music_variant.h"
#include "console/portable_numbers.h"
#include "console/variant.h"
#include "platform/time_units.h"

namespace console::variant {

float clockSecondsOf(std::uint64_t unitsSinceMidnight) {
    // Whole PC clock ticks since midnight, each 65536 timer units.
    const std::uint64_t ticks = unitsSinceMidnight / platform::kUnitsPerClockTick;
    return static_cast<float>(static_cast<double>(ticks) * static_cast<double>(platform::kUnitsPerClockTick) /
                              static_cast<double>(platform::kUnitsPerSecond));
}

// A 32-bit linear congruential generator; its top 24 bits make the value, so results are multiples of 2^-24 in
// [0, 1) that single precision holds exactly.
float nextRandomUnit(std::uint32_t& randomState) {
    randomState = randomState * 1664525u + 1013904223u;
    return static_cast<float>(randomState >> 8) / 16777216.0f;
}

void seedRandomState(std::uint32_t& randomState, double seed) {
    // Every bit of the seed counts, so each clock reading starts its own sequence.
    const auto bits = portable::bitsOf(seed);
    randomState = static_cast<std::uint32_t>(bits ^ (bits >> 32)) ^ 0x5DEECE66u;
}

bool keepsExtendedKey(std::uint8_t) { return true; }

BreakRule breakRule() { return BreakRule::AtTextOrKeyQuietly; }

const music::MusicVariant& musicVariant() { return music::secondMusicVariant(); }

MusicAtEnd musicAtEnd() { return MusicAtEnd::PlayToEnd; }

bool processorSupported(unsigned level) { return level >= 386; }

}  // namespace console::variant
