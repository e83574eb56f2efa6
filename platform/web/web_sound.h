// The web backend's sound: the tone output and the music tick, rendered just ahead of the page's audio output.
//
// The page plays what it is given (an audio worklet behind a queue); the program's own flow renders, in whole
// pieces of kPieceSamples, while the output holds less than kLeadSamples beyond what it has played. The music tick
// runs inside that rendering, as in the desktop's audio callback: tick k of a run falls on sample
// toneSamplePosition(k * 2048) after the sample at which the run started, so tone calls made by the tick sink land
// on that tick's sample, and tone calls from the program take effect at the start of the next piece, as the
// desktop's take effect at the start of its next buffer. Pieces start at whole multiples of kPieceSamples, so a run
// of ticks starts on one and the program's calls after a tick land where the desktop's would. Everything runs in
// the program's one flow of control, so holding the ticks only has to keep the rendering from running inside the
// held step.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform/platform.h"
#include "platform/tone_synth.h"

namespace platform::web {

class WebSound final : public ToneOutput {
public:
    // 5.3 ms at 48 kHz: the desktop's buffer (512 samples) divides by it, and it is short enough that a tone call
    // waits little for its piece.
    static constexpr std::uint64_t kPieceSamples = 256;
    // 16 ms: what the output holds beyond its play position before nothing more is rendered. Enough for a frame
    // of the page in which the program's flow does not run; little enough that a key's sound follows soon.
    static constexpr std::uint64_t kLeadSamples = 768;

    // `queue` receives each rendered piece of samples, in order.
    using SampleQueue = std::function<void(std::span<const std::int16_t>)>;
    explicit WebSound(SampleQueue queue);

    // --- ToneOutput ---
    void setToneDivisor(std::uint16_t divisor) override { synth_.setToneDivisor(divisor); }
    void speakerOn() override { synth_.speakerOn(); }
    void speakerOff() override { synth_.speakerOff(); }

    // --- The music tick ---
    void startMusicTicks(MusicTickSink& sink);
    void stopMusicTicks() { sink_ = nullptr; }
    void holdTicks() { ++holdDepth_; }
    void releaseTicks() { --holdDepth_; }

    // Renders (with the ticks that fall in it) whole pieces until kLeadSamples beyond `playedSamples`. A held
    // tick source renders nothing; an output that has fallen far behind skips ahead, so the ticks do not come all
    // at once.
    void renderAhead(std::uint64_t playedSamples);
    // Renders one piece if the output is due for one (as renderAhead would); returns whether it did. A waiting
    // program renders piece by piece and looks at what it waits for after each, as the desktop's program is woken
    // by the tick in its audio callback.
    bool renderPieceIfDue(std::uint64_t playedSamples);
    // The milliseconds until the output is due for its next piece at `playedSamples` (0 when it is due now).
    [[nodiscard]] double msUntilDue(std::uint64_t playedSamples) const;
    // At the end: one more piece, so the last change's band-limited step is heard whole.
    void finish();

    [[nodiscard]] std::uint64_t renderedSamples() const { return synth_.samplePosition() + skippedSamples_; }

private:
    [[nodiscard]] bool due(std::uint64_t playedSamples) const {
        return renderedSamples() < playedSamples + kLeadSamples;
    }
    void catchUp(std::uint64_t playedSamples);
    void renderPiece();

    SampleQueue queue_;
    ToneSynth synth_;
    MusicTickSink* sink_ = nullptr;
    std::uint64_t ticksDone_ = 0;
    std::uint64_t tickOriginSample_ = 0;  // synth sample at which the current run of ticks started
    std::uint64_t skippedSamples_ = 0;    // output samples never rendered (the page was held up)
    unsigned holdDepth_ = 0;
};

}  // namespace platform::web
