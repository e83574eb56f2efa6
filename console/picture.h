// Laying one number out in a picture string: the characters printUsing draws, before its new line.
//
// A picture holds literal characters and fields, a field being a run of "#" with one digit position per "#".
// The text is the literals before the first field, the value in that field, and the literals after it up to
// the next field or the end of the picture. With one value to show, a second field ends the output: it and
// everything after it are not drawn (the value would have gone to the first field only).
//
// In the field the value is rounded to an integer (a real on its exact value, a half away from zero), written
// as its decimal digits with "-" when negative ("-0" for a negative real that rounds to zero) and right-aligned
// with spaces. A text one to four characters wider than the field is shown whole after a "%"; a text five or
// more characters wider shows "%" and the rounded value in exponential form: a mantissa of at most 7
// significant digits without trailing zeros, "E", the exponent's sign and at least two exponent digits
// ("%1E+06", "%-3.2768E+04"). A real that is infinite or not a number shows as "%INF", "%-INF" or "%NAN".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace console {

using PictureValue = std::variant<std::int16_t, float>;

// The drawn characters, or nullopt when the picture holds no field.
[[nodiscard]] std::optional<std::string> layOutPicture(std::string_view picture, PictureValue value);

}  // namespace console
