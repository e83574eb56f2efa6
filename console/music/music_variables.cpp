/*
 * Keeps variables under upper-cased names, folding on both storing and lookup, so "ab" and "AB"
 * share one entry.
 */
#include "console/music/music_variables.h"

#include <utility>

namespace console::music {

namespace {

std::string upperCase(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace

void MusicVariables::setString(std::string_view name, std::string value) {
    // Replaces an earlier value of either kind.
    variables_.insert_or_assign(upperCase(name), MusicVariable{std::move(value)});
}

void MusicVariables::setNumber(std::string_view name, std::int16_t value) {
    variables_.insert_or_assign(upperCase(name), MusicVariable{value});
}

const MusicVariable* MusicVariables::find(std::string_view name) const {
    const auto found = variables_.find(upperCase(name));
    // Points into the map: adding other names leaves it valid, setting this name again changes the
    // value behind it.
    return found == variables_.end() ? nullptr : &found->second;
}

}  // namespace console::music
