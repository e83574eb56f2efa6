// Writes the indexed screen as an 8-bit RGB PNG in the palette's colours.
#pragma once

#include <string>

#include "platform/screen_buffer.h"

namespace platform::virt {

// Returns an empty string on success, else what went wrong.
[[nodiscard]] std::string writeScreenPng(const IndexedPixels& pixels, const std::string& path);

}  // namespace platform::virt
