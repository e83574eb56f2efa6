#include "console/picture.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "console/portable_numbers.h"

namespace console {

namespace {

constexpr char kFieldChar = '#';
constexpr char kOverflowMark = '%';
// Overflow by this many characters or more switches to the exponential form.
constexpr std::size_t kExponentialOverflow = 5;

// A value rounded for a field: the integer it rounds to, and whether a "-" goes in front.
struct RoundedValue {
    double integer = 0.0;  // integral, exact (a float's rounding or a 16-bit integer)
    bool negative = false;
    bool finite = true;
};

RoundedValue roundForField(PictureValue value) {
    if (const auto* integer = std::get_if<std::int16_t>(&value)) {
        return {static_cast<double>(*integer), *integer < 0, true};
    }
    const float real = std::get<float>(value);
    if (!std::isfinite(real)) return {static_cast<double>(real), std::signbit(real), false};
    // The float widens to double exactly, so std::round sees the exact value and rounds a half away from zero.
    // A negative value that rounds to zero keeps its sign ("-0"); -0.0 itself is not negative.
    return {std::round(static_cast<double>(real)), real < 0.0F, true};
}

std::string decimalText(const RoundedValue& rounded) {
    std::array<char, 64> buffer{};  // a float's largest integer has 39 digits
    const auto result = portable::toChars(buffer.data(), buffer.data() + buffer.size(), std::fabs(rounded.integer),
                                          std::chars_format::fixed, 0);
    std::string text = rounded.negative ? "-" : "";
    if (result.ec == std::errc{}) text.append(buffer.data(), result.ptr);
    return text;
}

std::string exponentialText(const RoundedValue& rounded) {
    if (!rounded.finite) {
        if (std::isnan(rounded.integer)) return "NAN";
        return rounded.negative ? "-INF" : "INF";
    }
    std::array<char, 64> buffer{};
    const auto result = portable::toChars(buffer.data(), buffer.data() + buffer.size(), std::fabs(rounded.integer),
                                          std::chars_format::scientific, 6);
    if (result.ec != std::errc{}) return "";
    const std::string text(buffer.data(), result.ptr);  // d.ddddddE+xx, in lower case
    const std::size_t exponentAt = text.find('e');
    std::string mantissa = text.substr(0, exponentAt);
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    return (rounded.negative ? "-" : "") + mantissa + "E" + text.substr(exponentAt + 1);
}

std::string fieldText(PictureValue value, std::size_t width) {
    const RoundedValue rounded = roundForField(value);
    std::string text = rounded.finite ? decimalText(rounded) : std::string{};
    if (rounded.finite && text.size() <= width) return std::string(width - text.size(), ' ') + text;
    if (rounded.finite && text.size() - width < kExponentialOverflow) return kOverflowMark + text;
    return kOverflowMark + exponentialText(rounded);
}

}  // namespace

std::optional<std::string> layOutPicture(std::string_view picture, PictureValue value) {
    const std::size_t fieldStart = picture.find(kFieldChar);
    if (fieldStart == std::string_view::npos) return std::nullopt;
    std::size_t fieldEnd = picture.find_first_not_of(kFieldChar, fieldStart);
    if (fieldEnd == std::string_view::npos) fieldEnd = picture.size();
    std::size_t literalsEnd = picture.find(kFieldChar, fieldEnd);
    if (literalsEnd == std::string_view::npos) literalsEnd = picture.size();

    std::string drawn(picture.substr(0, fieldStart));
    drawn += fieldText(value, fieldEnd - fieldStart);
    drawn += picture.substr(fieldEnd, literalsEnd - fieldEnd);
    return drawn;
}

}  // namespace console
