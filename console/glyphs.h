// The 8x16 glyphs of code page 437 that text is drawn with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// 256 glyphs of 16 row bytes each, in code page 437 order; the most significant bit of a row is its leftmost pixel.
[[nodiscard]] const std::array<std::uint8_t, 256 * kGlyphHeight>& glyphRows();

// Row 0 to 15 (top to bottom) of the glyph of `character`.
[[nodiscard]] inline std::uint8_t glyphRow(std::uint8_t character, int row) {
    return glyphRows()[static_cast<std::size_t>(character) * kGlyphHeight + static_cast<std::size_t>(row)];
}

}  // namespace console
