// The keyboard's event mapping, fed with SDL keyboard events as X11 delivers them: a key-down, and for a
// printable key a text event right after it. (The same keys through a real X server: probe_tests.py.)
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/key_table.h"
#include "platform/sdl/key_translator.h"

namespace platform::sdl {
namespace {

// One key-down. The scancode is the key's position and sym is what the layout puts there; some
// rows set them apart to show which one counts. With Alt, SDL_SCANCODE_A with SDLK_q gives 16, the
// scan code of Q, so a letter follows the layout, while SDL_SCANCODE_1 with SDLK_AMPERSAND gives
// 120, so a digit follows the position.
struct Down {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    Uint16 mod = KMOD_NONE;
    // A repeated F11 gives its key again, but a repeated Alt+Enter must not toggle again.
    bool repeat = false;
    // Milliseconds in 32 bits that wrap, so times are compared by unsigned difference: from
    // 0xFFFFFF00 to 0x00000010 is 272 ms, and that Return still belongs to the switch; 0x00000200
    // is 768 ms after the toggle and is delivered.
    Uint32 atMs = 0;
};
// Text carries no modifiers or time of its own, so it must follow its key-down in the event list:
// the x after Alt+X is dropped, the @ after AltGr+Q is kept.
struct Text {
    const char* utf8;
};
// Gives no outcome itself but changes what a later Enter does. Its time is on the same clock as
// the key-downs: with the focus back at 6000, a Return at 6300 is dropped and one at 6500 arrives.
struct Focus {
    bool gained;
    Uint32 atMs;
};
using Event = std::variant<Down, Text, Focus>;

// Extended keys get a 0 before their scan code, so that keypad 7 as a cursor key, "key 0 71",
// cannot be taken for the character 71, "key 71".
std::string describe(const KeyEffect& effect) {
    switch (effect.kind) {
    case KeyEffect::Kind::Key:
        if (effect.key.isExtended()) return "key 0 " + std::to_string(effect.key.scanCode);
        return "key " + std::to_string(effect.key.character);
    case KeyEffect::Kind::BreakKey: return "break";
    case KeyEffect::Kind::Nothing: return "nothing";
    }
    // Reached only by a kind outside the enumerators above; no row expects "?", so such an effect
    // fails its case.
    return "?";
}

// What the program gets from a sequence of events: key strings, "break", "fullscreen"; strokes the key table
// has no code for show as "nothing".
std::vector<std::string> outcomeOf(const std::vector<Event>& events) {
    // One translator serves the whole sequence, since a toggle or a lost focus affects later
    // events, and each call makes a new one, so that no row inherits another's state.
    KeyTranslator translator;
    std::vector<std::string> outcome;
    for (const Event& event : events) {
        if (const auto* down = std::get_if<Down>(&event)) {
            SDL_Keysym keysym{};
            keysym.scancode = down->scancode;
            keysym.sym = down->sym;
            keysym.mod = down->mod;
            const KeyAction action = translator.onKeyDown(keysym, down->repeat, down->atMs);
            // An action of another kind adds no entry, which is not the same as "nothing": that is
            // a stroke without a key. Pause and Scroll Lock pressed alone give one "nothing"
            // between them, so one of the two makes no stroke at all.
            if (action.kind == KeyAction::Kind::Stroke) outcome.push_back(describe(effectOf(action.stroke)));
            if (action.kind == KeyAction::Kind::ToggleFullscreen) outcome.push_back("fullscreen");
        } else if (const auto* focus = std::get_if<Focus>(&event)) {
            translator.onFocusChange(focus->gained, focus->atMs);
        } else {
            // One text can give several strokes or none: a, the euro sign and b in one text give
            // 97 and 98, while a lone ö gives none.
            for (const KeyStroke& stroke : translator.onTextInput(std::get<Text>(event).utf8)) {
                outcome.push_back(describe(effectOf(stroke)));
            }
        }
    }
    return outcome;
}

// The expected list holds every outcome in order, so an event that must be swallowed shows by its
// absence: the five keypad presses with NumLock off have four entries, as keypad 5 gives none.
struct Case {
    const char* what;
    std::vector<Event> events;
    std::vector<std::string> expected;
};

constexpr Uint16 kShift = KMOD_LSHIFT;
constexpr Uint16 kCtrl = KMOD_LCTRL;
constexpr Uint16 kAlt = KMOD_LALT;
// Right Alt selects the layout's character only where the key yields text: Q gives @, but F12
// gives 140 as with Alt, and keypad Enter toggles fullscreen.
constexpr Uint16 kAltGr = KMOD_RALT;
// With NumLock the keypad digits come from the text; Shift undoes that, so keypad 8 with both
// gives 72 from the key-down alone.
constexpr Uint16 kNumLock = KMOD_NUM;

const std::vector<Case>& cases() {
    // Built on the first call and kept, so the returned reference stays valid. The last row but
    // one splits its literal before the b because b is a hex digit and would be read as part of
    // the escape for the byte AC.
    static const std::vector<Case> table = {
        {"a printable key arrives once, through its text", {Down{SDL_SCANCODE_A, SDLK_a}, Text{"a"}}, {"key 97"}},
        {"a character the layout puts on a key of its own (German +)",
         {Down{SDL_SCANCODE_RIGHTBRACKET, SDLK_PLUS}, Text{"+"}},
         {"key 43"}},
        {"Shift with a letter: the capital from the text",
         {Down{SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShift}, Down{SDL_SCANCODE_A, SDLK_a, kShift}, Text{"A"}},
         {"key 65"}},
        {"AltGr types the layout's character (German @), not Alt with the key",
         {Down{SDL_SCANCODE_Q, SDLK_q, kAltGr}, Text{"@"}},
         {"key 64"}},
        {"Alt with a letter comes from the key-down; its text is dropped",
         {Down{SDL_SCANCODE_X, SDLK_x, kAlt}, Text{"x"}},
         {"key 0 45"}},
        {"Alt with a layout's letter (the A key of a French keyboard gives q)",
         {Down{SDL_SCANCODE_A, SDLK_q, kAlt}, Text{"q"}},
         {"key 0 16"}},
        {"Alt with the top row of a French keyboard gives the digits",
         {Down{SDL_SCANCODE_1, SDLK_AMPERSAND, kAlt}, Text{"&"}, Down{SDL_SCANCODE_0, 0xE0, kAlt}},
         {"key 0 120", "key 0 129"}},
        {"Ctrl with a letter; the next plain key is not swallowed",
         {Down{SDL_SCANCODE_A, SDLK_a, kCtrl}, Down{SDL_SCANCODE_B, SDLK_b}, Text{"b"}},
         {"key 1", "key 98"}},
        {"Ctrl+2 is NUL 3", {Down{SDL_SCANCODE_2, SDLK_2, kCtrl}}, {"key 0 3"}},
        {"the space bar arrives once", {Down{SDL_SCANCODE_SPACE, SDLK_SPACE}, Text{" "}}, {"key 32"}},
        {"Enter, Esc, Tab, Backspace",
         {Down{SDL_SCANCODE_RETURN, SDLK_RETURN}, Down{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
          Down{SDL_SCANCODE_TAB, SDLK_TAB}, Down{SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE}},
         {"key 13", "key 27", "key 9", "key 8"}},
        {"function keys and their Shift, Ctrl and Alt forms",
         {Down{SDL_SCANCODE_F11, SDLK_F11}, Down{SDL_SCANCODE_F12, SDLK_F12}, Down{SDL_SCANCODE_F1, SDLK_F1, kShift},
          Down{SDL_SCANCODE_F1, SDLK_F1, kCtrl}, Down{SDL_SCANCODE_F1, SDLK_F1, kAlt},
          Down{SDL_SCANCODE_F12, SDLK_F12, kAltGr}},
         {"key 0 133", "key 0 134", "key 0 84", "key 0 94", "key 0 104", "key 0 140"}},
        {"grey cursor keys, with Ctrl, and Shift+Tab",
         {Down{SDL_SCANCODE_LEFT, SDLK_LEFT}, Down{SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, kShift},
          Down{SDL_SCANCODE_LEFT, SDLK_LEFT, kCtrl}, Down{SDL_SCANCODE_TAB, SDLK_TAB, kShift}},
         {"key 0 75", "key 0 73", "key 0 115", "key 0 15"}},
        {"keypad keys with NumLock off are cursor keys",
         {Down{SDL_SCANCODE_KP_4, SDLK_KP_4}, Down{SDL_SCANCODE_KP_7, SDLK_KP_7},
          Down{SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD}, Down{SDL_SCANCODE_KP_4, SDLK_KP_4, kCtrl},
          Down{SDL_SCANCODE_KP_5, SDLK_KP_5}},
         {"key 0 75", "key 0 71", "key 0 83", "key 0 115"}},
        {"keypad keys with NumLock on type digits, and Shift makes them cursor keys again",
         {Down{SDL_SCANCODE_KP_4, SDLK_KP_4, kNumLock}, Text{"4"},
          Down{SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, kNumLock}, Text{"."},
          Down{SDL_SCANCODE_KP_8, SDLK_KP_8, kNumLock | kShift}},
         {"key 52", "key 46", "key 0 72"}},
        {"keypad operators and Enter",
         {Down{SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS}, Text{"+"}, Down{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER}},
         {"key 43", "key 13"}},
        {"Alt+Enter toggles fullscreen, once for a held key, and never reaches the program",
         {Down{SDL_SCANCODE_RETURN, SDLK_RETURN, kAlt}, Down{SDL_SCANCODE_RETURN, SDLK_RETURN, kAlt, true},
          Down{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, kAltGr}},
         {"fullscreen", "fullscreen"}},
        // A quick series of Alt+Enter: the desktop lifts Alt during the switch, and a Return comes without it.
        {"a Return without Alt right after a toggle is part of the switch",
         {Down{SDL_SCANCODE_RETURN, SDLK_RETURN, kAlt, false, 1000},
          Down{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, 1030},
          Down{SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, false, 1060},
          Down{SDL_SCANCODE_RETURN, SDLK_RETURN, kAlt, false, 1090},
          Down{SDL_SCANCODE_A, SDLK_a, KMOD_NONE, false, 1100}, Text{"a"}},
         {"fullscreen", "fullscreen", "key 97"}},
        {"while the focus is away and for a while after it comes back from a switch, Enter is no key",
         {Down{SDL_SCANCODE_RETURN, SDLK_RETURN, kAlt, false, 5000}, Focus{false, 5010},
          Down{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, 5900}, Focus{true, 6000},
          Down{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, 6300},
          Down{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, 6500}},
         {"fullscreen", "key 13"}},
        {"an Enter pressed long after a switch, or without any, is the program's",
         {Down{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, 100},
          Down{SDL_SCANCODE_RETURN, SDLK_RETURN, kAlt, false, 2000}, Focus{false, 2010}, Focus{true, 2050},
          Down{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, 3000},
          Down{SDL_SCANCODE_RETURN, SDLK_RETURN, kAlt, false, 0xFFFFFF00u},
          Down{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, 0x00000010u},
          Down{SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, false, 0x00000200u}},
         {"key 13", "fullscreen", "key 13", "fullscreen", "key 13"}},
        {"Ctrl+Break, Ctrl+Scroll Lock and Ctrl+C are break presses",
         {Down{SDL_SCANCODE_PAUSE, SDLK_PAUSE, kCtrl}, Down{SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, kCtrl},
          Down{SDL_SCANCODE_C, SDLK_c, kCtrl}},
         {"break", "break", "break"}},
        {"Pause and Scroll Lock alone give nothing",
         {Down{SDL_SCANCODE_PAUSE, SDLK_PAUSE}, Down{SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK}},
         {"nothing"}},
        {"a held key repeats",
         {Down{SDL_SCANCODE_F11, SDLK_F11}, Down{SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, true},
          Down{SDL_SCANCODE_A, SDLK_a}, Text{"a"}, Down{SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true}, Text{"a"}},
         {"key 0 133", "key 0 133", "key 97", "key 97"}},
        {"characters beyond ASCII are dropped, the ASCII ones of the same text kept",
         {Down{SDL_SCANCODE_SEMICOLON, 0xF6}, Text{"\xC3\xB6"},
          Text{"a\xE2\x82\xAC"
               "b"}},
         {"key 97", "key 98"}},
        {"a modifier key alone gives nothing and swallows nothing",
         {Down{SDL_SCANCODE_LCTRL, SDLK_LCTRL, kCtrl}, Down{SDL_SCANCODE_LALT, SDLK_LALT, kAlt}, Text{"z"}},
         {"key 122"}},
    };
    return table;
}

TEST(KeyTranslator, MapsEventsToWhatThePcKeyboardGives) {
    for (const Case& each : cases()) {
        // Whole lists are compared, so a key reported by both its key-down and its text fails as a
        // duplicate. A failing row is named and the remaining rows still run.
        EXPECT_EQ(outcomeOf(each.events), each.expected) << each.what;
    }
}

}  // namespace
}  // namespace platform::sdl
