// Decodes a recorded video with FFmpeg's libraries for the tests: its streams, every frame's time, the pictures of
// chosen frames as RGB, and its sound as samples.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/wormsim/clip_reading.h"

namespace recorder_test {

struct VideoRead {
    std::string error;  // empty when the file was decoded whole
    std::string container, videoCodec, audioCodec, pixelFormat;
    int width = 0, height = 0;
    int frameRateNumerator = 0, frameRateDenominator = 1;
    double durationSeconds = 0;          // the container's
    std::vector<double> frameSeconds;    // the time of each decoded frame, in order
    std::map<int, RgbPicture> pictures;  // the frames asked for, by number
    int sampleRateHz = 0;
    std::vector<float> samples;  // the first channel, from the sound's start
    double soundStartSeconds = 0;
};

[[nodiscard]] VideoRead readVideo(const std::string& path, const std::set<int>& picturesWanted);

}  // namespace recorder_test
