// tone_probe CAPTURE_FILE: plays the title tune's tones through the real SdlAudio on SDL's "disk" audio driver,
// then measures the captured samples: each note's pitch against 1193180 / divisor, and its start and length against
// its ticks. Prints the table; the exit status is 0 when every pitch is within 0.5 Hz and every start and length
// within 2 ms, 1 otherwise.
#include <cstdio>
#include <iostream>

#include "platform/tone_synth.h"
#include "tests/platform/sdl/disk_capture.h"
#include "tests/platform/tone_analysis.h"

namespace {

constexpr double kPitchToleranceHz = 0.5;
constexpr double kTimeToleranceMs = 2.0;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tone_probe CAPTURE_FILE\n";
        return 2;
    }
    const std::vector<audio_test::SequencedTone> tones = audio_test::titleTuneTones();
    const audio_test::DiskCapture capture = audio_test::playOnDiskDriver(argv[1], tones);
    if (!capture.played) {
        std::cerr << "tone_probe: " << capture.problem << "\n";
        return 1;
    }
    const auto measured =
        audio_test::measureTones(capture.samples, platform::kToneSampleRateHz, platform::kDefaultToneAmplitude / 2);
    const auto comparison = audio_test::compareWithSequence(measured, tones, platform::kToneSampleRateHz);
    std::cout << "tone_probe: " << capture.samples.size() << " samples captured through the disk driver ("
              << capture.bufferSamples << " a buffer), " << measured.size() << " tones found\n";
    if (comparison.empty()) {
        std::cerr << "tone_probe: expected 7 tones\n";
        return 1;
    }
    audio_test::printComparison(std::cout, comparison);
    const audio_test::LargestErrors largest = audio_test::largestErrors(comparison);
    const bool good = largest.pitchHz <= kPitchToleranceHz && largest.startMs <= kTimeToleranceMs &&
                      largest.lengthMs <= kTimeToleranceMs;
    std::cout << (good ? "tone_probe: within 0.5 Hz and 2 ms\n" : "tone_probe: OUT OF TOLERANCE\n");
    return good ? 0 : 1;
}
