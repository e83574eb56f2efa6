// The first variant of the console.
#include "console/music/music_variant.h"
#include "console/portable_numbers.h"
#include "console/variant.h"
#include "platform/time_units.h"

namespace console::variant {

float clockSecondsOf(std::uint64_t unitsSinceMidnight) {
    // The time of day in hundredths, as the PC's clock reports it, then divided by 100.
    const std::uint64_t hundredths = unitsSinceMidnight * 100 / platform::kUnitsPerSecond;
    return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

float nextRandomUnit(std::uint32_t& randomState) {
    // The product is formed in 64 bits because it can pass 32 bits before the remainder cuts it to
    // 24. From state 0 the step gives 12820163, returned as about 0.764.
    randomState = static_cast<std::uint32_t>((static_cast<std::uint64_t>(randomState) * 16598013u + 12820163u) % 16777216u);
    return static_cast<float>(randomState) / 16777216.0f;
}

// Replaces bits 8 to 23 of the state and keeps its low byte, so the same seed can start different
// sequences. Seed 1.0 has the upper words 0x3FF0 and 0, which turns state 0 into 0x3FF000.
void seedRandomState(std::uint32_t& randomState, double seed) {
    const auto bits = portable::bitsOf(seed);
    const auto w3 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFFu);
    const auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFFu);
    randomState = (randomState % 256u) + 256u * (w3 ^ w2);
}

// By the codes of the key table, Ctrl+Left (115) passes and Ctrl+Up (141) does not.
bool keepsExtendedKey(std::uint8_t scanCode) {
    const unsigned s = scanCode;
    return s == 3 || (s >= 15 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50) || (s >= 59 && s <= 68) ||
           (s >= 71 && s <= 73) || s == 75 || s == 77 || (s >= 79 && s <= 140);
}

BreakRule breakRule() { return BreakRule::AtNextStepWithMessage; }

const music::MusicVariant& musicVariant() { return music::firstMusicVariant(); }

MusicAtEnd musicAtEnd() { return MusicAtEnd::CutOff; }

bool processorSupported(unsigned) { return true; }

}  // namespace console::variant
