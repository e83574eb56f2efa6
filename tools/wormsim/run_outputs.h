// Everything a run writes: the trace and the sound as the run goes, the screenshots at their times and at the end.
// Each output is put in place only when it is whole (OutputFile); one that fails leaves nothing behind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/virtual/virtual_machine.h"
#include "tools/wormsim/command_line.h"
#include "tools/wormsim/gif_recording.h"
#include "tools/wormsim/output_file.h"
#include "tools/wormsim/video_recording.h"
#include "tools/wormsim/wav_recording.h"

namespace recorder {

class RunOutputs {
public:
    explicit RunOutputs(const Options& options);
    ~RunOutputs();

    // Opens the outputs written during the run; false when one cannot be opened (errors() says why).
    [[nodiscard]] bool open();

    [[nodiscard]] bool tracing() const { return trace_ != nullptr; }
    // The trace, or a stream that drops everything when there is none.
    [[nodiscard]] std::ostream& trace();
    [[nodiscard]] bool recordsTones() const { return tones_ != nullptr || wav_ != nullptr || video_ != nullptr; }
    void addToneEvent(const platform::ToneEvent& event);
    [[nodiscard]] bool takesTimedScreenshots() const { return !options_.timedPngs.empty() || gif_ || video_; }
    // Takes the timed screenshots and the clips' frames that are due at a call starting at `nowUnits`; gives the time of the next one
    // (platform::virt::kNoLimit when none is left), until which nothing is due.
    std::uint64_t atCallStart(std::uint64_t nowUnits, const platform::IndexedPixels& pixels);
    // Writes the rest at the end of the run and puts every output in place; false when any failed.
    [[nodiscard]] bool finish(std::uint64_t endUnits, const platform::IndexedPixels& pixels);

    // One line for each output that failed.
    [[nodiscard]] const std::vector<std::string>& errors() const { return errors_; }

private:
    void writePng(const std::string& path, const platform::IndexedPixels& pixels);
    void commit(std::unique_ptr<OutputFile>& file);

    Options options_;
    std::unique_ptr<OutputFile> trace_;
    std::unique_ptr<OutputFile> tones_;
    std::unique_ptr<OutputFile> wavFile_;
    std::unique_ptr<WavRecording> wav_;
    std::unique_ptr<OutputFile> gifFile_;
    std::unique_ptr<GifRecording> gif_;
    std::unique_ptr<OutputFile> videoFile_;
    std::unique_ptr<VideoRecording> video_;
    std::ostream noTrace_{nullptr};
    std::vector<std::string> errors_;
};

}  // namespace recorder
