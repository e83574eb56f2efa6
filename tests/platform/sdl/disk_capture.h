// The real sound path captured: SdlAudio on SDL's own "disk" audio driver, which writes every buffer the
// callback fills to a file as raw samples in the format opened (here 16-bit mono at 48 kHz).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tests/platform/tone_sequence.h"

namespace audio_test {

// Points SDL at the disk driver and the file; takes effect when SDL audio next starts.
void useDiskDriver(const std::filesystem::path& file);
// Points SDL at the named driver (such as "dummy").
void useAudioDriver(const char* driverName);

// The file as 16-bit samples of this machine's byte order (AUDIO_S16SYS).
[[nodiscard]] std::vector<std::int16_t> readRawSamples(const std::filesystem::path& file);

struct DiskCapture {
    bool played = false;  // the device opened and the sequence ran to its end
    std::string problem;  // why not
    std::uint16_t bufferSamples = 0;
    std::vector<std::int16_t> samples;
};

// Opens an SdlAudio on the disk driver writing to `file`, plays `tones` with a ToneSequencer on its music tick
// (the speaker switched on and the ticks started from this thread), waits for the end and a little silence,
// closes the device and reads the file.
[[nodiscard]] DiskCapture playOnDiskDriver(const std::filesystem::path& file, std::span<const SequencedTone> tones);

}  // namespace audio_test
