/*
 * Checks the conversion of timer units to nanoseconds against a table of whole results, from zero
 * up to a count whose plain product with 10^9 would not fit in 64 bits.
 */
#include "platform/time_units.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::kUnitsPerSecond;
using platform::unitsToNanoseconds;

TEST(TimeUnits, ConvertToNanosecondsRoundedDownWithoutOverflow) {
    struct Case {
        const char* what;
        std::uint64_t units;
        std::uint64_t nanoseconds;
    };
    // The row a unit short of a second tells rounding down from rounding to nearest: the exact
    // value is about 999'999'161.9, and the fraction must be dropped.
    const std::vector<Case> cases = {
        {"nothing", 0, 0},
        {"one unit, 838.1 ns", 1, 838},
        {"a music tick of 2048 units, 1716.4 us", platform::kUnitsPerMusicTick, 1'716'421},
        {"a clock tick of 65536 units, 54.9 ms", platform::kUnitsPerClockTick, 54'925'493},
        {"one second", kUnitsPerSecond, 1'000'000'000},
        {"a second and a unit", kUnitsPerSecond + 1, 1'000'000'838},
        {"a second less a unit", kUnitsPerSecond - 1, 999'999'161},
        {"a day", platform::kUnitsPerDay, 86'400'000'000'000},
        // 2^44 units times 10^9 would overflow in one product; in two parts it does not.
        {"about 170 days", std::uint64_t{1} << 44, 14'743'949'818'481'704},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unitsToNanoseconds(c.units), c.nanoseconds);
    }
}

}  // namespace
