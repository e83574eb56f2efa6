/*
 * Sizes the picture by whole steps when it fits at full size and by proportion when it does not,
 * then centres either result with the same arithmetic.
 */
#include "platform/sdl/picture_fit.h"

#include <algorithm>

#include "platform/screen_buffer.h"

namespace platform::sdl {

int wholeScaleFitting(int width, int height) {
    // Integer division drops partial steps: 1920x1080 gives min(3, 2) = 2.
    return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

PictureRect pictureRectIn(int outputWidth, int outputHeight) {
    PictureRect rect;
    if (outputWidth >= kScreenWidth && outputHeight >= kScreenHeight) {
        rect.scale = wholeScaleFitting(outputWidth, outputHeight);
        rect.width = kScreenWidth * rect.scale;
        rect.height = kScreenHeight * rect.scale;
    } else {
        // Whichever side limits the 4:3 picture sets its size; the other follows, rounded down.
        rect.scale = 0;
        // Zero or negative sizes count as 1, so the rectangle is never empty.
        const int width = std::max(outputWidth, 1);
        const int height = std::max(outputHeight, 1);
        // Cross-multiplying compares the shapes without rounding: for 320x400, 153600 <= 256000,
        // so width limits and height becomes 240.
        if (static_cast<long>(width) * kScreenHeight <= static_cast<long>(height) * kScreenWidth) {
            rect.width = width;
            rect.height = std::max(1, width * kScreenHeight / kScreenWidth);
        } else {
            rect.height = height;
            rect.width = std::max(1, height * kScreenWidth / kScreenHeight);
        }
    }
    // An odd leftover pixel goes to the right or bottom border.
    rect.x = (outputWidth - rect.width) / 2;
    rect.y = (outputHeight - rect.height) / 2;
    return rect;
}

}  // namespace platform::sdl
