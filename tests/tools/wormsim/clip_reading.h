// Reads the recorder's pictures and GIFs back for the tests: a GIF through giflib, frame by frame as a viewer shows
// it; a PNG of any size through libpng. Both give RGB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace recorder_test {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
    // Where the pixel's 3 bytes start.
    [[nodiscard]] std::size_t at(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    }
    friend bool operator==(const RgbPicture&, const RgbPicture&) = default;
};

struct GifFrame {
    RgbPicture shown;  // the whole picture once this frame is laid over the ones before
    int left = 0, top = 0, width = 0, height = 0;
    int delayHundredths = 0;
    int disposal = 0;
};

struct GifRead {
    std::string error;  // empty when the file was read whole
    int width = 0, height = 0;
    std::vector<std::uint8_t> globalColours;  // 3 bytes a colour
    bool loopsForever = false;
    std::vector<GifFrame> frames;
};

// Without `keepPictures` only the last frame holds its picture (for a long GIF).
[[nodiscard]] GifRead readGif(const std::string& path, bool keepPictures = true);
// Fails with an empty picture.
[[nodiscard]] RgbPicture readPng(const std::string& path);
// Each pixel as a square of `scale` x `scale`.
[[nodiscard]] RgbPicture scaledUp(const RgbPicture& picture, int scale);

}  // namespace recorder_test
