// The first variant of the console.
#include "console/music/music_variant.h"
#include "console/portable_numbers.h"
#include "console/variant.h"
#include "platform/time_units.h"

namespace console {

namespace {

// Keeps no state of its own: the random state is passed in by the caller, so one const object can
// serve every call.
class FirstVariant final : public Variant {
public:
    // Multiplying before dividing keeps the fraction of a second; the quotient is cut, not
    // rounded, so 1.239 seconds gives 1.23.
    [[nodiscard]] float clockSecondsOf(std::uint64_t unitsSinceMidnight) const override {
        // The time of day in hundredths, as the PC's clock reports it, then divided by 100.
        const std::uint64_t hundredths = unitsSinceMidnight * kHundredthsPerSecond / platform::kUnitsPerSecond;
        return static_cast<float>(static_cast<double>(hundredths) / static_cast<double>(kHundredthsPerSecond));
    }

    [[nodiscard]] float nextRandomUnit(std::uint32_t& randomState) const override {
        // The product can pass 32 bits, so it is formed in 64. State 0 becomes 12820163 and
        // returns about 0.7641; the result can be 0 but never reaches 1.
        randomState = static_cast<std::uint32_t>((static_cast<std::uint64_t>(randomState) * 16598013u + 12820163u) %
                                                 kRandomRange);
        return static_cast<float>(randomState) / static_cast<float>(kRandomRange);
    }

    void seedRandomState(std::uint32_t& randomState, double seed) const override {
        const auto bits = portable::bitsOf(seed);
        const auto w3 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFFu);
        const auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFFu);
        // The old low byte survives, so the same seed can lead to different states: with bits
        // 0x3FF0000000000000, 0x123456 becomes 0x3FF056. The low 32 bits of the seed have no
        // effect.
        randomState = (randomState % 256u) + 256u * (w3 ^ w2);
    }

    [[nodiscard]] bool keepsExtendedKey(std::uint8_t scanCode) const override {
        const unsigned s = scanCode;
        // Both ends of each range are included and codes in the gaps are refused: 75 and 77 pass,
        // while 74, 76 and 78 do not.
        return s == 3 || (s >= 15 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50) || (s >= 59 && s <= 68) ||
               (s >= 71 && s <= 73) || s == 75 || s == 77 || (s >= 79 && s <= 140);
    }

    [[nodiscard]] BreakRule breakRule() const override { return BreakRule::AtNextStepWithMessage; }
    [[nodiscard]] const music::MusicVariant& music() const override { return music::firstMusicVariant(); }
    [[nodiscard]] MusicAtEnd musicAtEnd() const override { return MusicAtEnd::CutOff; }
    [[nodiscard]] bool processorSupported(unsigned) const override { return true; }

private:
    static constexpr std::uint64_t kHundredthsPerSecond = 100;
    // The generator's state and values are 24 bits wide.
    static constexpr std::uint32_t kRandomRange = 16777216u;
};

}  // namespace

const Variant& firstVariant() {
    static const FirstVariant variant;
    return variant;
}

}  // namespace console
