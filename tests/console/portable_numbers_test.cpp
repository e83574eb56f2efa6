// The stand-ins the web build uses for std::bit_cast and std::to_chars give the library's own results, for the
// values the console writes: integral doubles up to a float's largest, in both formats, ties among them.
#include "console/portable_numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

namespace console::portable {
namespace {

// Takes the converter as a pointer so that both implementations run through the same code. The end
// of the text is result.ptr, not a terminating zero. The longest value here, a float's largest,
// has 39 digits in fixed format, so 64 characters leave room.
std::string written(std::to_chars_result (*convert)(char*, char*, double, std::chars_format, int), double value,
                    std::chars_format format, int precision) {
    std::array<char, 64> buffer{};
    const auto result = convert(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    if (result.ec != std::errc{}) return "error";
    return std::string(buffer.data(), result.ptr);
}

// std::to_chars is overloaded and its address is not meant to be taken, so this wrapper provides
// one function of the type that written expects.
std::to_chars_result library(char* first, char* last, double value, std::chars_format format, int precision) {
    return std::to_chars(first, last, value, format, precision);
}

TEST(PortableNumbers, WritesIntegralValuesAsTheLibraryDoes) {
    const double largestFloat = static_cast<double>(std::numeric_limits<float>::max());
    // 12345675 is an exact tie at six decimals: 1.2345675 lies halfway between 1.234567 and
    // 1.234568, so both sides must break it alike. In fixed format with no decimals, whole numbers
    // need no rounding.
    const std::array values{0.0,
                            1.0,
                            7.0,
                            100.0,
                            32767.0,
                            99999.0,
                            1234567.0,
                            9999995.0,
                            12345675.0,
                            16777216.0,
                            123456789.0,
                            1.0e10,
                            8.5e19,
                            2.5e25,
                            1.0e30,
                            largestFloat,
                            std::ldexp(1.0, 100),
                            1000000.0 * 1000001.0};
    for (const double value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(written(toCharsByPrintf, value, std::chars_format::fixed, 0),
                  written(library, value, std::chars_format::fixed, 0));
        EXPECT_EQ(written(toCharsByPrintf, value, std::chars_format::scientific, 6),
                  written(library, value, std::chars_format::scientific, 6));
    }
}

TEST(PortableNumbers, BitsByCopyAreTheBitCastsBits) {
    // -0.0 equals 0.0 as a number, so only a comparison of the bits shows whether the sign
    // survives.
    for (const double value : {0.0, -0.0, 1.0, -2.5, 86399.99, std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(bitsByCopy(value), std::bit_cast<std::uint64_t>(value)) << value;
    }
}

}  // namespace
}  // namespace console::portable
