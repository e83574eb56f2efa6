// The reader of playMusic: reads a music string command by command, changes MusicSettings, appends the sounds to
// the player's tone queue, starts the player and returns as foreground or background mode asks.
//
// Blanks (space, tab) are skipped before every command, accidental and number, and nowhere else: the dots follow
// the note or its length directly, the second letter of an M command follows the M. Lower-case letters count as
// upper case. A command never reaches past the end of the string it started in. A malformed string ends through
// MusicHost::musicFault.
//
// The caller's variables: X reads a string variable in place, and "=" takes a number from a numeric variable.
//   X name ;     the string variable `name` is read at this point (blanks before the name are skipped); at most
//                six strings are open at once, the caller's among them
//   = name ;     wherever a number may stand, the value of the numeric variable `name`
// The name is every byte up to the next ";" in the same string; it is compared ignoring the case of ASCII letters.
// A missing ";", an empty name or a name the table lacks is an "Illegal function call"; a reference of the wrong
// kind (X to a number, "=" to a string) a "Type mismatch"; a seventh open string "Out of memory".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "console/music/music_host.h"
#include "console/music/music_player.h"
#include "console/music/music_settings.h"
#include "console/music/music_variant.h"

namespace console::music {

using MusicVariable = std::variant<std::string, std::int16_t>;

// The caller's named variables that a music string can refer to.
class MusicVariables {
public:
    void setString(std::string_view name, std::string value);
    void setNumber(std::string_view name, std::int16_t value);
    // The variable of that name, or nullptr.
    [[nodiscard]] const MusicVariable* find(std::string_view name) const;

private:
    std::map<std::string, MusicVariable, std::less<>> variables_;
};

// Reads `text` to its end, or to a fault. `variables` may be null: then every X and "=" names a variable the
// caller lacks.
void readMusic(MusicHost& host, MusicPlayer& player, const MusicRules& rules, MusicSettings& settings,
               const MusicVariables* variables, std::string_view text);

}  // namespace console::music
