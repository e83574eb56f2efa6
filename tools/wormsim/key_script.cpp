#include "tools/wormsim/key_script.h"

#include <cmath>
#include <limits>

namespace recorder {

std::optional<std::uint64_t> parseSecondsAsUnits(std::string_view text) {
    // Digits, optionally a point and more digits; read exactly, so that "0.1" is 119318 units and not one off.
    std::uint64_t whole = 0;
    std::size_t i = 0;
    bool anyDigit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (whole > 1'000'000'000ull) return std::nullopt;
        whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
        anyDigit = true;
    }
    std::uint64_t fraction = 0;
    std::uint64_t scale = 1;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            if (scale < 1'000'000'000'000ull) {
                fraction = fraction * 10 + static_cast<std::uint64_t>(text[i] - '0');
                scale *= 10;
            }
            anyDigit = true;
        }
    }
    if (!anyDigit || i != text.size()) return std::nullopt;
    // round((whole + fraction / scale) * units) with halves rounded up, in integers.
    const std::uint64_t units = platform::kUnitsPerSecond;
    // At most twelve fraction digits are kept, so fraction x units stays well within 64 bits.
    const std::uint64_t rounded = (fraction * units + scale / 2) / scale;
    return whole * units + rounded;
}

KeyScriptParse parseKeyScript(std::istream& in) {
    KeyScriptParse result;
    std::string line;
    std::uint64_t previousUnits = 0;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const auto fail = [&](const std::string& why) {
            result.keys.clear();
            result.error = "line " + std::to_string(number) + ": " + why + " (\"" + line + "\")";
            return result;
        };
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) return fail("expected a time in seconds, a space and a key name");
        const auto units = parseSecondsAsUnits(std::string_view(line).substr(0, space));
        if (!units) return fail("the time is not a number of seconds");
        if (*units < previousUnits) return fail("the time is earlier than the line before");
        previousUnits = *units;
        const auto parsed = platform::parseKeyName(std::string_view(line).substr(space + 1));
        if (!parsed.stroke) return fail(parsed.error);
        const platform::KeyEffect effect = platform::effectOf(*parsed.stroke);
        if (effect.kind == platform::KeyEffect::Kind::Nothing) return fail("a PC keyboard gives no code for this key");
        result.keys.push_back({*units, effect});
    }
    return result;
}

}  // namespace recorder
