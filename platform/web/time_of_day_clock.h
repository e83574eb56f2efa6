// The time of day in the page from one cheap clock reading: the local time is read the expensive way (a calendar
// conversion in the browser) once, as a base, and each reading after that adds the wall clock's milliseconds since
// then. The base is taken again when the day it was taken in has ended (after midnight the count starts from 0
// again, and a change of the time zone's offset shows from then on), when the wall clock has been set back, and
// whenever the owner asks (when the page is shown again after being hidden).
#pragma once

#include <cstdint>
#include <functional>

namespace platform::web {

class TimeOfDayClock {
public:
    // `readLocalUnits`: the local time of day in units since midnight, read the expensive way.
    explicit TimeOfDayClock(std::function<std::uint64_t()> readLocalUnits);

    // The time of day at `wallMs` (the wall clock's milliseconds), 0 to kUnitsPerDay - 1.
    [[nodiscard]] std::uint64_t unitsAt(double wallMs);

    // The next reading takes a new base.
    void renewBase() { based_ = false; }

private:
    void takeBase(double wallMs);

    std::function<std::uint64_t()> readLocalUnits_;
    bool based_ = false;
    double baseMs_ = 0;
    std::uint64_t baseUnits_ = 0;
    double msToMidnight_ = 0;  // from the base to the end of its day
};

}  // namespace platform::web
