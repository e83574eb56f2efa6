// The square-wave tone of the PC's timer and speaker, rendered as 16-bit samples at 48 kHz.
//
// The wave is made of band-limited steps: every edge of the square wave, and every switch of the speaker, is placed
// at its exact time as the step response of a windowed-sinc low-pass filter, so the wave carries no harmonics above
// the output's band that would fold back as audible aliases. A tone above the output's Nyquist frequency (divisors
// below kMinAudibleToneDivisor, such as the 18 of rests) cannot be heard on a loudspeaker either, and comes out as
// silence. Everything is integer arithmetic: rendering is exact, repeatable and independent of how the samples are
// split into calls, so the live sound and a rendered file are sample for sample the same.
//
// No SDL here: the desktop feeds the synthesiser from its audio callback and the web page from its turns, both
// through the ticked synthesiser that makes the music ticks on their samples (ticked_synth.h); the recorder feeds it
// from the virtual machine's tone log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/time_units.h"
#include "platform/tone_event.h"

namespace platform {

inline constexpr std::uint32_t kToneSampleRateHz = 48000;
// A moderate volume: the square wave swings about a fifth of full scale each way.
inline constexpr std::int16_t kDefaultToneAmplitude = 6000;
// 1193180 / 50 is 23863.6 Hz, the highest tone below the Nyquist frequency of 24000 Hz; 1193180 / 49 is above it.
inline constexpr std::uint32_t kMinAudibleToneDivisor = 50;

// The sample at which something that happens `units` after the start of the output takes effect:
// round(units * 48000 / 1193180). (The ratio has no exact halves, so the rounding never ties.)
[[nodiscard]] constexpr std::uint64_t toneSamplePosition(std::uint64_t units) {
    return (units * kToneSampleRateHz * 2 + kUnitsPerSecond) / (kUnitsPerSecond * 2);
}

class ToneSynth {
public:
    // Half the length of the band-limiting filter. The output runs this many samples behind the changes, so that
    // each step can begin to rise before its own time.
    static constexpr std::size_t kOutputDelaySamples = 16;

    explicit ToneSynth(std::int16_t amplitude = kDefaultToneAmplitude);

    // The changes take effect at the next sample to be rendered (samplePosition()). Until the first
    // setToneDivisor the tone is above hearing, so switching the speaker on alone is silent.
    // Divisor 0 counts as 65536, as on the PC's timer.
    void setToneDivisor(std::uint16_t divisor);
    void speakerOn();
    void speakerOff();

    // Renders the next out.size() samples.
    void render(std::span<std::int16_t> out);
    // Renders the samples of `out` that come before the sample position `eventSample` (all of them when it lies
    // beyond the buffer) and gives how many it rendered: fewer than out.size() exactly when the event falls
    // within the buffer (or is overdue), so the caller applies it there and goes on with the rest.
    [[nodiscard]] std::size_t renderUpTo(std::span<std::int16_t> out, std::uint64_t eventSample);

    // Samples rendered so far.
    [[nodiscard]] std::uint64_t samplePosition() const { return samplePosition_; }

private:
    static constexpr std::size_t kChunkSamples = 256;
    static constexpr std::size_t kStepTaps = 2 * kOutputDelaySamples + 2;

    void renderChunk(std::span<std::int16_t> out);
    // Applies a new speaker state or divisor at the current position.
    void changeTone(bool speaker, std::uint32_t divisor);
    // Adds a band-limited step of `delta` amplitude at `timeFine` (within the current chunk or at its start).
    void addStep(std::uint64_t timeFine, std::int32_t delta);

    std::int32_t amplitude_;
    bool speaker_ = false;
    std::uint32_t divisor_ = 1;
    std::int32_t level_ = 0;          // the ideal wave now: +amplitude, -amplitude or 0 (silence)
    std::uint64_t nextEdgeFine_ = 0;  // the next edge of the square wave while it sounds
    std::uint64_t samplePosition_ = 0;
    std::int64_t integrator_ = 0;
    // The wave's changes per sample, from the current position on; the tail of the last steps spills past a chunk.
    std::array<std::int64_t, kChunkSamples + kStepTaps> deltas_{};
};

// A ToneEvent placed at a sample position of the rendered output instead of a time.
struct ToneSampleEvent {
    std::uint64_t samplePosition = 0;
    ToneEventKind kind = ToneEventKind::SpeakerOff;
    std::uint16_t divisor = 0;  // for setToneDivisor
};

// Renders `sampleCount` samples of the tone output that the events describe, starting from silence, with each
// change centred on its own sample (the synthesiser's delay taken out). Events at or past the end are ignored.
// Throws std::invalid_argument when the events are not in order of position.
[[nodiscard]] std::vector<std::int16_t> renderToneEvents(std::span<const ToneSampleEvent> events,
                                                         std::uint64_t sampleCount,
                                                         std::int16_t amplitude = kDefaultToneAmplitude);

}  // namespace platform
