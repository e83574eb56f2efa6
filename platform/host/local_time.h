// The local time of day in timer units since midnight, read from the system clock: plain C++ over POSIX, shared by
// the backends that run on a host's clock (the desktop, the web page, the screensaver).
#pragma once

#include <cstdint>

namespace platform::host {

// Units since midnight of a wall-clock reading; a leap second (60) counts as the last moment of 59.
[[nodiscard]] std::uint64_t unitsSinceMidnight(int hour, int minute, int second, std::int64_t nanoseconds);

// Now, in the local time zone, with the system clock's sub-second precision: 0 to kUnitsPerDay - 1.
[[nodiscard]] std::uint64_t localTimeOfDayUnits();

}  // namespace platform::host
