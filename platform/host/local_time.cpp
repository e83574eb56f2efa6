/*
 * Turns one reading of the system clock into timer units since local midnight, taking seconds and
 * nanoseconds from the same reading so that they belong to the same moment.
 */
#include "platform/host/local_time.h"

#include <algorithm>
#include <ctime>

#include "platform/time_units.h"

namespace platform::host {

std::uint64_t unitsSinceMidnight(int hour, int minute, int second, std::int64_t nanoseconds) {
    const auto wholeSeconds = static_cast<std::uint64_t>((hour * 60 + minute) * 60 + std::min(second, 59));
    if (second >= 60) return std::min(wholeSeconds * kUnitsPerSecond + kUnitsPerSecond - 1, kUnitsPerDay - 1);
    const auto fraction = static_cast<std::uint64_t>(std::clamp<std::int64_t>(nanoseconds, 0, 999'999'999));
    // Rounded up, so that a reading of whole hundredths gives those hundredths back (23:59:59.99 stays .99).
    const std::uint64_t units = wholeSeconds * kUnitsPerSecond +
                                (fraction * kUnitsPerSecond + kNanosecondsPerSecond - 1) / kNanosecondsPerSecond;
    // Rounding up can carry the last nanoseconds before midnight to a full day; the limit keeps
    // the result at the day's last unit.
    return std::min(units, kUnitsPerDay - 1);
}

std::uint64_t localTimeOfDayUnits() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return unitsSinceMidnight(local.tm_hour, local.tm_min, local.tm_sec, now.tv_nsec);
}

}  // namespace platform::host
