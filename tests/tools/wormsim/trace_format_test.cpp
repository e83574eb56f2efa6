/*
 * Checks how values are written in a trace. A real gets the fewest digits that still identify it
 * in its own type, float or double, and ".0" if it would otherwise read as an integer. Byte
 * strings are put in quotes, with quotes, backslashes and unprintable bytes escaped.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tools/wormsim/trace_format.h"

namespace {

using recorder::quoteBytes;

template <typename Real>
std::string formatReal(Real value) {
    std::string text;
    recorder::appendReal(text, value);
    return text;
}

TEST(TraceFormat, RealsInTheirShortestFormWithAPointAdded) {
    EXPECT_EQ(formatReal(43200.0f), "43200.0");
    EXPECT_EQ(formatReal(0.15893269f), "0.15893269");
    EXPECT_EQ(formatReal(5.5f), "5.5");
    EXPECT_EQ(formatReal(49.999992f), "49.999992");
    EXPECT_EQ(formatReal(1e20f), "1e+20");
    EXPECT_EQ(formatReal(43201.0), "43201.0");
    EXPECT_EQ(formatReal(-0.0f), "-0.0");
    EXPECT_EQ(formatReal(-3.0f), "-3.0");
    EXPECT_EQ(formatReal(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(formatReal(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(formatReal(std::numeric_limits<float>::quiet_NaN()), "nan");
}

// The line already holds the point of 1.5, so a search of the whole line would leave the 7 without
// its ".0".
TEST(TraceFormat, AnAppendedRealLooksOnlyAtItsOwnForm) {
    std::string line = "5 clockSeconds = 1.5 ";
    recorder::appendReal(line, 7.0f);
    EXPECT_EQ(line, "5 clockSeconds = 1.5 7.0");
    recorder::appendReal(line, 0.25);
    EXPECT_EQ(line, "5 clockSeconds = 1.5 7.00.25");
}

TEST(TraceFormat, StringsAreQuotedWithEscapes) {
    // The length is given because the leading zero byte would otherwise end the string.
    EXPECT_EQ(quoteBytes(std::string("\0K", 2)), "\"\\x00K\"");
    EXPECT_EQ(quoteBytes("###%  "), "\"###%  \"");
    EXPECT_EQ(quoteBytes("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(quoteBytes("\x1b\xf9\x7f"), "\"\\x1b\\xf9\\x7f\"");
    EXPECT_EQ(quoteBytes(""), "\"\"");
}

}  // namespace
