// The run's sound as 48 kHz samples, rendered while the run goes from the tone changes as they come: a block at a
// time goes to a sink, so memory stays the same however long the run is. The samples are those that
// platform::renderToneEvents gives for the whole tone log and the run's length (the WAV file's and the video's).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/tone_synth.h"
#include "platform/virtual/virtual_machine.h"

namespace recorder {

class ToneSamples {
public:
    // Takes the next block of samples; false when it wants no more (its file failed, or would grow too long).
    using Sink = std::function<bool(std::span<const std::int16_t> samples)>;

    explicit ToneSamples(Sink sink);

    // The next change of the tone output, in time order: the samples before it are rendered.
    void add(const platform::ToneEvent& event);
    // Renders the sound up to `units`, before which no change is to come.
    void renderUntil(std::uint64_t units);
    // Renders the sound up to the end of the run.
    void finish(std::uint64_t endUnits);
    // The samples handed to the sink so far.
    [[nodiscard]] std::uint64_t samplesGiven() const { return given_; }

private:
    void applyHeldChanges();
    // Renders the synthesiser up to `synthSamples` and hands on what lies past its delay.
    void renderTo(std::uint64_t synthSamples);

    Sink sink_;
    bool stopped_ = false;
    platform::ToneSynth synth_;
    std::uint64_t synthSamples_ = 0;
    std::uint64_t given_ = 0;
    // The changes at the latest sample position: a change at the run's very last sample is left out of the sound,
    // so they are applied only once a later sample is wanted.
    std::vector<platform::ToneEvent> held_;
    std::uint64_t heldSample_ = 0;
    std::vector<std::int16_t> samples_;
};

}  // namespace recorder
