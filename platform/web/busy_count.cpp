#include "platform/web/busy_count.h"

namespace platform::web {

void countEmpty(std::uint32_t counts) {
    // Unrolled, the loop would run eight empty statements a turn and count eight times faster than on the desktop;
    // the statement keeps each turn, as the desktop's loop does.
#pragma clang loop unroll(disable)
    for (std::uint32_t count = 0; count < counts; ++count) {
        asm volatile("" ::: "memory");
    }
}

}  // namespace platform::web
