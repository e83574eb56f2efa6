// Where the 640x480 picture goes in a window: the largest whole-number scale that fits, centred, with a black
// border around it when the window is larger; in an output smaller than 640x480 (a small display in full screen),
// scaled down to fit whole instead of cut.
#pragma once

namespace platform::sdl {

// The largest whole number k with 640k x 480k inside width x height; 1 when not even 640x480 fits.
[[nodiscard]] int wholeScaleFitting(int width, int height);

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int scale = 1;  // the whole-number scale; 0 when the picture is scaled down
    friend constexpr bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The picture's place in an output of outputWidth x outputHeight pixels. When 640x480 does not fit, the picture
// keeps its 4:3 shape at the largest size that does (at least 1x1), centred on black.
[[nodiscard]] PictureRect pictureRectIn(int outputWidth, int outputHeight);

}  // namespace platform::sdl
