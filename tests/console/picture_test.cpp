/*
 * Lays out numbers in pictures and compares the results with tables of expected strings.
 * expectLayouts walks one table, calls layOutPicture for each row and lets describe name the value
 * if the text differs. The value's type matters as well as its size: i16 gives a 16-bit integer, a
 * literal ending in F a float, which may need rounding. The last test calls layOutPicture
 * directly, because expectLayouts takes a missing result as a failure.
 */
#include "console/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace console {
namespace {

struct PictureCase {
    const char* picture;
    PictureValue value;
    const char* drawn;
};

std::string describe(const PictureValue& value) {
    if (const auto* integer = std::get_if<std::int16_t>(&value)) return "integer " + std::to_string(*integer);
    char text[64];
    // Nine significant digits tell any two floats apart, so 49.99999237 does not show up as 50 in
    // a failure message.
    std::snprintf(text, sizeof text, "real %.9g", static_cast<double>(std::get<float>(value)));
    return text;
}

void expectLayouts(const std::vector<PictureCase>& cases) {
    for (const auto& [picture, value, drawn] : cases) {
        const auto laidOut = layOutPicture(picture, value);
        // The optional must hold a text before it is dereferenced. On failure ASSERT leaves only
        // this helper, so the table's later rows go unchecked while the calling test goes on.
        ASSERT_TRUE(laidOut.has_value()) << picture;
        EXPECT_EQ(*laidOut, drawn) << "picture \"" << picture << "\" with " << describe(value);
    }
}

constexpr std::int16_t i16(int value) { return static_cast<std::int16_t>(value); }

TEST(Picture, ThePicturesOfTheProgram) {
    expectLayouts({
        {"L =###", i16(10), "L = 10"},
        {"L =###", i16(1), "L =  1"},
        {" #####", i16(10), "    10"},
        {" #####", i16(0), "     0"},
        {"r =###", i16(5), "r =  5"},
        {"##    ", i16(4), " 4    "},
        {"##    ", i16(14), "14    "},
        {"###%  ", 100.0F, "100%  "},
        {"###%  ", 150.0F, "150%  "},
        {"###%  ", 49.99999237F, " 50%  "},
        {"###%  ", 200.00003F, "200%  "},
        {"###   ", i16(8), "  8   "},
        {"###   ", i16(1000), "%1000   "},
        {"##    ", i16(-5), "-5    "},
        {"###%  ", 1000.0F, "%1000%  "},
    });
}

TEST(Picture, RealsRoundOnTheirExactValueWithHalvesAwayFromZero) {
    expectLayouts({
        {"###", 12.5F, " 13"},
        {"###", 13.5F, " 14"},
        {"###", 0.4F, "  0"},
        {"###", 0.5F, "  1"},
        {"###", -2.5F, " -3"},
        {"###", -3.5F, " -4"},
        {"###", 2.4999998F, "  2"},   // just below a half: stays down
        {"###", 0.49999997F, "  0"},  // the float just below 0.5
        {"###", 8388607.5F, "%8388608"},
        {"###", 12.0F, " 12"},
        {"###", 0.0F, "  0"},
    });
}

TEST(Picture, NegativeRealsThatRoundToZeroKeepTheirSign) {
    expectLayouts({
        {"###", -0.4F, " -0"},
        {"###", -0.49999997F, " -0"},
        {"#", -0.1F, "%-0"},  // "-0" overflows a field of one
        {"###", -0.0F, "  0"},
        {"###", -0.5F, " -1"},
    });
}

TEST(Picture, SixteenBitIntegersAreShownUnchanged) {
    expectLayouts({
        {"######", i16(32767), " 32767"},
        {"######", i16(-32768), "-32768"},
        {"#####", i16(-32768), "%-32768"},
        {"##", i16(-9), "-9"},
        {"#", i16(0), "0"},
    });
}

TEST(Picture, OverflowByOneToFourShowsTheWholeText) {
    expectLayouts({
        {"#", i16(10), "%10"},
        {"#", i16(12345), "%12345"},
        {"##", i16(-999), "%-999"},
        {"##", 123456.0F, "%123456"},
        {"##", -12345.4F, "%-12345"},
    });
}

// -32768 has six characters, five more than the field of one, so the exponent form takes over. It
// keeps up to seven significant digits and drops trailing zeros: 12345678 gives 1.234568E+07, a
// million gives 1E+06.
TEST(Picture, OverflowByFiveOrMoreShowsTheExponentialForm) {
    expectLayouts({
        {"#", i16(-32768), "%-3.2768E+04"},
        {"#", 123456.0F, "%1.23456E+05"},
        {"#", 1000000.0F, "%1E+06"},
        {"##", 1234567.0F, "%1.234567E+06"},
        {"#", 12345678.0F, "%1.234568E+07"},
        {"#", -98765432.0F, "%-9.876543E+07"},
        {"###", 3.0e38F, "%3E+38"},
        {"#", std::numeric_limits<float>::infinity(), "%INF"},
        {"#", -std::numeric_limits<float>::infinity(), "%-INF"},
        {"#", std::numeric_limits<float>::quiet_NaN(), "%NAN"},
    });
}

TEST(Picture, WideFieldsShowLargeRealsInFull) {
    expectLayouts({
        {"########################################", 3.0e38F, " 300000000549775575777803994281145270272"},
        {"##########", 16777217.0F, "  16777216"},  // the float nearest to it
    });
}

// Output stops just before a second field but keeps the literals ahead of it: "a##b###c" with 3
// gives "a 3b".
TEST(Picture, LiteralsAroundTheFieldAndASecondFieldEndsTheText) {
    expectLayouts({
        {"#", i16(7), "7"},
        {"x = # cm", i16(7), "x = 7 cm"},
        {"##:##", i16(12), "12:"},
        {"a##b###c", i16(3), "a 3b"},
        {"%##%", i16(5), "% 5%"},
        {"\x18##\xF8", i16(5), "\x18 5\xF8"},
    });
}

TEST(Picture, APictureWithoutAFieldIsRefused) {
    EXPECT_FALSE(layOutPicture("", std::int16_t{1}).has_value());
    EXPECT_FALSE(layOutPicture("WORM      ", std::int16_t{1}).has_value());
    EXPECT_FALSE(layOutPicture("100%", 1.0F).has_value());
}

}  // namespace
}  // namespace console
