#include "console/drawing.h"

#include <algorithm>

namespace console {

namespace {
using platform::kScreenHeight;
using platform::kScreenWidth;
}  // namespace

void plotPixel(platform::IndexedPixels& pixels, int x, int y, std::uint8_t colour) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
    pixels[platform::ScreenBuffer::indexOf(x, y)] = colour;
}

namespace {

// The midpoint walk over the first octant, in integers: `visit(px, py)` for each of its points, from (0, r) on.
template <typename Visit>
void walkOctant(std::int32_t r, Visit&& visit) {
    std::int32_t px = 0;
    std::int32_t py = r;
    std::int32_t d = 1 - r;
    for (;;) {
        visit(px, py);
        if (px >= py) break;
        if (d >= 0) {
            d = d - 2 * py + 2;
            --py;
        }
        d = d + 2 * px + 3;
        ++px;
    }
}

}  // namespace

void drawCircleOutline(platform::IndexedPixels& pixels, int centreX, int centreY, std::int32_t r, std::uint8_t colour) {
    // Every point lies within r of the centre on both axes, so the square around the circle decides: wholly off
    // the screen draws nothing, wholly on it needs no check per point, and only a circle crossing an edge does.
    const int left = centreX - r, right = centreX + r, top = centreY - r, bottom = centreY + r;
    if (right < 0 || left >= kScreenWidth || bottom < 0 || top >= kScreenHeight) return;
    if (left >= 0 && right < kScreenWidth && top >= 0 && bottom < kScreenHeight) {
        // Each octant point and its seven mirrors as offsets from the centre's pixel, in the order below.
        std::uint8_t* const screen = pixels.data();
        const std::ptrdiff_t centre = static_cast<std::ptrdiff_t>(platform::ScreenBuffer::indexOf(centreX, centreY));
        walkOctant(r, [&](std::ptrdiff_t px, std::ptrdiff_t py) {
            const std::ptrdiff_t pxRows = px * kScreenWidth, pyRows = py * kScreenWidth;
            screen[centre - pxRows + py] = colour;
            screen[centre - pxRows - py] = colour;
            screen[centre - pyRows - px] = colour;
            screen[centre - pyRows + px] = colour;
            screen[centre + pxRows - py] = colour;
            screen[centre + pxRows + py] = colour;
            screen[centre + pyRows + px] = colour;
            screen[centre + pyRows - px] = colour;
        });
    } else {
        walkOctant(r, [&](int px, int py) {
            plotPixel(pixels, centreX + py, centreY - px, colour);
            plotPixel(pixels, centreX - px, centreY - py, colour);
            plotPixel(pixels, centreX - py, centreY + px, colour);
            plotPixel(pixels, centreX + px, centreY + py, colour);
            plotPixel(pixels, centreX + px, centreY - py, colour);
            plotPixel(pixels, centreX - py, centreY - px, colour);
            plotPixel(pixels, centreX - px, centreY + py, colour);
            plotPixel(pixels, centreX + py, centreY + px, colour);
        });
    }
}

void fillBoxPixels(platform::IndexedPixels& pixels, int x1, int y1, int x2, int y2, std::uint8_t colour) {
    int xLow = std::min(x1, x2);
    int xHigh = std::max(x1, x2);
    int yLow = std::min(y1, y2);
    int yHigh = std::max(y1, y2);
    if (xHigh < 0 || xLow > kScreenWidth - 1 || yHigh < 0 || yLow > kScreenHeight - 1) return;
    xLow = std::clamp(xLow, 0, kScreenWidth - 1);
    xHigh = std::clamp(xHigh, 0, kScreenWidth - 1);
    yLow = std::clamp(yLow, 0, kScreenHeight - 1);
    yHigh = std::clamp(yHigh, 0, kScreenHeight - 1);
    for (int y = yLow; y <= yHigh; ++y) {
        auto row = pixels.begin() + static_cast<std::ptrdiff_t>(platform::ScreenBuffer::indexOf(xLow, y));
        std::fill(row, row + (xHigh - xLow + 1), colour);
    }
}

}  // namespace console
