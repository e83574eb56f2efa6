/*
 * Checks the translation between a key's written name and the code a PC keyboard gives for it.
 * parseKeyName turns text into a KeyStroke or an error, effectOf turns the stroke into a
 * KeyEffect, and keyNameOf goes from a stroke back to text. Tables of examples pin the codes, the
 * parsed fields and the refusals. allStrokes then generates combinations of keys and modifiers for
 * the tests of properties that must hold beyond those examples.
 */
#include "platform/key_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace platform {

// Readable failures: the effect's kind and code rather than its bytes.
void PrintTo(const KeyEffect& effect, std::ostream* out) {
    // GoogleTest finds PrintTo through the namespace of its argument, so this function must stay
    // in platform and outside the unnamed namespace below.
    switch (effect.kind) {
    // The codes are widened to int because a stream prints an 8-bit value as a character, which
    // for codes such as 0 or 27 is invisible.
    case KeyEffect::Kind::Key:
        *out << "Key{character " << int{effect.key.character} << ", scan " << int{effect.key.scanCode} << "}";
        break;
    case KeyEffect::Kind::BreakKey: *out << "BreakKey"; break;
    case KeyEffect::Kind::Nothing: *out << "Nothing"; break;
    }
}

namespace {

KeyEffect key(std::uint8_t character, std::uint8_t scanCode) { return {KeyEffect::Kind::Key, {character, scanCode}}; }
// An extended key is marked by character 0, and its scan code alone tells which key it is.
KeyEffect extendedKey(std::uint8_t scanCode) { return key(0, scanCode); }
const KeyEffect kBreak{KeyEffect::Kind::BreakKey, {}};
// The result for a combination that gives no code, such as Ctrl+5. The name itself still parses;
// this is not an error.
const KeyEffect kNothing{KeyEffect::Kind::Nothing, {}};

// One row of the table below: a name as a script would write it and the effect it must have in the
// end. Several names may share an effect, as Shift+a and A do.
struct NamedEffect {
    const char* name;
    KeyEffect effect;
};

// Every name goes through parseKeyName and effectOf, as a key script's key does.
const std::vector<NamedEffect> kEffects = {
    // Ordinary keys: the character with the US keyboard's scan code.
    {"a", key('a', 0x1E)},
    {"A", key('A', 0x1E)},
    {"Shift+a", key('A', 0x1E)},
    {"Shift+A", key('A', 0x1E)},
    {"z", key('z', 0x2C)},
    {"m", key('m', 0x32)},
    {"q", key('q', 0x10)},
    {"0", key('0', 0x0B)},
    {"1", key('1', 0x02)},
    {"!", key('!', 0x02)},
    {"+", key('+', 0x0D)},
    {"-", key('-', 0x0C)},
    {".", key('.', 0x34)},
    {"~", key('~', 0x29)},
    {"?", key('?', 0x35)},
    {"\"", key('"', 0x28)},
    {"|", key('|', 0x2B)},
    {"_", key('_', 0x0C)},
    {"Space", key(32, 0x39)},
    {"Enter", key(13, 0x1C)},
    {"Esc", key(27, 0x01)},
    {"Tab", key(9, 0x0F)},
    {"Backspace", key(8, 0x0E)},
    {"Shift+Space", key(32, 0x39)},
    {"Ctrl+Space", key(32, 0x39)},
    {"Alt+Space", key(32, 0x39)},
    {"Shift+Enter", key(13, 0x1C)},
    {"Shift+Esc", key(27, 0x01)},
    {"Ctrl+Esc", key(27, 0x01)},
    {"Shift+Backspace", key(8, 0x0E)},
    // Ctrl with characters.
    {"Ctrl+a", key(1, 0x1E)},
    {"Ctrl+Z", key(26, 0x2C)},
    {"Ctrl+m", key(13, 0x32)},
    {"Ctrl+Enter", key(10, 0x1C)},
    {"Ctrl+Backspace", key(127, 0x0E)},
    {"Ctrl+[", key(27, 0x1A)},
    {"Ctrl+\\", key(28, 0x2B)},
    {"Ctrl+]", key(29, 0x1B)},
    {"Ctrl+6", key(30, 0x07)},
    {"Ctrl+-", key(31, 0x0C)},
    {"Ctrl+2", extendedKey(3)},
    {"Ctrl+^", key(30, 0x07)},
    {"Ctrl+_", key(31, 0x0C)},
    {"Ctrl+5", kNothing},
    {"Ctrl+1", kNothing},
    {"Ctrl+=", kNothing},
    {"Ctrl++", kNothing},
    {"Ctrl+.", kNothing},
    // Function keys in all four forms.
    {"F1", extendedKey(59)},
    {"F10", extendedKey(68)},
    {"Shift+F1", extendedKey(84)},
    {"Shift+F5", extendedKey(88)},
    {"Shift+F10", extendedKey(93)},
    {"Ctrl+F1", extendedKey(94)},
    {"Ctrl+F10", extendedKey(103)},
    {"Alt+F1", extendedKey(104)},
    {"Alt+F10", extendedKey(113)},
    {"F11", extendedKey(133)},
    {"F12", extendedKey(134)},
    {"Shift+F11", extendedKey(135)},
    {"Shift+F12", extendedKey(136)},
    {"Ctrl+F11", extendedKey(137)},
    {"Ctrl+F12", extendedKey(138)},
    {"Alt+F11", extendedKey(139)},
    {"Alt+F12", extendedKey(140)},
    // Cursor and editing keys; Shift leaves them as they are.
    {"Home", extendedKey(71)},
    {"Up", extendedKey(72)},
    {"PageUp", extendedKey(73)},
    {"Left", extendedKey(75)},
    {"Right", extendedKey(77)},
    {"End", extendedKey(79)},
    {"Down", extendedKey(80)},
    {"PageDown", extendedKey(81)},
    {"Insert", extendedKey(82)},
    {"Delete", extendedKey(83)},
    {"Shift+Left", extendedKey(75)},
    {"Shift+Delete", extendedKey(83)},
    {"Shift+PageDown", extendedKey(81)},
    {"Ctrl+Left", extendedKey(115)},
    {"Ctrl+Right", extendedKey(116)},
    {"Ctrl+End", extendedKey(117)},
    {"Ctrl+PageDown", extendedKey(118)},
    {"Ctrl+Home", extendedKey(119)},
    {"Ctrl+PageUp", extendedKey(132)},
    {"Ctrl+Up", extendedKey(141)},
    {"Ctrl+Down", extendedKey(145)},
    {"Ctrl+Insert", extendedKey(146)},
    {"Ctrl+Delete", extendedKey(147)},
    {"Alt+Home", extendedKey(151)},
    {"Alt+Up", extendedKey(152)},
    {"Alt+PageUp", extendedKey(153)},
    {"Alt+Left", extendedKey(155)},
    {"Alt+Right", extendedKey(157)},
    {"Alt+End", extendedKey(159)},
    {"Alt+Down", extendedKey(160)},
    {"Alt+PageDown", extendedKey(161)},
    {"Alt+Insert", extendedKey(162)},
    {"Alt+Delete", extendedKey(163)},
    {"Shift+Tab", extendedKey(15)},
    {"Ctrl+Tab", extendedKey(148)},
    {"Alt+Tab", extendedKey(165)},
    {"Alt+Esc", extendedKey(1)},
    {"Alt+Backspace", extendedKey(14)},
    {"Alt+Enter", extendedKey(28)},
    // Alt with characters: the key's scan code, or the top row's own codes.
    {"Alt+q", extendedKey(16)},
    {"Alt+p", extendedKey(25)},
    {"Alt+a", extendedKey(30)},
    {"Alt+l", extendedKey(38)},
    {"Alt+z", extendedKey(44)},
    {"Alt+m", extendedKey(50)},
    {"Alt+x", extendedKey(45)},
    {"Alt+X", extendedKey(45)},
    {"Alt+Shift+x", extendedKey(45)},
    {"Alt+1", extendedKey(120)},
    {"Alt+9", extendedKey(128)},
    {"Alt+0", extendedKey(129)},
    {"Alt+-", extendedKey(130)},
    {"Alt+=", extendedKey(131)},
    {"Alt+[", extendedKey(26)},
    {"Alt+]", extendedKey(27)},
    {"Alt+;", extendedKey(39)},
    {"Alt+'", extendedKey(40)},
    {"Alt+`", extendedKey(41)},
    {"Alt+\\", extendedKey(43)},
    {"Alt+,", extendedKey(51)},
    {"Alt+.", extendedKey(52)},
    {"Alt+/", extendedKey(53)},
    {"Alt+!", extendedKey(120)},
    {"Alt++", extendedKey(131)},
    // Priority: Alt over Ctrl over Shift on the named keys; Ctrl with Alt on a character gives nothing.
    {"Ctrl+Shift+Left", extendedKey(115)},
    {"Shift+Ctrl+F1", extendedKey(94)},
    {"Ctrl+Alt+F1", extendedKey(104)},
    {"Alt+Ctrl+Shift+Up", extendedKey(152)},
    {"Ctrl+Shift+a", key(1, 0x1E)},
    {"Ctrl+Alt+x", kNothing},
    {"Alt+Ctrl+1", kNothing},
    // The break key combination.
    {"Ctrl+Break", kBreak},
    {"Ctrl+Shift+Break", kBreak},
    {"Ctrl+c", kBreak},
    {"Ctrl+C", kBreak},
    {"Ctrl+Shift+c", kBreak},
    {"Break", kNothing},
    {"Shift+Break", kNothing},
    {"Alt+Break", kNothing},
    {"Ctrl+Alt+c", kNothing},
    {"c", key('c', 0x2E)},
    {"Alt+c", extendedKey(46)},
};

// Runs each row through both steps, so a wrong code may come from the parser or from the table
// behind effectOf. The rows show some patterns to check a new one against: Ctrl with a letter
// gives its place in the alphabet (Ctrl+Z is 26), except Ctrl+c, which is the break key. F1 to F10
// start at 59, 84, 94 and 104 for plain, Shift, Ctrl and Alt, while F11 and F12 have a separate
// range from 133 to 140.
TEST(KeyTable, NamesGiveThePcKeyboardsCodes) {
    for (const auto& [name, expected] : kEffects) {
        const KeyNameParse parsed = parseKeyName(name);
        // Has to stop the test on failure, since the next line reads the stroke, which a refused
        // name does not have.
        ASSERT_TRUE(parsed.stroke.has_value()) << name << ": " << parsed.error;
        EXPECT_EQ(effectOf(*parsed.stroke), expected) << name;
    }
}

// Looks at the stroke between the two steps, where a parsing mistake could otherwise hide behind
// an equal effect. Shift with a letter is folded into the capital, so Shift+x holds 'X' and no
// Shift, while on a named key such as Tab the modifier stays.
TEST(KeyTable, ParsedStrokesHoldTheNamedKeyAndModifiers) {
    struct Case {
        const char* name;
        // The three flags are Shift, Ctrl and Alt in that order, whatever the order of the
        // prefixes in the name.
        KeyStroke stroke;
    };
    const std::vector<Case> cases = {
        {"+", {KeyName::Character, '+', {}}},
        {"Ctrl++", {KeyName::Character, '+', {false, true, false}}},
        {"Shift+x", {KeyName::Character, 'X', {}}},
        {"Alt+Shift+x", {KeyName::Character, 'X', {false, false, true}}},
        {"Shift+Tab", {KeyName::Tab, 0, {true, false, false}}},
        {"Alt+Ctrl+Shift+F12", {KeyName::F12, 0, {true, true, true}}},
        {"Ctrl+Break", {KeyName::Break, 0, {false, true, false}}},
        {"F", {KeyName::Character, 'F', {}}},
        {"Alt+F", {KeyName::Character, 'F', {false, false, true}}},
    };
    for (const auto& [name, stroke] : cases) {
        const KeyNameParse parsed = parseKeyName(name);
        ASSERT_TRUE(parsed.stroke.has_value()) << name << ": " << parsed.error;
        EXPECT_EQ(*parsed.stroke, stroke) << name;
    }
}

// Each refused name must come back without a stroke and with a reason that says what is wrong.
// Names are case-sensitive (left and ctrl+x fail), a prefix may appear once, and Shift+ is refused
// before a character that is not a letter, so '!' is written as itself and not as Shift+1. With
// several prefixes and no key, the reason names the last one.
TEST(KeyTable, BadNamesAreRefusedWithTheReason) {
    struct Case {
        // A std::string and not a plain pointer, because some cases are built from a count and a
        // character, such as the 250 letters q.
        std::string name;
        // A piece that the reason must contain, not the full text. The opening bracket in "unknown
        // key (" matters: it tells this reason apart from "unknown key after the prefixes".
        std::string reasonPart;
    };
    const std::vector<Case> cases = {
        {"", "empty"},
        {"Ctrl+", "no key after Ctrl+"},
        {"Alt+Shift+", "no key after Shift+"},
        {"Ctrl+Ctrl+x", "Ctrl+ given twice"},
        {"Shift+Alt+Shift+F1", "Shift+ given twice"},
        {"Shift+1", "Shift+ goes only with a letter"},
        {"Shift++", "Shift+ goes only with a letter"},
        {"F13", "unknown key ("},
        {"left", "unknown key ("},
        {"PgUp", "unknown key ("},
        {"Control+x", "unknown key ("},
        {"Ctrl+Shift", "unknown key after the prefixes"},
        {"ctrl+x", "unknown key ("},
        {" ", "0x20 is not a printable character"},
        {std::string(1, '\x7F'), "0x7F is not a printable character"},
        {std::string(1, '\xE9'), "0xE9 is not a printable character"},
        {"Ctrl+\t", "0x09 is not a printable character"},
        {"xy", "unknown key ("},
        {std::string(250, 'q'), "unknown key ("},
    };
    for (const auto& [name, reasonPart] : cases) {
        const KeyNameParse parsed = parseKeyName(name);
        EXPECT_FALSE(parsed.stroke.has_value()) << name;
        EXPECT_NE(parsed.error.find(reasonPart), std::string::npos) << name << ": " << parsed.error;
        // The name is the caller's to show: a long one or one with any byte is not copied into the reason.
        if (name.size() > 40) {
            // Eight characters are enough to notice a copy. Of the cases above, the one of 250
            // letters is long enough to get here.
            EXPECT_EQ(parsed.error.find(name.substr(0, 8)), std::string::npos) << name << ": " << parsed.error;
        }
    }
}

// Builds each key with each of the eight sets of modifiers. That includes strokes no name parses
// to, such as a small letter with Shift, because effectOf and keyNameOf must cope with them too.
std::vector<KeyStroke> allStrokes() {
    std::vector<KeyStroke> strokes;
    std::vector<KeyStroke> bases;
    // Counts through the named keys up to Character, so Character has to stay behind them in the
    // enumeration. A name added after it would be left out of these tests without any failure.
    for (int name = 0; name < static_cast<int>(KeyName::Character); ++name) {
        bases.push_back({static_cast<KeyName>(name), 0, {}});
    }
    // The 94 printable characters from '!' to '~'. The space is not among them, because as a
    // character it has no effect; it is typed through the name Space.
    for (int character = 0x21; character <= 0x7E; ++character) {
        bases.push_back({KeyName::Character, static_cast<char>(character), {}});
    }
    for (const KeyStroke& base : bases) {
        for (int mask = 0; mask < 8; ++mask) {
            KeyStroke stroke = base;
            // Bit 0 is Shift, bit 1 is Ctrl and bit 2 is Alt, so mask 5 means Shift with Alt.
            stroke.modifiers = {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
            strokes.push_back(stroke);
        }
    }
    return strokes;
}

// A stroke written as a name and read again must do the same thing. For example, 'x' with Shift is
// written "X" and read back as 'X' without Shift: another stroke, but with the same effect and the
// same name.
TEST(KeyTable, KeyNameOfReadsBackAsTheSameKey) {
    for (const KeyStroke& stroke : allStrokes()) {
        const std::string name = keyNameOf(stroke);
        const KeyNameParse parsed = parseKeyName(name);
        ASSERT_TRUE(parsed.stroke.has_value()) << name << ": " << parsed.error;
        // Shift on a character lives in the character itself, so such a stroke reads back in its canonical form;
        // every stroke reads back as one with the same effect, and a canonical stroke as itself.
        EXPECT_EQ(effectOf(*parsed.stroke), effectOf(stroke)) << name;
        // Writing the parsed stroke again must give the same text, so a name settles after one
        // round.
        EXPECT_EQ(keyNameOf(*parsed.stroke), name);
        // Shift on a named key is kept as a modifier, so those strokes count as canonical with or
        // without it.
        const bool canonical = stroke.name != KeyName::Character || !stroke.modifiers.shift;
        if (canonical) {
            EXPECT_EQ(*parsed.stroke, stroke) << name;
        }
    }
}

TEST(KeyTable, CanonicalNamesAreTheDocumentedOnes) {
    EXPECT_EQ(keyNameOf({KeyName::Up, 0, {false, true, false}}), "Ctrl+Up");
    EXPECT_EQ(keyNameOf({KeyName::F5, 0, {true, false, false}}), "Shift+F5");
    EXPECT_EQ(keyNameOf({KeyName::Character, 'x', {false, false, true}}), "Alt+x");
    EXPECT_EQ(keyNameOf({KeyName::Character, 'x', {true, false, false}}), "X");
    EXPECT_EQ(keyNameOf({KeyName::Character, '+', {false, true, false}}), "Ctrl++");
    // Prefixes are written in the order Shift, Ctrl, Alt, although the parser accepts them in
    // other orders too.
    EXPECT_EQ(keyNameOf({KeyName::PageDown, 0, {true, true, true}}), "Shift+Ctrl+Alt+PageDown");
    EXPECT_EQ(keyNameOf({KeyName::Break, 0, {false, true, false}}), "Ctrl+Break");
}

// Strokes as the real keyboard builds them may carry Shift with the character it already typed.
TEST(KeyTable, ShiftOnATypedCharacterIsAlreadyInTheCharacter) {
    // Shift still raises a small letter to its capital, but leaves '+' alone, since that character
    // already is the shifted one.
    EXPECT_EQ(effectOf({KeyName::Character, 'a', {true, false, false}}), key('A', 0x1E));
    EXPECT_EQ(effectOf({KeyName::Character, '+', {true, false, false}}), key('+', 0x0D));
    // The space and 0x7F lie just outside the range '!' to '~' and give nothing when they come as
    // characters.
    EXPECT_EQ(effectOf({KeyName::Character, ' ', {}}), kNothing);
    EXPECT_EQ(effectOf({KeyName::Character, '\x7F', {}}), kNothing);
}

// No combination of modifiers on any key gives a key without a scan code (an entry missing from the table).
TEST(KeyTable, EveryKeyGivenHasAScanCode) {
    for (const KeyStroke& stroke : allStrokes()) {
        const KeyEffect effect = effectOf(stroke);
        // The break key and combinations without a code carry no key, so their scan code means
        // nothing.
        if (effect.kind != KeyEffect::Kind::Key) continue;
        // An extended key with scan code 0 would be two zeros, which the program could not tell
        // from any other such key.
        EXPECT_NE(effect.key.scanCode, 0) << keyNameOf(stroke);
    }
}

}  // namespace
}  // namespace platform
