#include "platform/web/web_sound.h"

#include <array>
#include <utility>

namespace platform::web {

namespace {
// Behind by more than this (a second), the output starts afresh from where it is instead of catching up.
constexpr std::uint64_t kCatchUpLimitSamples = kToneSampleRateHz;
}  // namespace

WebSound::WebSound(SampleQueue queue, SilenceTakeBack takeBack)
    : queue_(std::move(queue)), takeBack_(std::move(takeBack)) {}

void WebSound::speakerOn() {
    leaveIdle();
    synth_.speakerOn();
    speakerOn_ = true;
}

void WebSound::speakerOff() {
    synth_.speakerOff();
    speakerOn_ = false;
    becomeIdleIfQuiet();
}

void WebSound::startMusicTicks(MusicTickSink& sink) {
    leaveIdle();
    synth_.startTicks(sink);
}

void WebSound::stopMusicTicks() {
    synth_.stopTicks();
    becomeIdleIfQuiet();
}

void WebSound::leaveIdle() {
    if (!idleFromSample_) return;
    const std::uint64_t at = synth_.samplePosition();
    if (at > *idleFromSample_ && takeBack_) takeBack_(at - *idleFromSample_);
    idleFromSample_.reset();
}

void WebSound::becomeIdleIfQuiet() {
    if (speakerOn_ || synth_.ticking() || idleFromSample_) return;
    idleFromSample_ = synth_.samplePosition() + kSwitchOffTailSamples;
}

void WebSound::catchUp(std::uint64_t playedSamples) {
    if (playedSamples > renderedSamples() + kCatchUpLimitSamples) {
        skippedSamples_ += playedSamples - renderedSamples();
    }
}

bool WebSound::renderPiece() {
    std::array<std::int16_t, kPieceSamples> piece{};
    // The piece ends at the tick, if one falls in it: what the tick changes sounds from its own sample on, and the
    // program has its turn before the next.
    const TickedSynth::Piece rendered = synth_.renderToNextTick(std::span<std::int16_t>(piece));
    if (rendered.samples > 0) queue_(std::span<const std::int16_t>(piece.data(), rendered.samples));
    return rendered.tick.has_value();
}

void WebSound::renderAhead(std::uint64_t playedSamples) {
    if (holdDepth_ > 0) return;
    catchUp(playedSamples);
    while (due(playedSamples)) {
        if (renderPiece()) return;
    }
}

bool WebSound::renderPieceIfDue(std::uint64_t playedSamples) {
    if (holdDepth_ > 0) return false;
    catchUp(playedSamples);
    if (!due(playedSamples)) return false;
    static_cast<void>(renderPiece());
    return true;
}

double WebSound::msUntilDue(std::uint64_t playedSamples) const {
    if (due(playedSamples)) return 0;
    const std::uint64_t ahead = renderedSamples() - playedSamples - leadSamples();
    return static_cast<double>(ahead + 1) * 1000.0 / kToneSampleRateHz;
}

void WebSound::finish() {
    if (holdDepth_ == 0) static_cast<void>(renderPiece());
}

}  // namespace platform::web
