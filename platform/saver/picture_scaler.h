// The 640x480 indexed screen drawn into a 32-bit image of any size, in the image's own pixel format: at the
// largest whole-number scale that fits, each screen pixel a block, centred on black; in an image smaller than
// 640x480, scaled down smoothly (each image pixel the mean colour of the screen pixels it covers), centred too.
// Only the screen rows asked for are drawn again, so a frame costs what changed in it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/screen_buffer.h"
#include "platform/sdl/picture_fit.h"

namespace platform::saver {

// Where red, green and blue lie in a 32-bit pixel (an X visual's masks), and the bits that are always set: the
// alpha of a 32-bit-deep visual, which a compositor would otherwise take as transparent.
struct PixelFormat {
    std::uint32_t redMask = 0x00FF0000u;
    std::uint32_t greenMask = 0x0000FF00u;
    std::uint32_t blueMask = 0x000000FFu;
    std::uint32_t opaqueBits = 0;
};

// The output rows a draw touched: first to end - 1; empty when first == end.
struct RowBand {
    int first = 0;
    int end = 0;
};

class PictureScaler {
public:
    // An image of width x height pixels (at least 1 x 1) in `format`.
    PictureScaler(int width, int height, PixelFormat format);

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] const sdl::PictureRect& rect() const { return rect_; }

    // `pixel` of a colour of 8-bit levels in the image's format.
    [[nodiscard]] std::uint32_t pack(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

    // Draws the image rows that show screen rows firstRow to endRow - 1 of `screen` into `image` (height rows of
    // `stride` pixels each). Returns the image rows drawn.
    RowBand draw(const IndexedPixels& screen, int firstRow, int endRow, std::uint32_t* image, int stride) const;
    // The whole image: black around the picture, and the picture.
    RowBand drawAll(const IndexedPixels& screen, std::uint32_t* image, int stride) const;

private:
    struct Span {
        int first = 0;
        int end = 0;  // one past the last screen pixel an image pixel covers
    };
    void drawScaledDownRow(const IndexedPixels& screen, int imageRow, std::uint32_t* row) const;

    int width_;
    int height_;
    PixelFormat format_;
    sdl::PictureRect rect_;
    std::uint32_t black_;
    std::vector<std::uint32_t> colourPixels_;  // the 16 palette colours, packed
    // Scaled down: the screen columns and rows each image column and row of the picture covers.
    std::vector<Span> columns_;
    std::vector<Span> rows_;
};

}  // namespace platform::saver
