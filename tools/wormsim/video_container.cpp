/*
 * Finds the container by comparing the lower-cased text after the path's last dot with three known
 * extensions; any other text gives nullopt.
 */
#include "tools/wormsim/video_container.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace recorder {

std::optional<VideoContainer> videoContainerOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash is a directory's: "out.d/clip" gives nullopt, "out.d/clip.MP4"
    // gives mp4.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    std::string extension(path.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "mp4") return VideoContainer{"mp4", "libx264", "aac"};
    if (extension == "webm") return VideoContainer{"webm", "libvpx-vp9", "libopus"};
    if (extension == "mkv") return VideoContainer{"matroska", "libx264", "aac"};
    return std::nullopt;
}

}  // namespace recorder
