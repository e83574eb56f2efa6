// Which kind of video a file name asks for, by its extension (in any case): .mp4 is H.264 and AAC, which every
// browser and phone plays; .webm is VP9 and Opus; .mkv (Matroska) is H.264 and AAC as well.
#pragma once

#include <optional>
#include <string_view>

namespace recorder {

inline constexpr unsigned kDefaultVideoFramesPerSecond = 60;
inline constexpr unsigned kMaxVideoFramesPerSecond = 120;
inline constexpr int kDefaultVideoScale = 2;  // H.264's chroma subsampling smears single pixels at 1x

struct VideoContainer {
    const char* muxer;         // the container's name in libavformat
    const char* videoEncoder;  // the encoders' names in libavcodec
    const char* audioEncoder;
};

[[nodiscard]] std::optional<VideoContainer> videoContainerOf(std::string_view path);

}  // namespace recorder
