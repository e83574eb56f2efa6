// Drawing on the indexed screen: the circle outline of the midpoint walk, single pixels and filled boxes, all
// clipped to the screen. The caller holds the screen's lock and has checked the arguments.
#pragma once

#include <cstdint>

#include "platform/screen_buffer.h"

namespace console {

// A circle outline of whole radius r (0 sets the centre pixel alone).
void drawCircleOutline(platform::IndexedPixels& pixels, int centreX, int centreY, std::int32_t r, std::uint8_t colour);
void plotPixel(platform::IndexedPixels& pixels, int x, int y, std::uint8_t colour);
// Both corners included, in any order.
void fillBoxPixels(platform::IndexedPixels& pixels, int x1, int y1, int x2, int y2, std::uint8_t colour);

}  // namespace console
