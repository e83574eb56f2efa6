// Where the 640x480 picture goes in a window: the largest whole-number scale that fits, at least 1, centred, with
// a black border around it when the window is larger.
#pragma once

namespace platform::sdl {

// The largest whole number k with 640k x 480k inside width x height; 1 when not even 640x480 fits.
[[nodiscard]] int wholeScaleFitting(int width, int height);

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int scale = 1;
    friend constexpr bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The picture's place in an output of outputWidth x outputHeight pixels. When the output is smaller than
// 640x480 the picture keeps scale 1 and is cut at the edges (x or y negative).
[[nodiscard]] PictureRect pictureRectIn(int outputWidth, int outputHeight);

}  // namespace platform::sdl
