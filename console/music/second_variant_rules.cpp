/*
 * Works out what the second variant plays for one request: a sounding entry and, for a detached
 * note, a silent one after it. The silence is cut out of the note's own duration, not added to it,
 * so articulation does not delay the next note.
 */
#include "console/music/second_variant_rules.h"

#include <algorithm>

namespace console::music {

std::uint16_t divisorOfNote(Pitch pitch) {
    const unsigned octave = std::min(pitch.octave, kHighestOctave);
    return static_cast<std::uint16_t>(octaveZeroDivisors.at(pitch.semitone) >> octave);
}

std::optional<std::uint16_t> durationTicks(std::uint8_t tempo, std::uint8_t length, std::size_t dots) {
    // Both values are divisors below, so a zero is refused here, and entriesOf passes the empty
    // result on to its caller.
    if (tempo == 0 || length == 0) return std::nullopt;
    const std::uint32_t wholeNoteTicks = kWholeNoteTicksAtTempoOne / tempo;
    return withDots(wholeNoteTicks / length, dots);
}

std::optional<SoundEntries> SecondVariantRules::entriesOf(const SoundRequest& request) const {
    const auto ticks = durationTicks(request.tempo, request.length, request.dots);
    if (!ticks) return std::nullopt;
    // A rest leaves before the articulation is looked at, so it stays one entry of full length.
    if (!request.pitch) return SoundEntries{{kSoundingKind, *ticks, kRestDivisor}, std::nullopt};

    std::uint16_t silentTicks = 0;
    switch (request.articulation) {
        case Articulation::Legato: break;
        // 100 ticks split into 12 silent and 88 sounding; under 8 ticks the silent share is 0 and
        // no silent entry is made.
        case Articulation::Normal: silentTicks = static_cast<std::uint16_t>(*ticks / 8U); break;
        case Articulation::Staccato: silentTicks = static_cast<std::uint16_t>(*ticks / 2U); break;
    }
    // The shortest note there is (8 ticks) still sounds; the guard keeps a sounding part from ever being empty.
    const auto soundingTicks = static_cast<std::uint16_t>(std::max(*ticks - silentTicks, 1));
    SoundEntries entries{{kSoundingKind, soundingTicks, divisorOfNote(*request.pitch)}, std::nullopt};
    if (silentTicks > 0) entries.silent = ToneEntry{kSilentKind, silentTicks, kRestDivisor};
    return entries;
}

const MusicRules& secondVariantRules() {
    static const SecondVariantRules rules;
    return rules;
}

}  // namespace console::music
