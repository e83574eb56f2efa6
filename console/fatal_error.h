// The messages of the fatal-error report and the places that raise them.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

enum class FatalMessage : std::uint8_t { IllegalFunctionCall, Overflow, TypeMismatch, OutOfMemory };

[[nodiscard]] std::string_view textOf(FatalMessage message);

// Where a fatal error was raised: the console operation (the first group of the location the report shows) and
// the check within it (the second group). Stable from build to build, unlike a memory address.
struct FatalSite {
    std::uint16_t operation;
    std::uint16_t check;
};

// The operations, numbered for the report.
namespace site {
inline constexpr std::uint16_t kSetScreenMode = 0x0001;
inline constexpr std::uint16_t kClearScreen = 0x0002;
inline constexpr std::uint16_t kDrawCircle = 0x0003;
inline constexpr std::uint16_t kPlotPoint = 0x0004;
inline constexpr std::uint16_t kFillBox = 0x0005;
inline constexpr std::uint16_t kSetTextColour = 0x0011;
inline constexpr std::uint16_t kLocateCursor = 0x0012;
inline constexpr std::uint16_t kPrintLine = 0x0013;
inline constexpr std::uint16_t kPrintUsing = 0x0014;
inline constexpr std::uint16_t kPlayMusic = 0x0021;
}  // namespace site

}  // namespace console
