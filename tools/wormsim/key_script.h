// Key scripts: one key a line, "SECONDS NAME", times never decreasing; blank lines and lines starting with '#'
// are skipped.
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

struct KeyScriptParse {
    std::vector<platform::virt::ScriptedKey> keys;
    std::string error;  // "line N: ..." when the script is refused
};
[[nodiscard]] KeyScriptParse parseKeyScript(std::istream& in);

}  // namespace recorder
