// The Dutch edition's texts.
#include "program/editions/edition_texts.h"

namespace program {

namespace {

using namespace std::string_view_literals;

// The thirteen rows are positional: each lands on its own title screen row, so reordering moves
// it, and a missing one would compile as an empty row. \x18 and \x19 are the PC character set's up
// and down arrows; the space after \x18 ends the escape, which would otherwise absorb a following
// hex digit.
constexpr EditionTexts kDutch{
    .keyRows = {{
        "     -> aantal wormringen.....................  <- & ->"sv,
        "     -> grootte wormringen.....................  \x18 & \x19"sv,
        "     -> afstand tussen wormringen.........  INSERT & DELETE"sv,
        "     -> snelheid worm......................   HOME & END"sv,
        "     -> grootte wormkop....................   PgUp & PgDn"sv,
        "     -> wendbaarheid worm...................   '+' & '-'"sv,
        "     -> kleur wormringen en -kop............   '0' & '.'"sv,
        "     -> tonen wormpad......................  F10 (toggel)"sv,
        "     -> cyclen wormkleur...................  F11 (toggel)"sv,
        "     -> wissen wormringen..................  F12 (toggel)"sv,
        "     -> default instellingen...................   ESC"sv,
        "     -> nieuw scherm...........................  SPATIE"sv,
        "     -> STOP...................................  ENTER"sv,
    }},
    .promptText = " -> Druk een toets..."sv,
    .keepRingsWord = "wissen"sv,
    .colourCyclingWord = "cyclen"sv,
    .hidePathWord = "wrmpad"sv,
};

}  // namespace

// Hands out a reference to a compile-time constant, so it stays valid for the whole run and
// KeyPass can hold it without copying.
const EditionTexts& dutchTexts() { return kDutch; }

}  // namespace program
