/*
 * Formats values as text for the trace and for messages. Reals and byte strings each go through
 * one shared helper, which appends to the caller's string.
 */
#include "tools/wormsim/trace_format.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace recorder {

namespace {

template <typename Real>
void appendShortestForm(std::string& text, Real value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // to_chars writes no terminating null, so result.ptr marks the end. The value 3 comes out as
    // "3" and becomes "3.0", which keeps reals apart from integers.
    text.append(buffer.data(), result.ptr);
    // Without '.', 'e', inf or nan the form holds only digits and perhaps a minus sign.
    if (std::all_of(buffer.data(), result.ptr, [](char c) { return c == '-' || (c >= '0' && c <= '9'); })) text += ".0";
}

}  // namespace

void appendReal(std::string& text, float value) { appendShortestForm(text, value); }
void appendReal(std::string& text, double value) { appendShortestForm(text, value); }

namespace {

void appendEscaped(std::string& text, std::string_view bytes, bool quoting) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and give a negative index
        // into kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (quoting && (byte == '"' || byte == '\\')) {
            text += '\\';
            text += c;
        } else if (byte >= 0x20 && byte <= 0x7E) {
            text += c;
        } else {
            text += "\\x";
            // High half first: byte 0x1B becomes \x1b.
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
        }
    }
}

}  // namespace

std::string quoteBytes(std::string_view bytes) {
    std::string text = "\"";
    appendEscaped(text, bytes, true);
    text += '"';
    return text;
}

std::string escapeUnprintable(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    appendEscaped(escaped, text, false);
    return escaped;
}

}  // namespace recorder
