// A key press as the PC keyboard's buffer holds it.
#pragma once

#include <cstdint>

namespace platform {

struct PcKey {
    // The code page 437 character of an ordinary key; 0 for an extended key.
    std::uint8_t character = 0;
    // The PC keyboard scan code (for an extended key, the code that follows NUL in its key string).
    std::uint8_t scanCode = 0;

    [[nodiscard]] constexpr bool isExtended() const { return character == 0; }
    friend constexpr bool operator==(const PcKey&, const PcKey&) = default;
};

}  // namespace platform
