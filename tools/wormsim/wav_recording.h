// The run's sound as a WAV file, rendered while the run goes (ToneSamples): the samples go to the file as the tone
// changes come, so memory stays the same however long the run is.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/virtual/virtual_machine.h"
#include "tools/wormsim/output_file.h"
#include "tools/wormsim/tone_samples.h"

namespace recorder {

class WavRecording {
public:
    // Writes a provisional header to `file` (opened); its sizes are set by finish().
    explicit WavRecording(OutputFile& file);

    // The next change of the tone output, in time order.
    void add(const platform::ToneEvent& event) { samples_.add(event); }
    // Renders the sound up to the end of the run and writes the header's sizes.
    void finish(std::uint64_t endUnits);

private:
    bool write(std::span<const std::int16_t> samples);

    OutputFile& file_;
    ToneSamples samples_;
    std::vector<char> bytes_;
};

}  // namespace recorder
