// The trace's forms of values: reals in their shortest decimal form, strings quoted with escapes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace recorder {

// The shortest decimal form that reads back to the same value, with ".0" added when it has no '.', 'e', inf or
// nan, added at the end of `text`.
void appendReal(std::string& text, float value);
void appendReal(std::string& text, double value);
// In double quotes; bytes 0x20 to 0x7E as themselves except '"' and '\\', every other byte as \xhh.
[[nodiscard]] std::string quoteBytes(std::string_view bytes);
// A message's text as it can go to a terminal: every byte outside 0x20 to 0x7E as \xhh, as in quoteBytes, the rest
// as it is. File names and option values reach messages through it.
[[nodiscard]] std::string escapeUnprintable(std::string_view text);

}  // namespace recorder
