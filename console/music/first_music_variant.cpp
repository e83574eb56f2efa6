/*
 * Turns a request for a note or rest into tone entries. Tempo, length and dots give units, the
 * articulation splits them into a sounding and a silent part, and each part is converted to ticks
 * separately. The pitch becomes a frequency and then a divisor. If the duration or the divisor
 * yields nothing, so does soundOf.
 */
#include "console/music/first_music_variant.h"

#include <algorithm>

#include "console/music/music_player.h"

namespace console::music {

namespace first {

namespace {

constexpr std::uint32_t kTimerHz = 1193180;
constexpr std::uint32_t kUnitsPerMinuteOfQuarters = 96000;
constexpr std::uint32_t kMostUnits = 65535;
constexpr std::uint32_t kLowestDivisibleHz = 37;

class Rules final : public MusicRules {
public:
    [[nodiscard]] std::optional<Sound> soundOf(const SoundRequest& request) const override;
};

class FirstMusicVariant final : public MusicVariant {
public:
    [[nodiscard]] const MusicRules& rules() const override { return rules_; }
    [[nodiscard]] std::unique_ptr<ToneQueue> makeQueue() const override { return std::make_unique<ByteRing>(); }
    // playerBusy: true unless both pendingNotes and ticksLeft are at most 1. The last note, with its silent
    // part, then sounds after playMusic has returned.
    [[nodiscard]] bool foregroundWaits(const PlayerState& state) const override {
        // With one note pending, the wait ends when ticksLeft falls from 2 to 1. A stopped player
        // has both counters at 0, so nothing waits on it.
        return state.pendingNotes > 1 || state.ticksLeft > 1;
    }

private:
    Rules rules_;
};

}  // namespace

std::uint16_t noteFrequencyHz(Pitch pitch) {
    const std::uint32_t top = noteFrequencyTable.at(pitch.semitone);
    const unsigned shift = static_cast<unsigned>(kHighestOctave - std::min(pitch.octave, kHighestOctave));
    // Without this return, shift - 1 below would wrap round for the highest octave.
    if (shift == 0) return static_cast<std::uint16_t>(top);
    // The halving rounds half up: the last bit shifted out is added back.
    const std::uint32_t lastBitOut = (top >> (shift - 1U)) & 1U;
    // For example, 4435 one octave down is 2217 with a 1 shifted out, giving 2218.
    return static_cast<std::uint16_t>((top >> shift) + lastBitOut);
}

std::optional<std::uint16_t> divisorOfFrequency(std::uint32_t frequencyHz) {
    // Zero is answered before the division; from 37 Hz up the quotient is at most 32248, which
    // fits the 16-bit result.
    if (frequencyHz == 0) return kSilenceDivisor;
    if (frequencyHz < kLowestDivisibleHz) return std::nullopt;
    return static_cast<std::uint16_t>(kTimerHz / frequencyHz);
}

std::optional<std::uint16_t> durationUnits(std::uint8_t tempo, std::uint8_t length, std::size_t dots) {
    const std::uint32_t perWhole = static_cast<std::uint32_t>(tempo) * length;
    if (perWhole == 0) return std::nullopt;
    // Tempo 120 and length 4 give 96000 / 480 = 200 units before dots.
    return withDots(kUnitsPerMinuteOfQuarters / perWhole, dots);
}

std::uint16_t ticksOfUnits(std::uint32_t units) {
    // The cap comes before the narrowing: 43691 units would make 65536 ticks, which would wrap to
    // 0.
    return static_cast<std::uint16_t>(std::min(units + units / 2, kMostUnits));
}

std::optional<Sound> Rules::soundOf(const SoundRequest& request) const {
    const auto units = durationUnits(request.tempo, request.length, request.dots);
    if (!units) return std::nullopt;

    // A rest ignores the articulation and is of the sounding kind, so it counts as a pending note.
    if (!request.pitch) return Sound{{kSoundingKind, ticksOfUnits(*units), kSilenceDivisor}, std::nullopt};
    const auto divisor = divisorOfFrequency(noteFrequencyHz(*request.pitch));
    if (!divisor) return std::nullopt;

    std::uint32_t soundingUnits = *units;
    std::uint32_t silentUnits = 0;
    switch (request.articulation) {
    case Articulation::Legato: break;
    case Articulation::Normal:
        // 200 units split into 175 and 25, then 262 and 37 ticks; rounding each part loses one of
        // the 300 ticks.
        soundingUnits = 7U * *units / 8U;
        silentUnits = *units / 8U;
        break;
    case Articulation::Staccato:
        soundingUnits = 3U * *units / 4U;
        silentUnits = *units / 4U;
        break;
    }
    // A note of 1 unit would otherwise round down to a sounding part of 0.
    soundingUnits = std::max<std::uint32_t>(soundingUnits, 1);
    Sound sound{{kSoundingKind, ticksOfUnits(soundingUnits), *divisor}, std::nullopt};
    if (silentUnits > 0) sound.silentPart = ToneEntry{kSilentKind, ticksOfUnits(silentUnits), kSilenceDivisor};
    return sound;
}

}  // namespace first

const MusicVariant& firstMusicVariant() {
    static const first::FirstMusicVariant variant;
    return variant;
}

}  // namespace console::music
