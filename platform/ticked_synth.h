// The square-wave synthesiser with the music ticks on its own samples: what the desktop's audio callback and the
// web page's rendering share.
//
// Tick k of a run falls on sample tickOrigin + toneSamplePosition(k * kUnitsPerMusicTick), the fraction carried, so
// the ticks keep the PC timer's rate exactly however the samples are split into calls. Rendering stops on a tick's
// sample and makes the tick there, so tone calls the tick sink makes inside musicTick land on that very sample; a
// tone call made between renderings lands on the next sample rendered.
//
// The tick origin is the sample at which the run started (the tick's own sample when the run is started from inside
// a tick). Ticks made without samples (the desktop's timer, while there is no sound device) count in the run too;
// moveTickOrigin() then puts the next tick one tick after the next sample to be rendered.
//
// Not thread-safe: the backend holds its own lock (the desktop) or runs in one flow (the web page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "platform/platform.h"
#include "platform/tone_synth.h"

namespace platform {

class TickedSynth {
public:
    // What one call of renderToNextTick did: the samples it rendered, and the tick's answer when it ended at a tick.
    struct Piece {
        std::size_t samples = 0;
        std::optional<AfterTick> tick;
    };

    // --- The tone ---
    void setToneDivisor(std::uint16_t divisor) { synth_.setToneDivisor(divisor); }
    void speakerOn() { synth_.speakerOn(); }
    void speakerOff() { synth_.speakerOff(); }

    // --- The ticks ---
    // A new run: the first tick one tick after the next sample to be rendered. May be called from inside a tick.
    void startTicks(MusicTickSink& sink);
    // No tick comes after this. May be called from inside a tick.
    void stopTicks() { sink_ = nullptr; }
    [[nodiscard]] bool ticking() const { return sink_ != nullptr; }
    // Makes the next tick of the run now, without samples; the run must be ticking.
    AfterTick makeTick();
    // Ticks made in the run since its origin last moved (the timer counts its due times from it).
    [[nodiscard]] std::uint64_t ticksSinceOrigin() const { return ticksDone_ - originTicks_; }
    void moveTickOrigin();
    // The sample of the next tick, the largest value when the ticks do not run.
    [[nodiscard]] std::uint64_t nextTickSample() const;

    // --- Rendering ---
    // Renders the samples of `out` up to the next tick and makes the tick there, or all of `out` when no tick falls
    // in it.
    Piece renderToNextTick(std::span<std::int16_t> out);

    // Samples rendered so far.
    [[nodiscard]] std::uint64_t samplePosition() const { return synth_.samplePosition(); }

private:
    ToneSynth synth_;
    MusicTickSink* sink_ = nullptr;
    std::uint64_t ticksDone_ = 0;  // ticks of the current run
    // Tick originTicks_ + n is due n ticks after the sample tickOriginSample_.
    std::uint64_t originTicks_ = 0;
    std::uint64_t tickOriginSample_ = 0;
};

}  // namespace platform
