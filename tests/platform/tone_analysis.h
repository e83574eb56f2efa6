// Measures what a stretch of tone output sounds like: where each tone begins and ends and at what pitch, and how
// that compares with the tones that were meant to be played.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

#include "tests/platform/tone_sequence.h"

namespace audio_test {

struct MeasuredTone {
    // In samples, interpolated: where the magnitude crosses the threshold on the way in and on the way out. With
    // half the amplitude as threshold these are the centres of the band-limited steps.
    double startSample = 0;
    double endSample = 0;
    double pitchHz = 0;  // from the rising zero crossings inside the tone, fitted by least squares
    std::size_t cycles = 0;
};

// Finds the tones: runs of samples whose magnitude reaches `threshold`, joining runs less than 1 ms apart (the
// square wave passes through zero at each edge).
[[nodiscard]] std::vector<MeasuredTone> measureTones(std::span<const std::int16_t> samples, double sampleRateHz,
                                                     int threshold);

struct ToneComparison {
    std::uint16_t divisor = 0;
    double expectedHz = 0;
    double measuredHz = 0;
    double expectedStartMs = 0;  // from the first tone's start
    double measuredStartMs = 0;
    double expectedLengthMs = 0;
    double measuredLengthMs = 0;

    [[nodiscard]] double pitchErrorHz() const { return measuredHz - expectedHz; }
    [[nodiscard]] double startErrorMs() const { return measuredStartMs - expectedStartMs; }
    [[nodiscard]] double lengthErrorMs() const { return measuredLengthMs - expectedLengthMs; }
};

// Pairs the audible entries of `sequence` (divisor 50 or more), in order, with the measured tones. Returns an
// empty list when the numbers differ.
[[nodiscard]] std::vector<ToneComparison> compareWithSequence(std::span<const MeasuredTone> measured,
                                                              std::span<const SequencedTone> sequence,
                                                              double sampleRateHz);

// The comparison as a table, and the largest errors.
void printComparison(std::ostream& out, std::span<const ToneComparison> comparison);

struct LargestErrors {
    double pitchHz = 0;
    double startMs = 0;
    double lengthMs = 0;
};
[[nodiscard]] LargestErrors largestErrors(std::span<const ToneComparison> comparison);

}  // namespace audio_test
