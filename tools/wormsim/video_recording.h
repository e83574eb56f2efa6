// The run as a video with its sound, written as the run goes through FFmpeg's libraries: memory stays the same
// however long the run is.
//
// Frame k is the screen at k / rate seconds, as --png-at would give it, every pixel a square of `scale`; the frames
// come at the fixed rate, each encoded, and the sound is the same samples as the WAV file's, encoded beside them.
// Both are timed from the run's start, the frames in frames and the sound in samples, so they stay in step however
// long the run. The bytes go through the output file (written whole or not at all); the containers seek back to
// finish their headers, which the output file's rewrite does.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/virtual/virtual_machine.h"
#include "tools/wormsim/frame_clock.h"
#include "tools/wormsim/output_file.h"
#include "tools/wormsim/tone_samples.h"
#include "tools/wormsim/video_container.h"

namespace recorder {

struct FfmpegLibrary;

class VideoRecording {
public:
    // Sets up the encoders and writes the container's header to `file` (opened); a failure is noted in the file.
    VideoRecording(OutputFile& file, const VideoContainer& container, int scale, unsigned framesPerSecond);
    ~VideoRecording();
    VideoRecording(const VideoRecording&) = delete;
    VideoRecording& operator=(const VideoRecording&) = delete;

    [[nodiscard]] std::uint64_t nextFrameUnits() const { return clock_.nextFrameUnits(); }
    // Encodes every frame due at a call that starts at `nowUnits` (they all show `pixels`), and the sound up to it.
    void atCallStart(std::uint64_t nowUnits, const platform::IndexedPixels& pixels);
    // The next change of the tone output, in time order.
    void addToneEvent(const platform::ToneEvent& event);
    // Encodes the frames before the end and the sound to the end, and finishes the container.
    void finish(std::uint64_t endUnits, const platform::IndexedPixels& pixels);

private:
    struct Codecs;

    void start(const VideoContainer& container, unsigned framesPerSecond);
    void encodeFrame(const platform::IndexedPixels& pixels);
    bool encodeSamples(std::span<const std::int16_t> samples);
    void encodeAudioFrame(std::size_t count);
    void writePackets(int stream);
    [[nodiscard]] bool working() const;
    void fail(const char* what, int error);

    OutputFile& file_;
    int scale_;
    FrameClock clock_;
    const FfmpegLibrary* ff_ = nullptr;
    std::unique_ptr<Codecs> codecs_;
    ToneSamples sound_;
    std::vector<std::int16_t> heldSamples_;  // fewer than an audio frame's, waiting for the rest
    std::uint64_t audioSamples_ = 0;         // encoded so far
    platform::IndexedPixels lastPixels_{};
    bool haveLastPixels_ = false;
    // The screen of a frame whose time is that of the latest call start, kept until the run goes past it.
    platform::IndexedPixels deferredPixels_{};
    bool deferred_ = false;
    std::vector<std::uint8_t> scaled_;
    bool failed_ = false;
};

}  // namespace recorder
