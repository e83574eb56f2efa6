/*
 * Turns timed tone changes into blocks of samples for the sink. Changes at the latest sample
 * position wait in held_ while the synthesiser stands at that position; a later position applies
 * them in order and then renders up to it. Once the sink refuses a block, nothing more is
 * rendered.
 */
#include "tools/wormsim/tone_samples.h"

#include <algorithm>

namespace recorder {

namespace {

constexpr std::size_t kBlockSamples = 16384;
constexpr std::uint64_t kDelaySamples = platform::ToneSynth::kOutputDelaySamples;

}  // namespace

ToneSamples::ToneSamples(Sink sink) : sink_(std::move(sink)), samples_(kBlockSamples) {}

void ToneSamples::add(const platform::ToneEvent& event) {
    const std::uint64_t sample = platform::toneSamplePosition(event.atUnits);
    // Changes falling on the same sample are only collected; a later one first makes the held ones
    // sound.
    if (!held_.empty() && sample > heldSample_) applyHeldChanges();
    if (held_.empty()) {
        renderTo(sample);
        heldSample_ = sample;
    }
    held_.push_back(event);
}

void ToneSamples::renderUntil(std::uint64_t units) {
    const std::uint64_t sample = platform::toneSamplePosition(units);
    if (!held_.empty() && sample > heldSample_) applyHeldChanges();
    renderTo(sample);
}

void ToneSamples::finish(std::uint64_t endUnits) {
    const std::uint64_t sampleCount = platform::toneSamplePosition(endUnits);
    if (!held_.empty() && heldSample_ < sampleCount) applyHeldChanges();
    // The extra samples make up for those dropped at the start, so the sink gets sampleCount in
    // all.
    renderTo(sampleCount + kDelaySamples);
}

void ToneSamples::applyHeldChanges() {
    for (const auto& event : held_) {
        switch (event.kind) {
        case platform::ToneEventKind::SetToneDivisor: synth_.setToneDivisor(event.divisor); break;
        case platform::ToneEventKind::SpeakerOn: synth_.speakerOn(); break;
        case platform::ToneEventKind::SpeakerOff: synth_.speakerOff(); break;
        }
    }
    held_.clear();
}

void ToneSamples::renderTo(std::uint64_t synthSamples) {
    while (!stopped_ && synthSamples_ < synthSamples) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSamples, synthSamples - synthSamples_));
        synth_.render(std::span(samples_.data(), count));
        // The first samples of the synthesiser are its delay, not part of the sound.
        const std::size_t skipped =
            synthSamples_ >= kDelaySamples
                ? 0
                : static_cast<std::size_t>(std::min<std::uint64_t>(count, kDelaySamples - synthSamples_));
        // Counts the dropped samples too. With a delay of 10, a first block of 100 passes on 90.
        synthSamples_ += count;
        if (skipped == count) continue;
        const std::span<const std::int16_t> block(samples_.data() + skipped, count - skipped);
        if (!sink_(block)) {
            stopped_ = true;
            return;
        }
        given_ += block.size();
    }
}

}  // namespace recorder
