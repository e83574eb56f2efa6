// The run as an animated GIF, written as the run goes: memory stays the same however long the run is.
//
// Frame k is the screen at k / rate seconds, as --png-at would give it. The colours are the palette's 16 in one
// global table; each frame stores only the rectangle in which it differs from the one before, over which it is laid
// (nothing is disposed of); a frame that changes nothing is not stored: the frame before it stays up longer. A
// frame's delay runs to the next stored frame, in hundredths rounded from the frames' exact times, so the delays
// add up to the run's length to the hundredth whatever the rate; the GIF loops for ever.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen_buffer.h"
#include "tools/wormsim/frame_clock.h"
#include "tools/wormsim/output_file.h"

struct GifFileType;

namespace recorder {

inline constexpr unsigned kDefaultGifFramesPerSecond = 25;
inline constexpr unsigned kMaxGifFramesPerSecond = 50;  // GIF's delays are in hundredths; browsers slow shorter ones

class GifRecording {
public:
    // Writes the GIF's header to `file` (opened). `scale` is 1 to 4, the rate 1 to kMaxGifFramesPerSecond.
    GifRecording(OutputFile& file, int scale, unsigned framesPerSecond);
    ~GifRecording();
    GifRecording(const GifRecording&) = delete;
    GifRecording& operator=(const GifRecording&) = delete;

    // The time of the next frame; nothing is due before it.
    [[nodiscard]] std::uint64_t nextFrameUnits() const { return clock_.nextFrameUnits(); }
    // Takes every frame due at a call that starts at `nowUnits`: they all show `pixels`.
    void atCallStart(std::uint64_t nowUnits, const platform::IndexedPixels& pixels);
    // Takes the frames before the end, which show the screen as the run left it, and writes the GIF's end.
    void finish(std::uint64_t endUnits, const platform::IndexedPixels& pixels);

private:
    struct Rectangle {
        int left = 0, top = 0, width = 0, height = 0;
    };

    void takeFrame(const platform::IndexedPixels& pixels);
    void writePending(std::uint64_t delayHundredths);
    void writeFrame(const Rectangle& area, std::uint16_t delayHundredths);
    [[nodiscard]] bool writing() const;
    void failWith(int gifError);

    OutputFile& file_;
    int scale_;
    FrameClock clock_;
    GifFileType* gif_ = nullptr;
    // The screen as a viewer shows it once the pending frame is up.
    platform::IndexedPixels shown_{};
    // The last frame that changed something, not yet written: its delay is known only when the next one comes.
    bool pending_ = false;
    Rectangle pendingArea_;
    std::uint64_t pendingStartHundredths_ = 0;
    bool wroteFrame_ = false;
    std::vector<std::uint8_t> row_;
};

}  // namespace recorder
