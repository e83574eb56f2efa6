// The window probe's test picture, which the window tests draw the same way (probe_picture() in probe_tests.py).
//  - 16 vertical bars 40 pixels wide, colour 0 at the left to colour 15 at the right;
//  - a single pixel of colour 15 at (0, 0) and of colour 0 at (639, 479), to find the picture's corners;
//  - a checkerboard of single pixels, colours 14 and 1, at x 300 to 315 and y 200 to 215, which any smoothing
//    or a scale that is not a whole number would blur;
//  - after each key read, a box at x 0 to 31, y 448 to 479 in colour 1 + (keys read mod 15).
#pragma once

#include <cstdint>

#include "platform/screen_buffer.h"

namespace probe {

inline constexpr int kBarWidth = 40;
inline constexpr int kCheckerLeft = 300;
inline constexpr int kCheckerTop = 200;
inline constexpr int kCheckerSize = 16;
inline constexpr int kBoxSize = 32;

inline void drawTestPicture(platform::IndexedPixels& pixels) {
    for (int y = 0; y < platform::kScreenHeight; ++y) {
        for (int x = 0; x < platform::kScreenWidth; ++x) {
            pixels[platform::ScreenBuffer::indexOf(x, y)] = static_cast<std::uint8_t>(x / kBarWidth);
        }
    }
    for (int y = kCheckerTop; y < kCheckerTop + kCheckerSize; ++y) {
        for (int x = kCheckerLeft; x < kCheckerLeft + kCheckerSize; ++x) {
            pixels[platform::ScreenBuffer::indexOf(x, y)] = ((x + y) % 2 == 0) ? 14 : 1;
        }
    }
    pixels[platform::ScreenBuffer::indexOf(0, 0)] = 15;
    pixels[platform::ScreenBuffer::indexOf(platform::kScreenWidth - 1, platform::kScreenHeight - 1)] = 0;
}

inline void drawKeyCountBox(platform::IndexedPixels& pixels, unsigned keysRead) {
    const auto colour = static_cast<std::uint8_t>(1 + keysRead % 15);
    for (int y = platform::kScreenHeight - kBoxSize; y < platform::kScreenHeight; ++y) {
        for (int x = 0; x < kBoxSize; ++x) pixels[platform::ScreenBuffer::indexOf(x, y)] = colour;
    }
}

}  // namespace probe
