// The points in which the two variants of the console differ, chosen when the console is built: each variant is
// one implementation of these functions (variant_first.cpp, and the second variant's file), and one console
// library is built per variant. Nothing outside the console depends on which one is linked.
#pragma once

#include <cstdint>

namespace console::variant {

// clockSeconds from the time of day in timer units since midnight.
[[nodiscard]] float clockSecondsOf(std::uint64_t unitsSinceMidnight);

// The random generator over its 24-bit state.
[[nodiscard]] float nextRandomUnit(std::uint32_t& randomState);
void seedRandomState(std::uint32_t& randomState, double seed);

// Whether readKey delivers an extended key with this scan code (the others are taken from the queue and dropped).
[[nodiscard]] bool keepsExtendedKey(std::uint8_t scanCode);

}  // namespace console::variant
