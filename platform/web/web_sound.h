// The web backend's sound: the tone output and the music tick, rendered just ahead of the page's audio output.
//
// The page plays what it is given (an audio worklet behind a queue); the program's own flow renders, in pieces of at
// most kPieceSamples, while the output holds less than the lead beyond what it has played (a longer one while music
// plays). The music tick runs inside that rendering (platform::TickedSynth: tick k of a run falls on sample
// toneSamplePosition(k * 2048) after the sample at which the run started), and a piece ends at each tick, so tone
// calls made by the tick sink land on that tick's sample, and the program looks at what a tick changed (a note ended,
// the music stopped) before the next tick comes: its tone calls then take effect on the sample after that tick. So
// every tick gives the program its turn, and a tick's AfterTick::ProgramMayAct asks for nothing more. Everything runs
// in the program's one flow of control, so holding the ticks only has to keep the rendering from running inside the
// held step.
//
// While nothing sounds and no tick runs (before the first tune, and between runs of the music) what is rendered
// ahead is idle silence. A sound that begins after it would be heard only after that silence, the lead later than
// needed, so the output is told how many of the last samples it was given are idle silence (takeBack): it drops
// those it has not played yet, if it holds nothing else before the sound, and the sound follows at once (the page's
// side: web/site/worm_host.js). Silence inside a run of ticks (a rest between notes) is never idle, and neither is
// the tail of the speaker's switch off.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/platform.h"
#include "platform/ticked_synth.h"
#include "platform/tone_synth.h"

namespace platform::web {

class WebSound final : public ToneOutput {
public:
    // 5.3 ms at 48 kHz: short enough that a tone call waits little for its piece.
    static constexpr std::uint64_t kPieceSamples = 256;
    // 21 ms: what the output holds beyond its play position before nothing more is rendered. Enough for a frame
    // of the page (16.7 ms) in which the program's flow does not run, and a render quantum of the worklet; little
    // enough that a key's sound follows soon. (The page may ask for more after gaps: worm_host.js.)
    static constexpr std::uint64_t kLeadSamples = 1024;
    // 43 ms while music plays: a tune's notes were queued when the program asked for it, so holding more of them
    // costs no key its response, and a page held up for a moment under load (a late timer, a busy frame) keeps
    // the tune whole.
    static constexpr std::uint64_t kMusicLeadSamples = 2048;

    // After the speaker's switch off its band-limited step still sounds for this many samples (the synthesiser's
    // delay and the step's half beyond it): only the samples after them are idle silence.
    static constexpr std::uint64_t kSwitchOffTailSamples = 2 * ToneSynth::kOutputDelaySamples + 2;

    // `queue` receives each rendered piece of samples, in order.
    using SampleQueue = std::function<void(std::span<const std::int16_t>)>;
    // `takeBack` is told, as a sound begins after idle silence, how many of the last samples queued are that
    // silence (called before the sound's first sample is queued; never with 0).
    using SilenceTakeBack = std::function<void(std::uint64_t idleSamples)>;
    explicit WebSound(SampleQueue queue, SilenceTakeBack takeBack = {});

    // --- ToneOutput ---
    void setToneDivisor(std::uint16_t divisor) override { synth_.setToneDivisor(divisor); }
    void speakerOn() override;
    void speakerOff() override;

    // --- The music tick ---
    void startMusicTicks(MusicTickSink& sink);
    void stopMusicTicks();
    void holdTicks() { ++holdDepth_; }
    void releaseTicks() { --holdDepth_; }

    // Renders pieces until the lead (kLeadSamples, or kMusicLeadSamples while the ticks run) beyond `playedSamples`,
    // but stops after a piece that ended at a tick, so that the program looks at what the tick changed before more
    // ticks come. A held tick source renders nothing; an output that has fallen far behind skips ahead, so the ticks
    // do not come all at once.
    void renderAhead(std::uint64_t playedSamples);
    // Renders one piece if the output is due for one (as renderAhead would); returns whether it did. A waiting
    // program renders piece by piece and looks at what it waits for after each.
    bool renderPieceIfDue(std::uint64_t playedSamples);
    // The milliseconds until the output is due for its next piece at `playedSamples` (0 when it is due now).
    [[nodiscard]] double msUntilDue(std::uint64_t playedSamples) const;
    // At the end: one more piece, so the last change's band-limited step is heard whole.
    void finish();

    [[nodiscard]] std::uint64_t renderedSamples() const { return synth_.samplePosition() + skippedSamples_; }

private:
    [[nodiscard]] std::uint64_t leadSamples() const { return synth_.ticking() ? kMusicLeadSamples : kLeadSamples; }
    [[nodiscard]] bool due(std::uint64_t playedSamples) const {
        return renderedSamples() < playedSamples + leadSamples();
    }
    void catchUp(std::uint64_t playedSamples);
    // Renders up to the next tick and makes it, or kPieceSamples when no tick comes in them; returns whether a
    // tick came.
    [[nodiscard]] bool renderPiece();
    // A sound may begin: idle silence queued before it is offered back.
    void leaveIdle();
    // Silence from here on (after the switch off's tail) is idle, if nothing sounds and no tick runs.
    void becomeIdleIfQuiet();

    SampleQueue queue_;
    SilenceTakeBack takeBack_;
    TickedSynth synth_;
    bool speakerOn_ = false;
    // The synthesiser's sample from which everything rendered is idle silence; none while a sound or a tick may run.
    std::optional<std::uint64_t> idleFromSample_ = 0;
    std::uint64_t skippedSamples_ = 0;  // output samples never rendered (the page was held up)
    unsigned holdDepth_ = 0;
};

}  // namespace platform::web
