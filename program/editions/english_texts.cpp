// The English edition's texts.
#include "program/editions/edition_texts.h"

namespace program {

namespace {

using namespace std::string_view_literals;

// No length is checked by the compiler, so the padding is part of the text: " -> Press a key..."
// has 18 characters and three spaces bring it to 21, and "clear " and "cycle " need their space to
// reach six. handleKey prints the same word whichever way its toggle has just gone.
constexpr EditionTexts kEnglish{
    .keyRows = {{
        "     -> number of worm rings..................  <- & ->"sv,
        "     -> size of rings..........................  \x18 & \x19"sv,
        "     -> distance between rings............  INSERT & DELETE"sv,
        "     -> general speed......................   HOME & END"sv,
        "     -> size of worm head..................   PgUp & PgDn"sv,
        "     -> flexibility of worm.................   '+' & '-'"sv,
        "     -> color worm rings & head.............   '0' & '.'"sv,
        "     -> leave worm path......................F10 (toggle)"sv,
        "     -> cycle worm color...................  F11 (toggle)"sv,
        "     -> clear worm rings...................  F12 (toggle)"sv,
        "     -> defaults ..............................   ESC"sv,
        "     -> new screen.............................  SPACE"sv,
        "     -> STOP...................................  ENTER"sv,
    }},
    .promptText = " -> Press a key...   "sv,
    .keepRingsWord = "clear "sv,
    .colourCyclingWord = "cycle "sv,
    .hidePathWord = "w.path"sv,
};

}  // namespace

// Has its own name beside dutchTexts, so both can be linked together, whereas editionTexts is
// defined once per edition and a program can link just one.
const EditionTexts& englishTexts() { return kEnglish; }

}  // namespace program
