#include "platform/ticked_synth.h"

#include "platform/time_units.h"

namespace platform {

void TickedSynth::startTicks(MusicTickSink& sink) {
    sink_ = &sink;
    ticksDone_ = 0;
    originTicks_ = 0;
    // Inside a tick this is that tick's sample.
    tickOriginSample_ = synth_.samplePosition();
}

AfterTick TickedSynth::makeTick() {
    ++ticksDone_;
    return sink_->musicTick();
}

void TickedSynth::moveTickOrigin() {
    originTicks_ = ticksDone_;
    tickOriginSample_ = synth_.samplePosition();
}

std::uint64_t TickedSynth::nextTickSample() const {
    if (sink_ == nullptr) return std::numeric_limits<std::uint64_t>::max();
    return tickOriginSample_ + toneSamplePosition((ticksSinceOrigin() + 1) * kUnitsPerMusicTick);
}

TickedSynth::Piece TickedSynth::renderToNextTick(std::span<std::int16_t> out) {
    const std::size_t rendered = synth_.renderUpTo(out, nextTickSample());
    if (rendered == out.size()) return {rendered, std::nullopt};
    // The tick falls inside: what it changes sounds from its own sample on.
    return {rendered, makeTick()};
}

}  // namespace platform
