#include "tools/wormsim/wav_recording.h"

#include <algorithm>

#include "platform/wav_writer.h"

namespace recorder {

namespace {

constexpr std::size_t kBlockSamples = 16384;
constexpr std::uint64_t kDelaySamples = platform::ToneSynth::kOutputDelaySamples;
constexpr std::uint64_t kMaxSamples = platform::kWavMaxDataBytes / 2;

}  // namespace

WavRecording::WavRecording(OutputFile& file) : file_(file), samples_(kBlockSamples), bytes_(2 * kBlockSamples) {
    // A pipe cannot be rewritten at the end: it keeps this header, whose largest sizes say "to the end of the data".
    const auto header = platform::wavHeader(static_cast<std::uint32_t>(platform::kWavMaxDataBytes));
    file_.stream().write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
}

void WavRecording::add(const platform::virt::ToneEvent& event) {
    const std::uint64_t sample = platform::toneSamplePosition(event.atUnits);
    if (!held_.empty() && sample > heldSample_) applyHeldChanges();
    if (held_.empty()) {
        renderTo(sample);
        heldSample_ = sample;
    }
    held_.push_back(event);
}

void WavRecording::finish(std::uint64_t endUnits) {
    const std::uint64_t sampleCount = platform::toneSamplePosition(endUnits);
    if (!held_.empty() && heldSample_ < sampleCount) applyHeldChanges();
    renderTo(sampleCount + kDelaySamples);
    if (file_.failed() || !file_.stream()) return;  // commit() reports it
    const std::uint64_t dataBytes = 2 * (synthSamples_ - kDelaySamples);
    file_.rewrite(0, platform::wavHeader(static_cast<std::uint32_t>(dataBytes)));
}

void WavRecording::applyHeldChanges() {
    for (const auto& event : held_) {
        switch (event.kind) {
        case platform::virt::ToneEvent::Kind::Divisor: synth_.setToneDivisor(event.divisor); break;
        case platform::virt::ToneEvent::Kind::SpeakerOn: synth_.speakerOn(); break;
        case platform::virt::ToneEvent::Kind::SpeakerOff: synth_.speakerOff(); break;
        }
    }
    held_.clear();
}

void WavRecording::renderTo(std::uint64_t synthSamples) {
    if (file_.failed() || !file_.stream()) return;  // nothing more can reach the file
    if (synthSamples > kMaxSamples + kDelaySamples) {
        file_.fail("the sound is longer than a WAV file can hold");
        return;
    }
    while (synthSamples_ < synthSamples) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSamples, synthSamples - synthSamples_));
        synth_.render(std::span(samples_.data(), count));
        // The first samples of the synthesiser are its delay, not part of the sound.
        const std::size_t skipped =
            synthSamples_ >= kDelaySamples
                ? 0
                : static_cast<std::size_t>(std::min<std::uint64_t>(count, kDelaySamples - synthSamples_));
        std::size_t byte = 0;
        for (std::size_t i = skipped; i < count; ++i) {  // little-endian whatever the machine is
            const auto value = static_cast<std::uint16_t>(samples_[i]);
            bytes_[byte++] = static_cast<char>(value & 0xFFu);
            bytes_[byte++] = static_cast<char>(value >> 8);
        }
        file_.stream().write(bytes_.data(), static_cast<std::streamsize>(byte));
        synthSamples_ += count;
    }
}

}  // namespace recorder
