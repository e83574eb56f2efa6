#include "platform/sdl/picture_fit.h"

#include <algorithm>

#include "platform/screen_buffer.h"

namespace platform::sdl {

int wholeScaleFitting(int width, int height) {
    return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

PictureRect pictureRectIn(int outputWidth, int outputHeight) {
    PictureRect rect;
    rect.scale = wholeScaleFitting(outputWidth, outputHeight);
    rect.width = kScreenWidth * rect.scale;
    rect.height = kScreenHeight * rect.scale;
    rect.x = (outputWidth - rect.width) / 2;
    rect.y = (outputHeight - rect.height) / 2;
    return rect;
}

}  // namespace platform::sdl
