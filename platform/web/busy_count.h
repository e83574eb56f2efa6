// The web build's busy loop of empty counts: every count one turn of the loop, as on the desktop.
#pragma once

#include <cstdint>

namespace platform::web {

void countEmpty(std::uint32_t counts);

}  // namespace platform::web
