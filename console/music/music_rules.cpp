#include "console/music/music_rules.h"

namespace console::music {

namespace {

constexpr std::uint32_t kLongest = 65535;

}  // namespace

std::optional<std::uint16_t> withDots(std::uint32_t undotted, std::size_t dots) {
    std::uint32_t length = undotted;
    std::uint32_t increment = undotted;
    if (length > kLongest) return std::nullopt;
    // Once the increment is 0 further dots change nothing, so a long row of dots costs no more than a short one.
    for (std::size_t dot = 0; dot < dots && increment > 0; ++dot) {
        increment /= 2;
        length += increment;
        if (length > kLongest) return std::nullopt;
    }
    return static_cast<std::uint16_t>(length);
}

}  // namespace console::music
