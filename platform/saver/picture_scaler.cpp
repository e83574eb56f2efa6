/*
 * Converts palette-indexed screen rows into packed 32-bit pixels, enlarging by whole blocks or
 * averaging down. The constructor works out everything that depends on size and format: the
 * picture's rectangle, the packed palette and, when scaling down, the span tables. After that,
 * drawing changes only the caller's image, and a new size needs a new object. draw leaves the
 * border alone, so a fresh image needs drawAll first.
 */
#include "platform/saver/picture_scaler.h"

#include <algorithm>
#include <bit>

#include "platform/palette.h"

namespace platform::saver {

namespace {

std::uint32_t packLevel(std::uint32_t level, std::uint32_t mask) {
    // A zero mask has no lowest set bit: countr_zero would give 32, and shifting a 32-bit value by
    // that much is undefined.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t most = mask >> shift;  // the channel's largest level
    // Adding 127 rounds to the nearest level. In a 5-bit channel, where most is 31, level 170
    // gives (5270 + 127) / 255 = 21.
    return ((level * most + 127u) / 255u) << shift;
}

}  // namespace

PictureScaler::PictureScaler(int width, int height, PixelFormat format)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      format_(format),
      rect_(sdl::pictureRectIn(width_, height_)),
      black_(pack(0, 0, 0)) {
    for (const Rgb& rgb : kPalette) colourPixels_.push_back(pack(rgb.red, rgb.green, rgb.blue));
    // Scale 0 marks a picture smaller than the screen; only then are the span tables filled and
    // read.
    if (rect_.scale == 0) {
        // Each picture pixel covers the screen pixels from its left (top) edge to the next one's, at least one.
        const auto spansOf = [](int pictureSize, int screenSize) {
            std::vector<Span> spans(static_cast<std::size_t>(pictureSize));
            for (int at = 0; at < pictureSize; ++at) {
                // With 500 columns for 640 screen pixels, column 0 covers pixel 0 alone and column
                // 3 covers pixels 3 and 4 (1920 / 500 = 3, 2560 / 500 = 5).
                const int first = at * screenSize / pictureSize;
                const int end = std::max(first + 1, (at + 1) * screenSize / pictureSize);
                spans[static_cast<std::size_t>(at)] = {first, std::min(end, screenSize)};
            }
            return spans;
        };
        columns_ = spansOf(rect_.width, kScreenWidth);
        rows_ = spansOf(rect_.height, kScreenHeight);
    }
}

std::uint32_t PictureScaler::pack(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    return packLevel(red, format_.redMask) | packLevel(green, format_.greenMask) | packLevel(blue, format_.blueMask) |
           format_.opaqueBits;
}

RowBand PictureScaler::draw(const IndexedPixels& screen, int firstRow, int endRow, std::uint32_t* image,
                            int stride) const {
    firstRow = std::clamp(firstRow, 0, kScreenHeight);
    // Clamping from firstRow upwards turns a reversed band into an empty one, which returns before
    // the image is touched.
    endRow = std::clamp(endRow, firstRow, kScreenHeight);
    if (firstRow == endRow) return {};
    const auto rowOf = [&](int imageRow) { return image + static_cast<std::ptrdiff_t>(imageRow) * stride + rect_.x; };
    if (rect_.scale > 0) {
        const int scale = rect_.scale;
        for (int y = firstRow; y < endRow; ++y) {
            const int top = rect_.y + y * scale;
            std::uint32_t* const first = rowOf(top);
            const std::uint8_t* const colours = &screen[ScreenBuffer::indexOf(0, y)];
            for (int x = 0; x < kScreenWidth; ++x) {
                // The mask keeps the index within the 16 packed colours, whatever the upper bits
                // of the screen byte hold.
                std::fill_n(first + x * scale, scale, colourPixels_[colours[x] & 0x0Fu]);
            }
            // The block's other rows are copies of the finished first one, so the colours are
            // looked up once per screen row.
            for (int copy = 1; copy < scale; ++copy) std::copy_n(first, rect_.width, rowOf(top + copy));
        }
        return {rect_.y + firstRow * scale, rect_.y + endRow * scale};
    }
    // The picture rows whose screen rows meet the band: rows_ rises, so they are one run.
    RowBand band{-1, -1};
    for (int row = 0; row < rect_.height; ++row) {
        const Span& span = rows_[static_cast<std::size_t>(row)];
        // A picture row is redrawn whole if even one of its screen rows is in the band, since its
        // mean depends on all of them.
        if (span.end <= firstRow || span.first >= endRow) continue;
        drawScaledDownRow(screen, row, rowOf(rect_.y + row));
        if (band.first < 0) band.first = rect_.y + row;
        band.end = rect_.y + row + 1;
    }
    return band.first < 0 ? RowBand{} : band;
}

void PictureScaler::drawScaledDownRow(const IndexedPixels& screen, int imageRow, std::uint32_t* row) const {
    const Span& rows = rows_[static_cast<std::size_t>(imageRow)];
    for (int column = 0; column < rect_.width; ++column) {
        const Span& columns = columns_[static_cast<std::size_t>(column)];
        std::uint32_t red = 0;
        std::uint32_t green = 0;
        std::uint32_t blue = 0;
        for (int y = rows.first; y < rows.end; ++y) {
            const std::uint8_t* const colours = &screen[ScreenBuffer::indexOf(0, y)];
            for (int x = columns.first; x < columns.end; ++x) {
                const Rgb& rgb = kPalette[colours[x] & 0x0Fu];
                red += rgb.red;
                green += rgb.green;
                blue += rgb.blue;
            }
        }
        // Each span holds at least one pixel, so the count is not zero. The sums fit easily: even
        // the whole screen at 255 adds up to about 78 million.
        const auto count = static_cast<std::uint32_t>((rows.end - rows.first) * (columns.end - columns.first));
        // Half the count is added to round to nearest: levels 170, 170, 0 and 0 give (340 + 2) / 4
        // = 85.
        const auto mean = [count](std::uint32_t sum) { return static_cast<std::uint8_t>((sum + count / 2) / count); };
        row[column] = pack(mean(red), mean(green), mean(blue));
    }
}

RowBand PictureScaler::drawAll(const IndexedPixels& screen, std::uint32_t* image, int stride) const {
    for (int y = 0; y < height_; ++y) {
        // Fills width_ pixels of each row; any padding up to the stride keeps its contents.
        std::fill_n(image + static_cast<std::ptrdiff_t>(y) * stride, width_, black_);
    }
    draw(screen, 0, kScreenHeight, image, stride);
    return {0, height_};
}

}  // namespace platform::saver
