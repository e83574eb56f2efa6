#include "platform/key_table.h"

#include <array>
#include <cstdio>
#include <optional>

// How modifiers combine, as the PC's keyboard handler does it: Alt wins over Ctrl, Ctrl over Shift. On a character
// key, Ctrl and Alt together give nothing. Ctrl and Alt act on the key, not on the character Shift made of it, so
// "Ctrl+^" is Ctrl+6 and "Alt+!" is Alt+1 (the keys of a US keyboard, whose scan codes every character carries).

namespace platform {

namespace {

// What one form of a key (plain, or with Shift, Ctrl or Alt) puts in the keyboard buffer, if anything.
struct Code {
    std::uint8_t character = 0;
    std::uint8_t scanCode = 0;
    bool exists = false;
};
constexpr Code extended(std::uint8_t scanCode) { return {0, scanCode, true}; }
constexpr Code ordinary(std::uint8_t character, std::uint8_t scanCode) { return {character, scanCode, true}; }
constexpr Code kNoCode{};

// The named keys and their four forms. The grey cursor and editing keys give the keypad keys' codes, so Shift
// changes nothing on them.
struct NamedKey {
    KeyName name;
    std::string_view text;
    Code plain, shift, ctrl, alt;
};

constexpr NamedKey functionKey(KeyName name, std::string_view text, std::uint8_t plain, std::uint8_t shift,
                               std::uint8_t ctrl, std::uint8_t alt) {
    return {name, text, extended(plain), extended(shift), extended(ctrl), extended(alt)};
}
constexpr NamedKey cursorKey(KeyName name, std::string_view text, std::uint8_t plain, std::uint8_t ctrl,
                             std::uint8_t alt) {
    return {name, text, extended(plain), extended(plain), extended(ctrl), extended(alt)};
}

constexpr std::array kNamedKeys = {
    cursorKey(KeyName::Left, "Left", 75, 115, 155),
    cursorKey(KeyName::Right, "Right", 77, 116, 157),
    cursorKey(KeyName::Up, "Up", 72, 141, 152),
    cursorKey(KeyName::Down, "Down", 80, 145, 160),
    cursorKey(KeyName::Home, "Home", 71, 119, 151),
    cursorKey(KeyName::End, "End", 79, 117, 159),
    cursorKey(KeyName::PageUp, "PageUp", 73, 132, 153),
    cursorKey(KeyName::PageDown, "PageDown", 81, 118, 161),
    cursorKey(KeyName::Insert, "Insert", 82, 146, 162),
    cursorKey(KeyName::Delete, "Delete", 83, 147, 163),
    functionKey(KeyName::F1, "F1", 59, 84, 94, 104),
    functionKey(KeyName::F2, "F2", 60, 85, 95, 105),
    functionKey(KeyName::F3, "F3", 61, 86, 96, 106),
    functionKey(KeyName::F4, "F4", 62, 87, 97, 107),
    functionKey(KeyName::F5, "F5", 63, 88, 98, 108),
    functionKey(KeyName::F6, "F6", 64, 89, 99, 109),
    functionKey(KeyName::F7, "F7", 65, 90, 100, 110),
    functionKey(KeyName::F8, "F8", 66, 91, 101, 111),
    functionKey(KeyName::F9, "F9", 67, 92, 102, 112),
    functionKey(KeyName::F10, "F10", 68, 93, 103, 113),
    functionKey(KeyName::F11, "F11", 133, 135, 137, 139),
    functionKey(KeyName::F12, "F12", 134, 136, 138, 140),
    NamedKey{KeyName::Space, "Space", ordinary(32, 0x39), ordinary(32, 0x39), ordinary(32, 0x39), ordinary(32, 0x39)},
    NamedKey{KeyName::Enter, "Enter", ordinary(13, 0x1C), ordinary(13, 0x1C), ordinary(10, 0x1C), extended(28)},
    NamedKey{KeyName::Esc, "Esc", ordinary(27, 0x01), ordinary(27, 0x01), ordinary(27, 0x01), extended(1)},
    NamedKey{KeyName::Tab, "Tab", ordinary(9, 0x0F), extended(15), extended(148), extended(165)},
    NamedKey{KeyName::Backspace, "Backspace", ordinary(8, 0x0E), ordinary(8, 0x0E), ordinary(127, 0x0E), extended(14)},
    // The break key gives no code of its own; Ctrl with it is the break key combination.
    NamedKey{KeyName::Break, "Break", kNoCode, kNoCode, kNoCode, kNoCode},
};

const NamedKey* namedKeyOf(KeyName name) {
    for (const auto& key : kNamedKeys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

// The character keys of a US PC keyboard: the character without and with Shift, and the key's scan code.
struct CharacterKey {
    char plain;
    char shifted;
    std::uint8_t scanCode;
};

constexpr std::array<CharacterKey, 47> kCharacterKeys = {{
    {'`', '~', 0x29},  {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07},  {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C},
    {'=', '+', 0x0D},  {'q', 'Q', 0x10},  {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13}, {'t', 'T', 0x14},
    {'y', 'Y', 0x15},  {'u', 'U', 0x16},  {'i', 'I', 0x17}, {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A},
    {']', '}', 0x1B},  {'\\', '|', 0x2B}, {'a', 'A', 0x1E}, {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21},
    {'g', 'G', 0x22},  {'h', 'H', 0x23},  {'j', 'J', 0x24}, {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27},
    {'\'', '"', 0x28}, {'z', 'Z', 0x2C},  {'x', 'X', 0x2D}, {'c', 'C', 0x2E}, {'v', 'V', 0x2F}, {'b', 'B', 0x30},
    {'n', 'N', 0x31},  {'m', 'M', 0x32},  {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35},
}};

const CharacterKey* characterKeyOf(char character) {
    for (const auto& key : kCharacterKeys) {
        if (key.plain == character || key.shifted == character) return &key;
    }
    return nullptr;
}

bool isPrintable(char character) { return character >= 0x21 && character <= 0x7E; }
bool isLowerLetter(char character) { return character >= 'a' && character <= 'z'; }
bool isLetter(char character) { return isLowerLetter(character) || (character >= 'A' && character <= 'Z'); }
char upperOf(char character) { return isLowerLetter(character) ? static_cast<char>(character - 'a' + 'A') : character; }

// Alt with a character key gives the extended code of the key, whatever Shift does to its character: the scan
// code itself for the letters and most punctuation, codes of their own for the top row.
Code altCodeOf(const CharacterKey& key) {
    if (isLetter(key.plain)) return extended(key.scanCode);
    switch (key.plain) {
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return extended(static_cast<std::uint8_t>(120 + (key.plain - '1')));
    case '0': return extended(129);
    case '-': return extended(130);
    case '=': return extended(131);
    case '[':
    case ']':
    case ';':
    case '\'':
    case '`':
    case '\\':
    case ',':
    case '.':
    case '/': return extended(key.scanCode);
    default: return kNoCode;
    }
}

// Ctrl with a character key: the control characters 1 to 31 where the PC has them, and NUL (Ctrl+2) as the
// extended key 3.
Code ctrlCodeOf(const CharacterKey& key) {
    if (isLetter(key.plain)) return ordinary(static_cast<std::uint8_t>(key.plain - 'a' + 1), key.scanCode);
    switch (key.plain) {
    case '[': return ordinary(27, key.scanCode);
    case '\\': return ordinary(28, key.scanCode);
    case ']': return ordinary(29, key.scanCode);
    case '6': return ordinary(30, key.scanCode);
    case '-': return ordinary(31, key.scanCode);
    case '2': return extended(3);
    default: return kNoCode;
    }
}

KeyEffect effectOfCode(Code code) {
    if (!code.exists) return {};
    return {KeyEffect::Kind::Key, PcKey{code.character, code.scanCode}};
}

KeyEffect effectOfCharacter(char character, const Modifiers& modifiers) {
    if (!isPrintable(character)) return {};
    const CharacterKey* key = characterKeyOf(character);
    if (key == nullptr) return {};
    // Ctrl and Alt together give nothing on a character key.
    if (modifiers.alt && modifiers.ctrl) return {};
    if (modifiers.alt) return effectOfCode(altCodeOf(*key));
    if (modifiers.ctrl) {
        if (key->plain == 'c') return {KeyEffect::Kind::BreakKey, {}};
        return effectOfCode(ctrlCodeOf(*key));
    }
    const char typed = modifiers.shift ? upperOf(character) : character;
    return effectOfCode(ordinary(static_cast<std::uint8_t>(typed), key->scanCode));
}

}  // namespace

KeyEffect effectOf(const KeyStroke& stroke) {
    const Modifiers& modifiers = stroke.modifiers;
    if (stroke.name == KeyName::Character) return effectOfCharacter(stroke.character, modifiers);
    if (stroke.name == KeyName::Break) {
        if (modifiers.ctrl) return {KeyEffect::Kind::BreakKey, {}};
        return {};
    }
    const NamedKey* key = namedKeyOf(stroke.name);
    if (key == nullptr) return {};
    if (modifiers.alt) return effectOfCode(key->alt);
    if (modifiers.ctrl) return effectOfCode(key->ctrl);
    if (modifiers.shift) return effectOfCode(key->shift);
    return effectOfCode(key->plain);
}

namespace {

struct Prefix {
    std::string_view text;
    bool Modifiers::*flag;
};
constexpr std::array<Prefix, 3> kPrefixes = {{
    {"Shift+", &Modifiers::shift},
    {"Ctrl+", &Modifiers::ctrl},
    {"Alt+", &Modifiers::alt},
}};

// The reasons quote none of the name itself: it can be long or hold any byte, and the caller shows it as it can
// (the recorder quotes the start of the script's line).
KeyNameParse refused(const std::string& why) { return {std::nullopt, "key name: " + why}; }

std::string hexByte(unsigned char value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

}  // namespace

KeyNameParse parseKeyName(std::string_view name) {
    if (name.empty()) return {std::nullopt, "empty key name"};
    KeyStroke stroke;
    std::string_view rest = name;
    for (bool found = true; found;) {
        found = false;
        for (const auto& prefix : kPrefixes) {
            if (!rest.starts_with(prefix.text)) continue;
            if (stroke.modifiers.*prefix.flag) return refused(std::string(prefix.text) + " given twice");
            stroke.modifiers.*prefix.flag = true;
            rest.remove_prefix(prefix.text.size());
            found = true;
            if (rest.empty()) return refused("no key after " + std::string(prefix.text));
        }
    }

    for (const auto& key : kNamedKeys) {
        if (rest == key.text) {
            stroke.name = key.name;
            return {stroke, {}};
        }
    }
    if (rest.size() != 1) {
        return refused(std::string(rest.size() == name.size() ? "unknown key" : "unknown key after the prefixes") +
                       " (a key is Left, Right, Up, Down, Home, End, PageUp, PageDown, Insert, Delete, "
                       "F1 to F12, Space, Enter, Esc, Tab, Backspace, Break or one printable character)");
    }
    const char character = rest.front();
    if (!isPrintable(character)) {
        return refused("character " + hexByte(static_cast<unsigned char>(character)) +
                       " is not a printable character 0x21 to 0x7E (use Space for the space bar)");
    }
    stroke.name = KeyName::Character;
    stroke.character = character;
    if (stroke.modifiers.shift) {
        if (!isLetter(character)) {
            return refused(
                "Shift+ goes only with a letter or a named key; write the shifted character "
                "itself instead of Shift+" +
                std::string(1, character));
        }
        stroke.character = upperOf(character);
        stroke.modifiers.shift = false;
    }
    return {stroke, {}};
}

std::string keyNameOf(const KeyStroke& stroke) {
    std::string name;
    const bool isCharacter = stroke.name == KeyName::Character;
    // On a character Shift is in the character itself (the capital letter, or the shifted symbol).
    if (stroke.modifiers.shift && !isCharacter) name += "Shift+";
    if (stroke.modifiers.ctrl) name += "Ctrl+";
    if (stroke.modifiers.alt) name += "Alt+";
    if (isCharacter) {
        // Not a key of the table: a name that says what it holds, and that parseKeyName refuses.
        const auto code = static_cast<unsigned char>(stroke.character);
        if (!isPrintable(stroke.character)) return name + "<" + hexByte(code) + ">";
        name += stroke.modifiers.shift ? upperOf(stroke.character) : stroke.character;
        return name;
    }
    const NamedKey* key = namedKeyOf(stroke.name);
    return key != nullptr ? name + std::string(key->text) : name + "<unknown key>";
}

}  // namespace platform
