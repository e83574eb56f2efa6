#include "platform/sdl/key_translator.h"

#include <optional>

namespace platform::sdl {

namespace {

struct ModifierState {
    bool shift = false;
    bool ctrl = false;
    bool leftAlt = false;
    bool rightAlt = false;
    bool numLock = false;
    [[nodiscard]] bool anyAlt() const { return leftAlt || rightAlt; }
};

ModifierState modifiersOf(const SDL_Keysym& keysym) {
    const unsigned mod = keysym.mod;
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_LALT) != 0, (mod & KMOD_RALT) != 0,
            (mod & KMOD_NUM) != 0};
}

// The keypad keys that are cursor and editing keys while NumLock is off (or Shift is held with NumLock on).
std::optional<KeyName> keypadNavigationOf(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_KP_4: return KeyName::Left;
    case SDL_SCANCODE_KP_6: return KeyName::Right;
    case SDL_SCANCODE_KP_8: return KeyName::Up;
    case SDL_SCANCODE_KP_2: return KeyName::Down;
    case SDL_SCANCODE_KP_7: return KeyName::Home;
    case SDL_SCANCODE_KP_1: return KeyName::End;
    case SDL_SCANCODE_KP_9: return KeyName::PageUp;
    case SDL_SCANCODE_KP_3: return KeyName::PageDown;
    case SDL_SCANCODE_KP_0: return KeyName::Insert;
    case SDL_SCANCODE_KP_PERIOD: return KeyName::Delete;
    default: return std::nullopt;
    }
}

bool isKeypadDigitKey(SDL_Scancode scancode) {
    return keypadNavigationOf(scancode).has_value() || scancode == SDL_SCANCODE_KP_5;
}

// The keys with a name of their own, by their position (scan code), which no layout moves.
std::optional<KeyName> namedKeyOf(SDL_Scancode scancode) {
    switch (scancode) {
    case SDL_SCANCODE_LEFT: return KeyName::Left;
    case SDL_SCANCODE_RIGHT: return KeyName::Right;
    case SDL_SCANCODE_UP: return KeyName::Up;
    case SDL_SCANCODE_DOWN: return KeyName::Down;
    case SDL_SCANCODE_HOME: return KeyName::Home;
    case SDL_SCANCODE_END: return KeyName::End;
    case SDL_SCANCODE_PAGEUP: return KeyName::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return KeyName::PageDown;
    case SDL_SCANCODE_INSERT: return KeyName::Insert;
    case SDL_SCANCODE_DELETE: return KeyName::Delete;
    case SDL_SCANCODE_F1: return KeyName::F1;
    case SDL_SCANCODE_F2: return KeyName::F2;
    case SDL_SCANCODE_F3: return KeyName::F3;
    case SDL_SCANCODE_F4: return KeyName::F4;
    case SDL_SCANCODE_F5: return KeyName::F5;
    case SDL_SCANCODE_F6: return KeyName::F6;
    case SDL_SCANCODE_F7: return KeyName::F7;
    case SDL_SCANCODE_F8: return KeyName::F8;
    case SDL_SCANCODE_F9: return KeyName::F9;
    case SDL_SCANCODE_F10: return KeyName::F10;
    case SDL_SCANCODE_F11: return KeyName::F11;
    case SDL_SCANCODE_F12: return KeyName::F12;
    case SDL_SCANCODE_SPACE: return KeyName::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return KeyName::Enter;
    case SDL_SCANCODE_ESCAPE: return KeyName::Esc;
    case SDL_SCANCODE_TAB: return KeyName::Tab;
    case SDL_SCANCODE_BACKSPACE: return KeyName::Backspace;
    case SDL_SCANCODE_PAUSE: return KeyName::Break;
    default: return std::nullopt;
    }
}

// Shift, Ctrl, Alt, AltGr, the Windows keys and the locks: held with other keys, nothing of their own.
bool isModifierKey(SDL_Scancode scancode) {
    return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_MODE ||
           scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR;
}

bool isPrintableAscii(SDL_Keycode code) { return code > 0x20 && code < 0x7F; }

// The character of a key pressed with Ctrl or Alt, from the layout's own key code. The top row's keys count as
// their digits where the layout puts other characters there unshifted (as on a French keyboard).
std::optional<char> characterWithCtrlOrAltOf(const SDL_Keysym& keysym, bool shift) {
    const SDL_Scancode scancode = keysym.scancode;
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0 && !(keysym.sym >= '0' && keysym.sym <= '9')) {
        return scancode == SDL_SCANCODE_0 ? '0' : static_cast<char>('1' + (scancode - SDL_SCANCODE_1));
    }
    switch (keysym.sym) {
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_DIVIDE: return '/';
    default: break;
    }
    if (isKeypadDigitKey(scancode)) {
        if (scancode == SDL_SCANCODE_KP_PERIOD) return '.';
        if (scancode == SDL_SCANCODE_KP_0) return '0';
        return static_cast<char>('1' + (scancode - SDL_SCANCODE_KP_1));
    }
    if (!isPrintableAscii(keysym.sym)) return std::nullopt;
    auto character = static_cast<char>(keysym.sym);
    if (shift && character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
    return character;
}

KeyAction strokeOf(KeyName name, const ModifierState& state) {
    return {KeyAction::Kind::Stroke, KeyStroke{name, 0, Modifiers{state.shift, state.ctrl, state.anyAlt()}}};
}

}  // namespace

bool KeyTranslator::withinSwitch(std::uint32_t atMs) const {
    if (focusAway_) return true;
    // Unsigned differences: right across the wrap of SDL's 32-bit milliseconds too.
    return switchSettlesFromMs_ && atMs - *switchSettlesFromMs_ < kSwitchSettleMs;
}

void KeyTranslator::onFocusChange(bool gained, std::uint32_t atMs) {
    focusAway_ = !gained;
    // The focus back after a toggle: the switch settles from now on.
    if (gained && switchSettlesFromMs_ && atMs - *switchSettlesFromMs_ < 10 * kSwitchSettleMs) {
        switchSettlesFromMs_ = atMs;
    }
}

KeyAction KeyTranslator::onKeyDown(const SDL_Keysym& keysym, bool repeat, std::uint32_t atMs) {
    const ModifierState state = modifiersOf(keysym);
    const SDL_Scancode scancode = keysym.scancode;
    if (isModifierKey(scancode)) {
        textAlreadyDelivered_ = false;
        return {};
    }
    // Whatever this key is, a text event that follows it belongs to it.
    textAlreadyDelivered_ = true;

    if (auto name = namedKeyOf(scancode)) {
        if (*name == KeyName::Enter && state.anyAlt() && !state.ctrl) {
            if (repeat) return {};
            switchSettlesFromMs_ = atMs;
            return {KeyAction::Kind::ToggleFullscreen, {}};
        }
        if (*name == KeyName::Enter && !state.anyAlt() && withinSwitch(atMs)) return {};
        return strokeOf(*name, state);
    }
    // Ctrl+Scroll Lock serves as Ctrl+Break on keyboards without a Pause key.
    if (scancode == SDL_SCANCODE_SCROLLLOCK) {
        return state.ctrl ? strokeOf(KeyName::Break, state) : KeyAction{};
    }
    // A keypad digit key is a cursor or editing key unless NumLock is on, and Shift turns that round.
    if (isKeypadDigitKey(scancode) && state.numLock == state.shift) {
        const auto navigation = keypadNavigationOf(scancode);
        if (!navigation) return {};  // the keypad's 5 has no cursor meaning
        return strokeOf(*navigation, ModifierState{false, state.ctrl, state.leftAlt, state.rightAlt, state.numLock});
    }
    if (state.ctrl || state.leftAlt) {
        const auto character = characterWithCtrlOrAltOf(keysym, state.shift);
        if (!character) return {};
        return {KeyAction::Kind::Stroke,
                KeyStroke{KeyName::Character, *character, Modifiers{false, state.ctrl, state.anyAlt()}}};
    }
    // A character key without Ctrl or Alt: its character comes with the text event.
    textAlreadyDelivered_ = false;
    return {};
}

std::vector<KeyStroke> KeyTranslator::onTextInput(const char* utf8) {
    std::vector<KeyStroke> strokes;
    if (textAlreadyDelivered_) {
        textAlreadyDelivered_ = false;
        return strokes;
    }
    for (const char* at = utf8; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        // Bytes of multi-byte UTF-8 sequences are 0x80 and above, so they never pass as ASCII.
        if (byte > 0x20 && byte < 0x7F) strokes.push_back(KeyStroke{KeyName::Character, static_cast<char>(byte), {}});
    }
    return strokes;
}

}  // namespace platform::sdl
