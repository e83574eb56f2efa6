// The second variant of the console.
#include "console/music/music_variant.h"
#include "console/portable_numbers.h"
#include "console/variant.h"
#include "platform/time_units.h"

namespace console {

namespace {

class SecondVariant final : public Variant {
public:
    [[nodiscard]] float clockSecondsOf(std::uint64_t unitsSinceMidnight) const override {
        // Whole PC clock ticks since midnight, each 65536 timer units.
        const std::uint64_t ticks = unitsSinceMidnight / platform::kUnitsPerClockTick;
        return static_cast<float>(static_cast<double>(ticks) * static_cast<double>(platform::kUnitsPerClockTick) /
                                  static_cast<double>(platform::kUnitsPerSecond));
    }

    // A 32-bit linear congruential generator; its top 24 bits make the value, so results are multiples of 2^-24
    // in [0, 1) that single precision holds exactly.
    [[nodiscard]] float nextRandomUnit(std::uint32_t& randomState) const override {
        randomState = randomState * 1664525u + 1013904223u;
        return static_cast<float>(randomState >> 8) / 16777216.0f;
    }

    void seedRandomState(std::uint32_t& randomState, double seed) const override {
        // Every bit of the seed counts, so each clock reading starts its own sequence.
        const auto bits = portable::bitsOf(seed);
        randomState = static_cast<std::uint32_t>(bits ^ (bits >> 32)) ^ 0x5DEECE66u;
    }

    [[nodiscard]] bool keepsExtendedKey(std::uint8_t) const override { return true; }
    [[nodiscard]] BreakRule breakRule() const override { return BreakRule::AtTextOrKeyQuietly; }
    [[nodiscard]] const music::MusicVariant& music() const override { return music::secondMusicVariant(); }
    [[nodiscard]] MusicAtEnd musicAtEnd() const override { return MusicAtEnd::PlayToEnd; }
    [[nodiscard]] bool processorSupported(unsigned level) const override { return level >= kLeastProcessorLevel; }

private:
    static constexpr unsigned kLeastProcessorLevel = 386;
};

}  // namespace

const Variant& secondVariant() {
    static const SecondVariant variant;
    return variant;
}

}  // namespace console
