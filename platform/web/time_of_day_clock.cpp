/*
 * Derives the time of day from a stored base plus the wall-clock time elapsed since, and replaces
 * the base when it no longer fits.
 */
#include "platform/web/time_of_day_clock.h"

#include <algorithm>
#include <utility>

#include "platform/time_units.h"

namespace platform::web {

namespace {
constexpr double kUnitsPerMs = static_cast<double>(kUnitsPerSecond) / 1000.0;
}

TimeOfDayClock::TimeOfDayClock(std::function<std::uint64_t()> readLocalUnits)
    : readLocalUnits_(std::move(readLocalUnits)) {}

void TimeOfDayClock::takeBase(double wallMs) {
    baseUnits_ = std::min(readLocalUnits_(), kUnitsPerDay - 1);
    baseMs_ = wallMs;
    // A base taken at 23:00 lasts 3600000 ms.
    msToMidnight_ = static_cast<double>(kUnitsPerDay - baseUnits_) / kUnitsPerMs;
    based_ = true;
}

std::uint64_t TimeOfDayClock::unitsAt(double wallMs) {
    const double sinceBaseMs = wallMs - baseMs_;
    if (!based_ || sinceBaseMs >= msToMidnight_ || sinceBaseMs < 0) takeBase(wallMs);
    // Zero right after takeBase, so a new base is returned unchanged.
    const double elapsedMs = std::max(0.0, wallMs - baseMs_);
    const auto units = baseUnits_ + static_cast<std::uint64_t>(elapsedMs * kUnitsPerMs);
    return std::min(units, kUnitsPerDay - 1);
}

}  // namespace platform::web
