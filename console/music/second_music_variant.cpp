/*
 * Turns a request for a note or rest into tones counted in music ticks, and bundles this with the
 * note ring and the rule for when foreground play may return. soundOf takes the duration first and
 * stops if there is none, then splits it by articulation and looks up the tone. The variant and
 * its rules hold no changing state, so one shared object serves every caller.
 */
#include "console/music/second_music_variant.h"

#include <algorithm>

#include "console/music/music_player.h"

namespace console::music {

namespace second {

namespace {

class Rules final : public MusicRules {
public:
    [[nodiscard]] std::optional<Sound> soundOf(const SoundRequest& request) const override;
};

class SecondMusicVariant final : public MusicVariant {
public:
    [[nodiscard]] const MusicRules& rules() const override { return rules_; }
    [[nodiscard]] std::unique_ptr<ToneQueue> makeQueue() const override { return std::make_unique<NoteRing>(); }
    // A silent part alone does not hold the caller, since soundingTicksLeft is 0 during it. A last
    // note of 255 sounding and 36 silent ticks lets the caller go with at most 46 ticks still to
    // play.
    [[nodiscard]] bool foregroundWaits(const PlayerState& state) const override {
        return state.queuedSounds > 0 || state.soundingTicksLeft > kMostSoundingTicksLeftOnReturn;
    }

private:
    Rules rules_;
};

}  // namespace

std::uint16_t divisorOfNote(Pitch pitch) {
    const unsigned octave = std::min(pitch.octave, kHighestOctave);
    // Semitone 9 in octave 2 gives 10847 >> 2 = 2711, about 440 Hz. A semitone of 12 or more makes
    // at() throw.
    return static_cast<std::uint16_t>(octaveZeroDivisors.at(pitch.semitone) >> octave);
}

std::optional<std::uint16_t> durationTicks(std::uint8_t tempo, std::uint8_t length, std::size_t dots) {
    if (tempo == 0 || length == 0) return std::nullopt;
    // Both divisions drop the remainder: tempo 120 makes a whole note 1165 ticks, and length 4
    // then gives 291.
    const std::uint32_t wholeNoteTicks = kWholeNoteTicksAtTempoOne / tempo;
    return withDots(wholeNoteTicks / length, dots);
}

std::optional<Sound> Rules::soundOf(const SoundRequest& request) const {
    const auto ticks = durationTicks(request.tempo, request.length, request.dots);
    if (!ticks) return std::nullopt;
    if (!request.pitch) return Sound{{kSoundingKind, *ticks, kSilenceDivisor}, std::nullopt};

    std::uint16_t silentTicks = 0;
    switch (request.articulation) {
    case Articulation::Legato: break;
    case Articulation::Normal: silentTicks = static_cast<std::uint16_t>(*ticks / 8U); break;
    case Articulation::Staccato: silentTicks = static_cast<std::uint16_t>(*ticks / 2U); break;
    }
    // The shortest note there is (8 ticks) still sounds; the guard keeps a sounding part from ever being empty.
    const auto soundingTicks = static_cast<std::uint16_t>(std::max(*ticks - silentTicks, 1));
    Sound sound{{kSoundingKind, soundingTicks, divisorOfNote(*request.pitch)}, std::nullopt};
    if (silentTicks > 0) sound.silentPart = ToneEntry{kSilentKind, silentTicks, kSilenceDivisor};
    return sound;
}

}  // namespace second

const MusicVariant& secondMusicVariant() {
    static const second::SecondMusicVariant variant;
    return variant;
}

}  // namespace console::music
