#include "tools/wormsim/wav_recording.h"

#include "platform/wav_writer.h"

namespace recorder {

namespace {

constexpr std::uint64_t kMaxSamples = platform::kWavMaxDataBytes / 2;

}  // namespace

WavRecording::WavRecording(OutputFile& file)
    : file_(file), samples_([this](std::span<const std::int16_t> block) { return write(block); }) {
    // A pipe cannot be rewritten at the end: it keeps this header, whose largest sizes say "to the end of the data".
    const auto header = platform::wavHeader(static_cast<std::uint32_t>(platform::kWavMaxDataBytes));
    file_.stream().write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
}

void WavRecording::finish(std::uint64_t endUnits) {
    samples_.finish(endUnits);
    if (file_.failed() || !file_.stream()) return;  // commit() reports it
    const std::uint64_t dataBytes = 2 * samples_.samplesGiven();
    file_.rewrite(0, platform::wavHeader(static_cast<std::uint32_t>(dataBytes)));
}

bool WavRecording::write(std::span<const std::int16_t> samples) {
    if (file_.failed() || !file_.stream()) return false;  // nothing more can reach the file
    if (samples_.samplesGiven() + samples.size() > kMaxSamples) {
        file_.fail("the sound is longer than a WAV file can hold");
        return false;
    }
    bytes_.resize(2 * samples.size());
    std::size_t byte = 0;
    for (const std::int16_t sample : samples) {  // little-endian whatever the machine is
        const auto value = static_cast<std::uint16_t>(sample);
        bytes_[byte++] = static_cast<char>(value & 0xFFu);
        bytes_[byte++] = static_cast<char>(value >> 8);
    }
    file_.stream().write(bytes_.data(), static_cast<std::streamsize>(byte));
    return true;
}

}  // namespace recorder
