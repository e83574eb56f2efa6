// The local time of day in timer units since midnight, read from the system clock.
#pragma once

#include <cstdint>

namespace platform::sdl {

// Units since midnight of a wall-clock reading; a leap second (60) counts as the last moment of 59.
[[nodiscard]] std::uint64_t unitsSinceMidnight(int hour, int minute, int second, std::int64_t nanoseconds);

// Now, in the local time zone, with the system clock's sub-second precision: 0 to kUnitsPerDay - 1.
[[nodiscard]] std::uint64_t localTimeOfDayUnits();

}  // namespace platform::sdl
