// The two standard library number tools the console uses that not every C++20 library has yet: the bits of a
// double, and a double written with a format and a precision. Where the library has them they are used as they are;
// elsewhere (the web build's library) the stand-ins below give the same results. The stand-ins are built
// everywhere, so that the desktop's tests can hold them to the library's results.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <version>  // the library's feature macros

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace console::portable {

[[nodiscard]] inline std::uint64_t bitsByCopy(double value) {
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// printf's conversions round the exact binary value to nearest, ties to even, as to_chars does; the programs never
// set a locale, so the decimal point is '.'. Fixed and scientific formats only, as the console uses them.
[[nodiscard]] inline std::to_chars_result toCharsByPrintf(char* first, char* last, double value,
                                                          std::chars_format format, int precision) {
    const char* conversion = format == std::chars_format::scientific ? "%.*e" : "%.*f";
    const auto room = static_cast<std::size_t>(last - first);
    const int written = std::snprintf(first, room, conversion, precision, value);
    if (written < 0 || static_cast<std::size_t>(written) >= room) return {last, std::errc::value_too_large};
    return {first + written, std::errc{}};
}

[[nodiscard]] inline std::uint64_t bitsOf(double value) {
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<std::uint64_t>(value);
#else
    return bitsByCopy(value);
#endif
}

// std::to_chars(first, last, value, format, precision) for a finite value.
[[nodiscard]] inline std::to_chars_result toChars(char* first, char* last, double value, std::chars_format format,
                                                  int precision) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, format, precision);
#else
    return toCharsByPrintf(first, last, value, format, precision);
#endif
}

}  // namespace console::portable
