// A busy loop of empty counts that really runs: the compiler may neither drop nor shorten it.
#pragma once

#include <cstdint>

namespace platform::sdl {

void countEmpty(std::uint32_t counts);

}  // namespace platform::sdl
