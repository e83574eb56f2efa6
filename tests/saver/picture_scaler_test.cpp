// The saver's picture in windows of every size: where it goes, its blocks at a whole-number scale, the smooth
// scaling down of a preview, and the rows a partial draw touches.
#include <gtest/gtest.h>

#include <vector>

#include "platform/palette.h"
#include "platform/saver/picture_scaler.h"

namespace {

using platform::IndexedPixels;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::ScreenBuffer;
using platform::saver::PictureScaler;
using platform::saver::PixelFormat;

// Fills an image before a draw, so that a pixel still holding it was not written. With the default
// PixelFormat the tests expect colours with an empty top byte, so a drawn pixel cannot be mistaken
// for it.
constexpr std::uint32_t kUntouched = 0xDEADBEEFu;

// A drawing target without padding: the rows follow each other directly, which is why the tests
// pass the image's width as the last argument of draw and drawAll.
struct Image {
    Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), kUntouched) {}
    [[nodiscard]] std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
};

// The palette colour as 0xRRGGBB, the value a scaler with a default PixelFormat is expected to
// write. It is worked out here without the scaler's own pack, so that an error there shows.
std::uint32_t rgb(int colour) {
    const platform::Rgb& c = platform::kPalette[static_cast<std::size_t>(colour)];
    return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

// A screen whose pixel (x, y) has colour (x / 40 + y / 30) % 16: blocks that show where each pixel went.
IndexedPixels patterned() {
    // 640 / 40 and 480 / 30 give 16 blocks each way. Blocks side by side differ by one colour, so
    // a picture that is shifted or wrongly scaled goes wrong at the block edges. Pixel (639, 479)
    // has colour (15 + 15) % 16 = 14.
    IndexedPixels screen{};
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            screen[ScreenBuffer::indexOf(x, y)] = static_cast<std::uint8_t>((x / 40 + y / 30) % 16);
        }
    }
    return screen;
}

TEST(PictureScaler, WholeScalesAreBlocksOfThePixelsCentredOnBlack) {
    struct Case {
        int width;
        int height;
        int scale;
        int left;
        int top;
    };
    const IndexedPixels screen = patterned();
    // The scale is the largest whole number at which 640x480 still fits, and the margins are half
    // of what is left. For 1300x970 that is 2, with (1300 - 1280) / 2 = 10 and (970 - 960) / 2 =
    // 5. For 1024x768 it stays 1, as twice the width would need 1280.
    for (const Case& c : {Case{640, 480, 1, 0, 0}, Case{1024, 768, 1, 192, 144}, Case{1280, 1024, 2, 0, 32},
                          Case{1920, 1080, 2, 320, 60}, Case{1300, 970, 2, 10, 5}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const PictureScaler scaler(c.width, c.height, PixelFormat{});
        ASSERT_EQ(scaler.rect().scale, c.scale);
        Image image(c.width, c.height);
        const auto band = scaler.drawAll(screen, image.pixels.data(), c.width);
        EXPECT_EQ(band.first, 0);
        EXPECT_EQ(band.end, c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int sx = (x - c.left) / c.scale;
                const int sy = (y - c.top) / c.scale;
                // Left and top are compared on x and y themselves, because the division rounds
                // towards zero: at scale 2 the column just left of the picture gives -1 / 2 = 0,
                // which would pass for screen column 0.
                const bool inside = x >= c.left && y >= c.top && sx < kScreenWidth && sy < kScreenHeight;
                const std::uint32_t expected = inside ? rgb(screen[ScreenBuffer::indexOf(sx, sy)]) : 0u;
                // ASSERT stops at the first wrong pixel; with EXPECT a wrong 1920x1080 picture
                // could report two million failures.
                ASSERT_EQ(image.at(x, y), expected) << "at " << x << ", " << y;
            }
        }
    }
}

TEST(PictureScaler, APreviewIsTheMeanOfThePixelsEachOfItsPixelsCovers) {
    // 200x150 is 3.2 screen pixels a preview pixel; a screen of one colour stays that colour everywhere.
    for (const int colour : {4, 11, 15}) {
        IndexedPixels screen{};
        screen.fill(static_cast<std::uint8_t>(colour));
        const PictureScaler scaler(200, 150, PixelFormat{});
        // Scale 0 stands for a picture that is not at a whole-number scale but smoothed down to
        // fit.
        ASSERT_EQ(scaler.rect().scale, 0);
        Image image(200, 150);
        scaler.drawAll(screen, image.pixels.data(), 200);
        for (const std::uint32_t pixel : image.pixels) ASSERT_EQ(pixel, rgb(colour));
    }
    // Alternate columns of white and black give grey, the mean, not one of the two.
    IndexedPixels stripes{};
    for (int y = 0; y < kScreenHeight; ++y) {
        // Only the even columns are set; the odd ones keep the colour 0 they got from the braces.
        for (int x = 0; x < kScreenWidth; x += 2) stripes[ScreenBuffer::indexOf(x, y)] = 15;
    }
    const PictureScaler half(320, 240, PixelFormat{});
    Image image(320, 240);
    half.drawAll(stripes, image.pixels.data(), 320);
    // At half size each preview pixel covers two white and two black screen pixels. Their mean is
    // 255 / 2 = 127.5, which has to round up to 128, or 0x80.
    EXPECT_EQ(image.at(100, 100), 0x808080u);
}

TEST(PictureScaler, APreviewOfAnotherShapeKeepsTheFourToThreeShapeCentred) {
    const PictureScaler wide(300, 150, PixelFormat{});
    // The height is the limit here: 150 rows allow 150 * 4 / 3 = 200 columns, and the 100 left
    // over make two bars of 50.
    EXPECT_EQ(wide.rect(), (platform::sdl::PictureRect{50, 0, 200, 150, 0}));
    IndexedPixels screen{};
    screen.fill(11);
    Image image(300, 150);
    wide.drawAll(screen, image.pixels.data(), 300);
    // Columns 49 and 250 are the bars' last and first, 50 and 249 the picture's own edges, so a
    // shift of one column fails.
    EXPECT_EQ(image.at(49, 75), 0u);
    EXPECT_EQ(image.at(50, 75), rgb(11));
    EXPECT_EQ(image.at(249, 75), rgb(11));
    EXPECT_EQ(image.at(250, 75), 0u);
}

TEST(PictureScaler, APartialDrawTouchesOnlyTheRowsShowingTheChangedOnes) {
    struct Case {
        int width;
        int height;
        int firstRow;
        int endRow;
        int firstImageRow;
        int endImageRow;
    };
    const IndexedPixels screen = patterned();
    // Both ranges leave out their end row. At scale 2 with a top margin of 32, rows 100 to 110
    // land on 32 + 200 = 232 to 32 + 220 = 252. In the preview 16 / 3.2 = 5 rows are touched, and
    // screen row 479 lies in image row 149, since 479 / 3.2 is 149.7.
    for (const Case& c : {Case{1280, 1024, 100, 110, 232, 252}, Case{640, 480, 0, 16, 0, 16},
                          Case{200, 150, 0, 16, 0, 5}, Case{200, 150, 479, 480, 149, 150}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " rows " << c.firstRow);
        const PictureScaler scaler(c.width, c.height, PixelFormat{});
        Image image(c.width, c.height);
        const auto band = scaler.draw(screen, c.firstRow, c.endRow, image.pixels.data(), c.width);
        EXPECT_EQ(band.first, c.firstImageRow);
        EXPECT_EQ(band.end, c.endImageRow);
        for (int y = 0; y < c.height; ++y) {
            const bool drawn = y >= c.firstImageRow && y < c.endImageRow;
            // The middle column lies inside the picture in these windows, so one pixel tells
            // whether its row was drawn.
            const std::uint32_t middle = image.at(c.width / 2, y);
            ASSERT_EQ(middle != kUntouched, drawn) << "image row " << y;
        }
    }
}

TEST(PictureScaler, PixelsComeInTheVisualsOwnFormat) {
    // A 16-bit visual (5, 6, 5 bits) and one with blue high and red low.
    const PictureScaler sixteen(640, 480, PixelFormat{0xF800u, 0x07E0u, 0x001Fu});
    EXPECT_EQ(sixteen.pack(255, 255, 255), 0xFFFFu);
    EXPECT_EQ(sixteen.pack(255, 0, 0), 0xF800u);
    // The green field starts at bit 5, so 21 << 5 = 0x02A0.
    EXPECT_EQ(sixteen.pack(0, 85, 0), 0x02A0u);  // 85 of 255 is 21 of 63
    const PictureScaler swapped(640, 480, PixelFormat{0x000000FFu, 0x0000FF00u, 0x00FF0000u});
    // Red 170 (0xAA) goes to the low byte and green 85 (0x55) to the one above it, the reverse of
    // the default order.
    EXPECT_EQ(swapped.pack(170, 85, 0), 0x0055AAu);
    // A 32-bit-deep visual's alpha is set in every pixel, black included.
    const PictureScaler alpha(640, 480, PixelFormat{0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u});
    EXPECT_EQ(alpha.pack(0, 0, 0), 0xFF000000u);
    EXPECT_EQ(alpha.pack(85, 255, 255), 0xFF55FFFFu);
}

}  // namespace
