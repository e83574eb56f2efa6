// Turns SDL's keyboard events into key strokes of the key table.
//
// Printable characters typed without Ctrl or Alt come from SDL_TEXTINPUT, so they arrive as the character the
// user typed whatever the keyboard layout; everything else (named keys, and characters with Ctrl or Alt) comes from
// SDL_KEYDOWN. A key that the key-down event has delivered also produces a text event right after it on some
// systems; that text is dropped, so no key arrives twice. The right Alt key alone is left to the text path, since
// on many layouts it is AltGr and types characters of its own.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/key_table.h"

namespace platform::sdl {

struct KeyAction {
    enum class Kind : std::uint8_t {
        None,              // nothing for the program
        Stroke,            // `stroke` goes through the key table
        ToggleFullscreen,  // Alt+Enter: the window's business, never the program's
    };
    Kind kind = Kind::None;
    KeyStroke stroke{};
    friend constexpr bool operator==(const KeyAction&, const KeyAction&) = default;
};

class KeyTranslator {
public:
    // A key press or a repeat of a held key (`repeat`).
    [[nodiscard]] KeyAction onKeyDown(const SDL_Keysym& keysym, bool repeat);
    // The text of an SDL_TEXTINPUT event (UTF-8): the printable ASCII characters in it, unless the key-down just
    // before has delivered its key already. Characters beyond ASCII have no key of the key table and are dropped.
    [[nodiscard]] std::vector<KeyStroke> onTextInput(const char* utf8);

private:
    bool textAlreadyDelivered_ = false;
};

}  // namespace platform::sdl
