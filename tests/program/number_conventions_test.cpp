/*
 * Pins how values round to 16 bits and where repeated single-precision steps of a tenth end.
 */
#include <gtest/gtest.h>

#include "program/number_conventions.h"

namespace {

TEST(ToInt16, RoundsToNearestWithTiesToEven) {
    struct Case {
        double value;
        std::int16_t expected;
    };
    for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{634.5, 634}, Case{-2.5, -2}, Case{5.5, 6}, Case{474.5, 474},
                          Case{21.5, 22}, Case{2.4999, 2}, Case{-0.6, -1}, Case{7.0, 7}}) {
        EXPECT_EQ(program::toInt16(c.value), c.expected) << c.value;
    }
}

TEST(TenthSteps, SinglePrecisionGivesTheSettingsBounds) {
    float up = 1.0f;
    // Narrowing to float after every addition keeps each step's rounding error, so ten steps from
    // 1 end just above 2, not on it.
    for (int i = 0; i < 10; ++i)
        up = static_cast<float>(static_cast<double>(up) + static_cast<double>(program::kTenth));
    EXPECT_EQ(up, 2.0000002f);
    float down = 1.0f;
    for (int i = 0; i < 5; ++i)
        down = static_cast<float>(static_cast<double>(down) - static_cast<double>(program::kTenth));
    // A bound of exactly 0.5 would reject this result.
    EXPECT_EQ(down, 0.49999991f);
    EXPECT_GT(static_cast<double>(down), 0.4);
    EXPECT_LT(static_cast<double>(down), 0.5);
}

}  // namespace
