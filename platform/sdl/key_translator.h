// Turns SDL's keyboard events into key strokes of the key table.
//
// Printable characters typed without Ctrl or Alt come from SDL_TEXTINPUT, so they arrive as the character the
// user typed whatever the keyboard layout; everything else (named keys, and characters with Ctrl or Alt) comes from
// SDL_KEYDOWN. A key that the key-down event has delivered also produces a text event right after it on some
// systems; that text is dropped, so no key arrives twice. The right Alt key alone is left to the text path, since
// on many layouts it is AltGr and types characters of its own.
//
// Enter is the program's only key that ends it, so an Enter the user did not press must never reach it: a full-screen
// switch moves the focus, the desktop lifts Alt for the window as it goes (SDL reports a key-up of Alt that was
// never released) and the Return of the next Alt+Enter of a quick series then comes without Alt. So a Return or
// keypad Enter without Alt counts as part of the switch, and reaches nothing, while the focus is away and for
// kSwitchSettleMs after an Alt+Enter toggle or after the focus comes back from one.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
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
    static constexpr std::uint32_t kSwitchSettleMs = 400;

    // A key press or a repeat of a held key (`repeat`), at the event's time in SDL's milliseconds.
    [[nodiscard]] KeyAction onKeyDown(const SDL_Keysym& keysym, bool repeat, std::uint32_t atMs = 0);
    // The window lost or gained the keyboard focus, at the event's time.
    void onFocusChange(bool gained, std::uint32_t atMs);
    // The text of an SDL_TEXTINPUT event (UTF-8): the printable ASCII characters in it, unless the key-down just
    // before has delivered its key already. Characters beyond ASCII have no key of the key table and are dropped.
    [[nodiscard]] std::vector<KeyStroke> onTextInput(const char* utf8);

private:
    // Whether an Enter without Alt at `atMs` belongs to a full-screen switch.
    [[nodiscard]] bool withinSwitch(std::uint32_t atMs) const;

    bool textAlreadyDelivered_ = false;
    std::optional<std::uint32_t> switchSettlesFromMs_;  // the last toggle, or the focus back after one
    bool focusAway_ = false;
};

}  // namespace platform::sdl
