#include "platform/sdl/busy_count.h"

namespace platform::sdl {

void countEmpty(std::uint32_t counts) {
    for (std::uint32_t count = 0; count < counts; ++count) {
        // An empty statement the optimiser must treat as touching memory, so every turn stays.
        asm volatile("" ::: "memory");
    }
}

}  // namespace platform::sdl
