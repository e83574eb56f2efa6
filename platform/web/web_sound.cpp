#include "platform/web/web_sound.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "platform/time_units.h"

namespace platform::web {

namespace {
// Behind by more than this (a second), the output starts afresh from where it is instead of catching up.
constexpr std::uint64_t kCatchUpLimitSamples = kToneSampleRateHz;
}  // namespace

WebSound::WebSound(SampleQueue queue) : queue_(std::move(queue)) {}

void WebSound::startMusicTicks(MusicTickSink& sink) {
    sink_ = &sink;
    ticksDone_ = 0;
    // Inside a tick this is that tick's sample; elsewhere the next sample to be rendered.
    tickOriginSample_ = synth_.samplePosition();
}

void WebSound::renderAhead(std::uint64_t playedSamples) {
    if (holdDepth_ > 0) return;
    if (playedSamples > renderedSamples() + kCatchUpLimitSamples) {
        skippedSamples_ = playedSamples - synth_.samplePosition();
    }
    const std::uint64_t target = playedSamples + kLeadSamples;
    std::array<std::int16_t, kPieceSamples> piece{};
    while (renderedSamples() < target) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), target - renderedSamples()));
        std::span<std::int16_t> out(piece.data(), count);
        while (!out.empty()) {
            std::uint64_t tickSample = std::numeric_limits<std::uint64_t>::max();
            if (sink_ != nullptr) {
                tickSample = tickOriginSample_ + toneSamplePosition((ticksDone_ + 1) * kUnitsPerMusicTick);
            }
            const std::size_t rendered = synth_.renderUpTo(out, tickSample);
            const bool tickInPiece = rendered < out.size();
            out = out.subspan(rendered);
            if (tickInPiece) {
                ++ticksDone_;
                // Tone calls from inside the tick land on this very sample.
                sink_->musicTick();
            }
        }
        queue_(std::span<const std::int16_t>(piece.data(), count));
    }
}

}  // namespace platform::web
