// The web backend's sound: the tone output and the music tick, rendered ahead of the page's audio output.
//
// The page plays what it is given (an audio worklet behind a queue); the program's own turns call renderAhead(),
// which renders until the output holds kLeadSamples beyond what it has played. The music tick runs inside that
// rendering, as in the desktop's audio callback: tick k of a run falls on sample toneSamplePosition(k * 2048) after
// the sample at which the run started, so tone calls made by the tick sink land on that tick's sample, and tone
// calls from the program take effect at the next sample to be rendered. Everything runs in the program's one flow
// of control, so holding the ticks only has to keep renderAhead() from running inside the held step.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform/platform.h"
#include "platform/tone_synth.h"

namespace platform::web {

class WebSound final : public ToneOutput {
public:
    // 50 ms at 48 kHz: the program gives the browser its turn every few milliseconds, so the output never runs dry
    // while the page is in front.
    static constexpr std::uint64_t kLeadSamples = 2400;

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

    // Renders (with the ticks that fall in it) until kLeadSamples beyond `playedSamples`. A held tick source
    // renders nothing; an output that has fallen far behind (a page in the background) skips ahead, so the ticks
    // do not come all at once.
    void renderAhead(std::uint64_t playedSamples);

    [[nodiscard]] std::uint64_t renderedSamples() const { return synth_.samplePosition() + skippedSamples_; }

private:
    static constexpr std::size_t kPieceSamples = 512;

    SampleQueue queue_;
    ToneSynth synth_;
    MusicTickSink* sink_ = nullptr;
    std::uint64_t ticksDone_ = 0;
    std::uint64_t tickOriginSample_ = 0;  // synth sample at which the current run of ticks started
    std::uint64_t skippedSamples_ = 0;    // output samples never rendered (the page was held up)
    unsigned holdDepth_ = 0;
};

}  // namespace platform::web
