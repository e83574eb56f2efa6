#include <gtest/gtest.h>

#include <ctime>

#include "platform/host/local_time.h"
#include "platform/time_units.h"

namespace platform::host {
namespace {

TEST(LocalTime, WallClockReadingsInUnitsSinceMidnight) {
    EXPECT_EQ(unitsSinceMidnight(0, 0, 0, 0), 0u);
    EXPECT_EQ(unitsSinceMidnight(0, 0, 1, 0), kUnitsPerSecond);
    EXPECT_EQ(unitsSinceMidnight(12, 0, 0, 500'000'000), 43200 * kUnitsPerSecond + kUnitsPerSecond / 2);
    // The last moment of the day stays inside it; a leap second counts as the end of second 59.
    EXPECT_EQ(unitsSinceMidnight(23, 59, 59, 999'999'999), kUnitsPerDay - 1);
    EXPECT_EQ(unitsSinceMidnight(23, 59, 60, 500'000'000), kUnitsPerDay - 1);
    // Whole hundredths come back as they were read: 23:59:59.99, 00:00:00.01, 12:34:56.78.
    EXPECT_EQ(unitsSinceMidnight(23, 59, 59, 990'000'000) * 100 / kUnitsPerSecond, 8'639'999u);
    EXPECT_EQ(unitsSinceMidnight(0, 0, 0, 10'000'000) * 100 / kUnitsPerSecond, 1u);
    EXPECT_EQ(unitsSinceMidnight(12, 34, 56, 780'000'000) * 100 / kUnitsPerSecond, 4'529'678u);
}

TEST(LocalTime, FollowsTheLocalClock) {
    const std::time_t before = std::time(nullptr);
    const std::uint64_t units = localTimeOfDayUnits();
    std::tm local{};
    localtime_r(&before, &local);
    const auto expectedSeconds = static_cast<std::uint64_t>((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec);
    ASSERT_LT(units, kUnitsPerDay);
    const std::uint64_t seconds = units / kUnitsPerSecond;
    // The same second or the next (midnight can pass between the two readings).
    EXPECT_TRUE(seconds == expectedSeconds || seconds == (expectedSeconds + 1) % 86400 ||
                (expectedSeconds == 86399 && seconds == 0))
        << seconds << " against " << expectedSeconds;
}

}  // namespace
}  // namespace platform::host
