/*
 * Plays a tone sequence through a real SdlAudio whose output goes to a file, then loads that file
 * as samples. The driver and file name are passed in environment variables, so they must be set
 * before the device opens, and the file is read only once the SdlAudio is gone.
 */
#include "tests/platform/sdl/disk_capture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/sdl/sdl_audio.h"

namespace audio_test {

void useDiskDriver(const std::filesystem::path& file) {
    useAudioDriver("disk");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

void useAudioDriver(const char* driverName) { setenv("SDL_AUDIODRIVER", driverName, 1); }

std::vector<std::int16_t> readRawSamples(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The division drops an odd last byte: 5 bytes give 2 samples.
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

DiskCapture playOnDiskDriver(const std::filesystem::path& file, std::span<const SequencedTone> tones) {
    DiskCapture capture;
    useDiskDriver(file);
    {
        // Declared before audio and so destroyed after it, since the writer holds a reference to
        // it.
        std::vector<std::string> diagnostics;
        platform::sdl::SdlAudio audio([&](std::string_view line) { diagnostics.emplace_back(line); });
        if (!audio.open()) {
            capture.problem = diagnostics.empty() ? "no sound" : diagnostics.front();
            return capture;
        }
        capture.bufferSamples = audio.bufferSamples();
        ToneSequencer sequencer(
            audio.toneOutput(), [&audio] { audio.stopMusicTicks(); },
            std::vector<SequencedTone>(tones.begin(), tones.end()));
        sequencer.begin();
        audio.startMusicTicks(sequencer);
        if (!sequencer.waitUntilFinished(std::chrono::seconds(20))) {
            // The sequencer is destroyed before audio, so the ticks that call it must end first.
            audio.stopMusicTicks();
            capture.problem = "the sequence did not finish within 20 s";
            return capture;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60));  // a few buffers of silence after the end
        // A timer carries the ticks on when the device is lost, so a finished sequence alone does
        // not prove a full recording.
        if (!audio.soundIsOn()) {
            capture.problem = diagnostics.empty() ? "the sound was lost" : diagnostics.front();
            return capture;
        }
    }  // closing the device finishes the file
    capture.samples = readRawSamples(file);
    capture.played = true;
    return capture;
}

}  // namespace audio_test
