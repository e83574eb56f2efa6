// The caller's named variables that a music string can refer to: X reads a string variable in place, and "="
// takes a number from a numeric variable.
//
// The reference form, in the music string:
//   X name ;     the string variable `name` is read at this point (blanks before the name are skipped)
//   = name ;     wherever a number may stand, the value of the numeric variable `name`
// The name is every byte up to the next ";" in the same string; it is compared ignoring the case of ASCII letters.
// A missing ";", an empty name or a name the table lacks is an "Illegal function call"; a reference of the wrong
// kind (X to a number, "=" to a string) a "Type mismatch".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace console::music {

using MusicVariable = std::variant<std::string, std::int16_t>;

class MusicVariables {
public:
    void setString(std::string_view name, std::string value);
    void setNumber(std::string_view name, std::int16_t value);
    // The variable of that name, or nullptr.
    [[nodiscard]] const MusicVariable* find(std::string_view name) const;

private:
    std::map<std::string, MusicVariable, std::less<>> variables_;
};

}  // namespace console::music
