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
        synth_.renderWithEvents(
            std::span<std::int16_t>(piece.data(), count),
            [&] {
                if (sink_ == nullptr) return std::numeric_limits<std::uint64_t>::max();
                return tickOriginSample_ + toneSamplePosition((ticksDone_ + 1) * kUnitsPerMusicTick);
            },
            [&] {
                ++ticksDone_;
                sink_->musicTick();
            });
        queue_(std::span<const std::int16_t>(piece.data(), count));
    }
}

}  // namespace platform::web
