// The one table of keys a user can press, with what a PC keyboard puts in its buffer for each. The real keyboard
// and the virtual machine's key scripts both go through it, so a key reaches the program the same way from both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc_key.h"

namespace platform {

enum class KeyName : std::uint8_t {
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Space,
    Enter,
    Esc,
    Tab,
    Backspace,
    Break,      // the Break key (Pause on today's keyboards)
    Character,  // a printable character 0x21 to 0x7E, in KeyStroke::character
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend constexpr bool operator==(const Modifiers&, const Modifiers&) = default;
};

// One press: a key with the modifiers held. For KeyName::Character, `character` is the character typed; a
// capital letter stands for Shift with that letter.
struct KeyStroke {
    KeyName name = KeyName::Character;
    char character = 0;
    Modifiers modifiers{};
    friend constexpr bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// What a press does on a PC keyboard.
struct KeyEffect {
    enum class Kind : std::uint8_t {
        Key,       // `key` goes into the keyboard buffer
        BreakKey,  // the break key combination (Ctrl+Break, and Ctrl+C as well)
        Nothing,   // the PC keyboard gives no code for this combination
    };
    Kind kind = Kind::Nothing;
    PcKey key{};
    friend constexpr bool operator==(const KeyEffect&, const KeyEffect&) = default;
};

[[nodiscard]] KeyEffect effectOf(const KeyStroke& stroke);

// Parses a key name of a key script: `Left`, `F11`, `Space`, `Ctrl+Break`, `+`, `a`, `Shift+Tab`, `Alt+x`, ...
// with the prefixes Shift+, Ctrl+ and Alt+ each at most once, in any order. Shift+ on a letter gives its capital
// (KeyStroke::character holds the capital, modifiers.shift stays false); Shift+ on another character is an error.
struct KeyNameParse {
    std::optional<KeyStroke> stroke;
    std::string error;  // why the name was refused, when `stroke` is empty
};
[[nodiscard]] KeyNameParse parseKeyName(std::string_view name);

// The canonical name of a stroke, as parseKeyName reads it back.
[[nodiscard]] std::string keyNameOf(const KeyStroke& stroke);

}  // namespace platform
