// Writes 16-bit mono PCM samples as a WAV file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/tone_synth.h"

namespace platform {

struct WavWriteResult {
    bool ok = true;
    // When !ok: one line for the user naming the file and what went wrong.
    std::string errorMessage;

    explicit operator bool() const { return ok; }
};

inline constexpr std::size_t kWavHeaderBytes = 44;
// The most sample bytes the format's 32-bit sizes can describe.
inline constexpr std::uint64_t kWavMaxDataBytes = 0xFFFFFFFFull - (kWavHeaderBytes - 8);

// The header of a 16-bit mono PCM WAV file whose samples take `dataBytes` (at most kWavMaxDataBytes).
[[nodiscard]] std::array<unsigned char, kWavHeaderBytes> wavHeader(std::uint32_t dataBytes,
                                                                   std::uint32_t sampleRateHz = kToneSampleRateHz);

// Writes `samples` to `path` (replacing the file) as a RIFF WAV file of 16-bit signed mono PCM at `sampleRateHz`.
// Every failure is reported: the file cannot be created, a write fails (a full disk, too), the file cannot be
// closed, or the samples are too many for the format's 32-bit sizes.
[[nodiscard]] WavWriteResult writeWavFile(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                                          std::uint32_t sampleRateHz = kToneSampleRateHz);

}  // namespace platform
