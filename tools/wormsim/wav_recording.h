// The run's sound as a WAV file, rendered while the run goes: the samples go to the file as the tone changes come,
// so memory stays the same however long the run is. The samples are those that platform::renderToneEvents gives
// for the whole tone log and the run's length.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/tone_synth.h"
#include "platform/virtual/virtual_machine.h"
#include "tools/wormsim/output_file.h"

namespace recorder {

class WavRecording {
public:
    // Writes a provisional header to `file` (opened); its sizes are set by finish().
    explicit WavRecording(OutputFile& file);

    // The next change of the tone output, in time order.
    void add(const platform::virt::ToneEvent& event);
    // Renders the sound up to the end of the run and writes the header's sizes.
    void finish(std::uint64_t endUnits);

private:
    void applyHeldChanges();
    // Renders the synthesiser up to `synthSamples` and writes what lies past its delay.
    void renderTo(std::uint64_t synthSamples);

    OutputFile& file_;
    platform::ToneSynth synth_;
    std::uint64_t synthSamples_ = 0;
    // The changes at the latest sample position: a change at the run's very last sample is left out of the sound,
    // so they are applied only once a later sample is wanted.
    std::vector<platform::virt::ToneEvent> held_;
    std::uint64_t heldSample_ = 0;
    std::vector<std::int16_t> samples_;
    std::vector<char> bytes_;
};

}  // namespace recorder
