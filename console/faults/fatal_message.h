// The messages of the fatal-error report. Its own folder, below both the console and its music, because the music
// raises some of them too.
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

}  // namespace console
