// The fatal-error report's words: its message, and where it says it was raised (the console operation and the
// check within it).
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

enum class FatalMessage : std::uint8_t { IllegalFunctionCall, Overflow, TypeMismatch, OutOfMemory };

[[nodiscard]] constexpr std::string_view textOf(FatalMessage message) {
    switch (message) {
    case FatalMessage::IllegalFunctionCall: return "Illegal function call";
    case FatalMessage::Overflow: return "Overflow";
    case FatalMessage::TypeMismatch: return "Type mismatch";
    case FatalMessage::OutOfMemory: return "Out of memory";
    }
    return "Internal error";
}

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

// The checks within the operations, numbered from 1 in each operation.
namespace check {
// Every drawing and text operation: the graphics screen is not set.
inline constexpr std::uint16_t kNoGraphicsScreen = 0x0001;
// setScreenMode: a mode other than the graphics screen's.
inline constexpr std::uint16_t kUnknownScreenMode = 0x0001;
inline constexpr std::uint16_t kNegativeRadius = 0x0002;
inline constexpr std::uint16_t kCircleColour = 0x0003;
inline constexpr std::uint16_t kRadiusOverflow = 0x0004;
inline constexpr std::uint16_t kPointColour = 0x0002;
inline constexpr std::uint16_t kBoxColour = 0x0002;
inline constexpr std::uint16_t kTextColour = 0x0001;
inline constexpr std::uint16_t kCursorRow = 0x0001;
inline constexpr std::uint16_t kCursorColumn = 0x0002;
inline constexpr std::uint16_t kPicture = 0x0002;
// playMusic: one check per message, its number in FatalMessage plus 1.
[[nodiscard]] constexpr std::uint16_t musicCheckOf(FatalMessage message) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(message) + 1);
}
}  // namespace check

}  // namespace console
