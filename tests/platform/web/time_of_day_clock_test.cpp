// The web backend's time of day (plain C++): one expensive reading as a base, then the wall clock's milliseconds
// added to it; a new base after midnight, after the wall clock was set back, and when asked.
#include "platform/web/time_of_day_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/time_units.h"

namespace platform::web {
namespace {

constexpr std::uint64_t kUnitsPerMs = kUnitsPerSecond / 1000;  // 1193 (1193.18 exactly)

struct Fixture {
    std::uint64_t localUnits = 0;
    int readings = 0;
    TimeOfDayClock clock{[this] {
        ++readings;
        return localUnits;
    }};
};

TEST(TimeOfDayClock, AddsTheWallClocksMillisecondsToOneBase) {
    Fixture f;
    f.localUnits = kNoonUnits;
    EXPECT_EQ(f.clock.unitsAt(1000.0), kNoonUnits);
    // The local time the expensive way is not read again: the wall clock carries it.
    f.localUnits = 0;
    EXPECT_EQ(f.clock.unitsAt(2000.0), kNoonUnits + kUnitsPerSecond);
    EXPECT_NEAR(static_cast<double>(f.clock.unitsAt(1010.0)), static_cast<double>(kNoonUnits + 10 * kUnitsPerMs), 2);
    EXPECT_EQ(f.readings, 1);
}

TEST(TimeOfDayClock, TakesANewBaseAtMidnightAfterTheClockWentBackAndWhenAsked) {
    const struct {
        const char* what;
        double laterMs;  // the reading after the base taken at 0 ms
        bool renew;
    } cases[] = {
        {"past midnight", 2000.0, false},
        {"the wall clock set back", -5000.0, false},
        {"asked (the page was shown again)", 500.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.localUnits = kUnitsPerDay - kUnitsPerSecond;  // 23:59:59
        EXPECT_EQ(f.clock.unitsAt(0.0), kUnitsPerDay - kUnitsPerSecond);
        if (c.renew) f.clock.renewBase();
        f.localUnits = 7 * kUnitsPerSecond;
        EXPECT_EQ(f.clock.unitsAt(c.laterMs), 7 * kUnitsPerSecond);
        EXPECT_EQ(f.readings, 2);
    }
}

TEST(TimeOfDayClock, NeverReadsADayOrMore) {
    Fixture f;
    f.localUnits = kUnitsPerDay - 1;
    EXPECT_EQ(f.clock.unitsAt(0.0), kUnitsPerDay - 1);
    f.localUnits = kUnitsPerDay + 5;  // a reading of a leap second's end
    f.clock.renewBase();
    EXPECT_EQ(f.clock.unitsAt(0.5), kUnitsPerDay - 1);
}

}  // namespace
}  // namespace platform::web
