// Key scripts: one key a line, "SECONDS NAME", times never decreasing; blank lines and lines starting with '#'
// are skipped. A line holds at most kMaxKeyScriptLineBytes bytes and only printable ones (0x20 to 0x7E; a line may
// end in "\r\n").
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/virtual/virtual_machine.h"

namespace recorder {

// Seconds written as a decimal ("12", "0.5", "3.25") in timer units, round(seconds x 1193180); nullopt when the
// text is not such a number.
[[nodiscard]] std::optional<std::uint64_t> parseSecondsAsUnits(std::string_view text);

inline constexpr std::size_t kMaxKeyScriptLineBytes = 256;

struct KeyScriptParse {
    std::vector<platform::virt::ScriptedKey> keys;
    std::string error;  // "line N: ..." when the script is refused; the line is quoted as in the trace, its start only
};
[[nodiscard]] KeyScriptParse parseKeyScript(std::string_view text);
// The same, read from a stream a block at a time.
[[nodiscard]] KeyScriptParse parseKeyScript(std::istream& in);

struct KeyScriptRead {
    std::vector<platform::virt::ScriptedKey> keys;
    // When the script is refused, the line for the user, which names the file, and the exit status: 1 when it
    // cannot be read whole (with the system's reason), 2 for a bad line.
    std::string error;
    int status = 0;
};
// Reads the script at `path` a block at a time: a line too long is refused as soon as it is seen, never held whole.
[[nodiscard]] KeyScriptRead readKeyScript(const std::string& path);

}  // namespace recorder
