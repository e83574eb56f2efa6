// Writes the indexed screen as an 8-bit RGB PNG in the palette's colours.
#pragma once

#include <ostream>
#include <string>

#include "platform/screen_buffer.h"

namespace platform::virt {

// Into a stream, each pixel as a square of `scale` x `scale` (1 to 4); returns an empty string on success, else
// (the stream went bad, too) what went wrong, without a name.
[[nodiscard]] std::string writeScreenPng(const IndexedPixels& pixels, std::ostream& out, int scale = 1);

// Reads a 640x480 PNG back into colour numbers. Fails (with the reason in `error`) when the file cannot be read,
// has another size, or holds a colour that is not in the palette.
struct ScreenPngRead {
    IndexedPixels pixels{};
    std::string error;
};
[[nodiscard]] ScreenPngRead readScreenPng(const std::string& path);

}  // namespace platform::virt
