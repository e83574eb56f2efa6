/*
 * Turns rendered samples into a list of tones and sets that list against the sequence that was
 * meant to sound. Loudness alone decides where a tone begins and ends; its pitch is then fitted to
 * the zero crossings well inside it. The comparison pairs tones by their position in the two
 * lists, and its rows feed both the printed table and the largest errors. No state is kept between
 * calls.
 */
#include "tests/platform/tone_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/time_units.h"
#include "platform/tone_synth.h"

namespace audio_test {
namespace {

double magnitude(std::int16_t sample) { return std::abs(static_cast<double>(sample)); }

// The frequency of the rising zero crossings in [first, last], by a least-squares line through their times.
double fittedPitchHz(std::span<const std::int16_t> samples, std::size_t first, std::size_t last, double sampleRateHz,
                     std::size_t& cycles) {
    std::vector<double> crossings;
    for (std::size_t i = std::max<std::size_t>(first, 1); i <= last; ++i) {
        const double before = samples[i - 1];
        const double after = samples[i];
        // Zero counts as the upper side, so a wave passing through an exact zero gives one
        // crossing: of -3000, 0, 3000 only the first pair matches.
        if (before < 0 && after >= 0) {
            // A straight line between the two samples places the crossing: -3000 at sample 10 and
            // 1000 at sample 11 give 10.75.
            crossings.push_back(static_cast<double>(i - 1) + (-before) / (after - before));
        }
    }
    cycles = crossings.empty() ? 0 : crossings.size() - 1;
    // A single crossing would make the divisor of the fit zero, and two would leave nothing to
    // average, so below three the pitch is given as 0.
    if (crossings.size() < 3) {
        return 0;
    }
    const auto n = static_cast<double>(crossings.size());
    double sumIndex = 0, sumTime = 0, sumIndexIndex = 0, sumIndexTime = 0;
    for (std::size_t k = 0; k < crossings.size(); ++k) {
        const auto index = static_cast<double>(k);
        sumIndex += index;
        sumTime += crossings[k];
        sumIndexIndex += index * index;
        sumIndexTime += index * crossings[k];
    }
    // The slope of time over index is the period: crossings at 10, 58 and 106 give (3 * 270 - 3 *
    // 174) / (3 * 5 - 3 * 3) = 48 samples, which is 1000 Hz at 48 kHz.
    const double periodSamples = (n * sumIndexTime - sumIndex * sumTime) / (n * sumIndexIndex - sumIndex * sumIndex);
    return sampleRateHz / periodSamples;
}

}  // namespace

std::vector<MeasuredTone> measureTones(std::span<const std::int16_t> samples, double sampleRateHz, int threshold) {
    const auto joinGap = static_cast<std::size_t>(sampleRateHz / 1000.0);
    const auto limit = static_cast<double>(threshold);
    std::vector<MeasuredTone> tones;
    std::size_t i = 0;
    while (i < samples.size()) {
        if (magnitude(samples[i]) < limit) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        std::size_t last = i;
        // Each loud sample moves `last` and so extends the search, which ends after joinGap quiet
        // samples in a row, 48 at 48 kHz.
        for (std::size_t j = i + 1; j < samples.size() && j - last <= joinGap; ++j) {
            if (magnitude(samples[j]) >= limit) {
                last = j;
            }
        }
        MeasuredTone tone;
        tone.startSample = static_cast<double>(first);
        if (first > 0) {
            const double below = magnitude(samples[first - 1]);
            tone.startSample -= (magnitude(samples[first]) - limit) / (magnitude(samples[first]) - below);
        }
        tone.endSample = static_cast<double>(last);
        if (last + 1 < samples.size()) {
            const double below = magnitude(samples[last + 1]);
            tone.endSample += (magnitude(samples[last]) - limit) / (magnitude(samples[last]) - below);
        }
        // Leave out the edges of the tone, where it rises out of silence and falls back into it.
        const std::size_t margin = joinGap;
        // A tone too short to leave anything between the two margins keeps pitch 0 and no cycles.
        if (last > first + 2 * margin) {
            tone.pitchHz = fittedPitchHz(samples, first + margin, last - margin, sampleRateHz, tone.cycles);
        }
        tones.push_back(tone);
        i = last + 1;
    }
    return tones;
}

std::vector<ToneComparison> compareWithSequence(std::span<const MeasuredTone> measured,
                                                std::span<const SequencedTone> sequence, double sampleRateHz) {
    std::vector<ToneComparison> comparison;
    double startUnits = 0;
    double firstStartUnits = -1;
    for (const SequencedTone& tone : sequence) {
        const double lengthUnits = static_cast<double>(tone.ticks) * platform::kUnitsPerMusicTick;
        if (tone.divisor >= platform::kMinAudibleToneDivisor) {
            if (firstStartUnits < 0) {
                firstStartUnits = startUnits;
            }
            ToneComparison entry;
            entry.divisor = tone.divisor;
            entry.expectedHz = static_cast<double>(platform::kUnitsPerSecond) / tone.divisor;
            entry.expectedStartMs = (startUnits - firstStartUnits) * 1000.0 / platform::kUnitsPerSecond;
            entry.expectedLengthMs = lengthUnits * 1000.0 / platform::kUnitsPerSecond;
            comparison.push_back(entry);
        }
        // Silent entries make no row but still move the time on: in the title tune the second note
        // is due 55 ticks, about 94.4 ms, after the first.
        startUnits += lengthUnits;
    }
    // Pairing goes by position, so one lost or extra tone would set later rows against the wrong
    // notes.
    if (comparison.size() != measured.size()) {
        return {};
    }
    for (std::size_t k = 0; k < comparison.size(); ++k) {
        comparison[k].measuredHz = measured[k].pitchHz;
        // Both starts are counted from their own first tone, which cancels any constant offset of
        // the recording; the first row's start error is therefore 0.
        comparison[k].measuredStartMs = (measured[k].startSample - measured[0].startSample) * 1000.0 / sampleRateHz;
        comparison[k].measuredLengthMs = (measured[k].endSample - measured[k].startSample) * 1000.0 / sampleRateHz;
    }
    return comparison;
}

// The three maxima are independent and may come from different rows. An empty comparison gives
// zeros, just as a perfect match does, so the row count has to be checked first.
LargestErrors largestErrors(std::span<const ToneComparison> comparison) {
    LargestErrors largest;
    for (const ToneComparison& entry : comparison) {
        largest.pitchHz = std::max(largest.pitchHz, std::abs(entry.pitchErrorHz()));
        largest.startMs = std::max(largest.startMs, std::abs(entry.startErrorMs()));
        largest.lengthMs = std::max(largest.lengthMs, std::abs(entry.lengthErrorMs()));
    }
    return largest;
}

void printComparison(std::ostream& out, std::span<const ToneComparison> comparison) {
    char line[200];
    out << "divisor  expected Hz  measured Hz  error Hz   start ms  error ms   length ms  error ms\n";
    for (const ToneComparison& entry : comparison) {
        std::snprintf(line, sizeof line, "%7u  %11.3f  %11.3f  %+8.4f  %9.3f  %+8.4f  %10.3f  %+8.4f\n",
                      static_cast<unsigned>(entry.divisor), entry.expectedHz, entry.measuredHz, entry.pitchErrorHz(),
                      entry.measuredStartMs, entry.startErrorMs(), entry.measuredLengthMs, entry.lengthErrorMs());
        out << line;
    }
    const LargestErrors largest = largestErrors(comparison);
    std::snprintf(line, sizeof line, "largest errors: pitch %.4f Hz, start %.4f ms, length %.4f ms\n", largest.pitchHz,
                  largest.startMs, largest.lengthMs);
    out << line;
}

}  // namespace audio_test
