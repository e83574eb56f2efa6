/*
 * Holds the wording of the help and the messages as two constant tables, one for each language,
 * and hands out one of them by reference. The option parser and the help builder read the fields
 * and fill in the "%s" places, so neither needs to know which language it is writing. The
 * initialisers must follow the order in which SaverTexts declares its fields. A field left out of
 * a table still compiles and gives an empty text, so a new field has to be added to both.
 */
#include "saver/saver_texts.h"

namespace saver {

namespace {

// The summary, usage and closing texts carry their own line ends, while the option helps leave
// theirs to the help builder. Some texts nest: the range text "1 to 50" becomes the second value
// of takesNumber, giving "--rings takes a whole number from 1 to 50, not 'x'". The closing text
// describes the locale variables in prose, so it has to change together with languageOfLocale.
constexpr SaverTexts kEnglish{
    .summary =
        "The worm as a screensaver for X11 desktops: it crawls, silent, in the window the screensaver\n"
        "daemon gives it (XSCREENSAVER_WINDOW), or the one named, or the root window, or one of its own,\n"
        "and now and then presses one of the worm's keys itself.\n",
    .usage = "Usage: %s [OPTION]...\n",
    .windowIdHelp = "draw into the window ID (decimal, or hexadecimal after 0x)",
    .ringsHelp = "rings of the worm at the start",
    .radiusHelp = "radius of the rings, in pixels",
    .spacingHelp = "distance between two rings, in pixels",
    .speedHelp = "steps of the worm a second",
    .changeHelp = "seconds between two changes of the demo",
    .changeZero = "never",
    .seedHelp = "a fixed random seed, for a repeatable picture",
    .seedZero = "a new one every start",
    .cycleHelp = "the ring colour cycles at every step",
    .keepRingsHelp = "old rings stay on the screen",
    .noStatusHelp = "no status line",
    .rootHelp = "draw on the root window (the desktop's background)",
    .helpHelp = "this text",
    .versionHelp = "the version only",
    .range = "%s to %s",
    .defaults = "default %s",
    .closing =
        "XSCREENSAVER_WINDOW, when set, names the window and wins over --window-id and --root. In a window\n"
        "of its own a key or a click ends it; SIGTERM, SIGINT and SIGHUP end it at once (status 0). The\n"
        "demo keeps the speed between a quarter of --speed and four times it, within the range above.\n"
        "Its texts follow the locale: Dutch where LC_ALL, LC_MESSAGES or LANG starts with \"nl\".\n",
    .unexpectedArgument = "unexpected argument '%s' (see --help)",
    .unknownOption = "unknown option '%s' (see --help)",
    .needsWindowId = "%s needs a window id (decimal, or hexadecimal after 0x)",
    .takesWindowId = "%s takes a window id, decimal or hexadecimal after 0x, not '%s'",
    .needsNumber = "%s needs a whole number from %s",
    .takesNumber = "%s takes a whole number from %s, not '%s'",
    .takesNoValue = "%s takes no value",
    .notAWindowIdInEnvironment = "XSCREENSAVER_WINDOW is not a window id: '%s'",
    .cannotWrite = "cannot write to standard output",
};

// Each text has the same number of "%s" places as the English one, with the same meaning in the
// same order, because the callers pass the values without regard to the language. Option and
// variable names stay untranslated. The letters are plain ASCII ("beeindigen" has no diaeresis),
// so the output does not depend on the terminal's encoding.
constexpr SaverTexts kDutch{
    .summary =
        "De worm als schermbeveiliging voor X11-bureaubladen: hij kruipt, geluidloos, in het venster dat\n"
        "de schermbeveiliging hem geeft (XSCREENSAVER_WINDOW), of het genoemde, of het hoofdvenster, of\n"
        "een eigen venster, en drukt af en toe zelf een van de toetsen van de worm.\n",
    .usage = "Gebruik: %s [OPTIE]...\n",
    .windowIdHelp = "teken in het venster ID (decimaal, of hexadecimaal na 0x)",
    .ringsHelp = "wormringen bij de start",
    .radiusHelp = "straal van de ringen, in pixels",
    .spacingHelp = "afstand tussen twee ringen, in pixels",
    .speedHelp = "stappen van de worm per seconde",
    .changeHelp = "seconden tussen twee wijzigingen van de demo",
    .changeZero = "nooit",
    .seedHelp = "een vast beginpunt van het toeval, voor een herhaalbaar beeld",
    .seedZero = "elke start een nieuw",
    .cycleHelp = "de ringkleur wisselt bij elke stap",
    .keepRingsHelp = "oude ringen blijven op het scherm",
    .noStatusHelp = "geen statusregel",
    .rootHelp = "teken op het hoofdvenster (de achtergrond van het bureaublad)",
    .helpHelp = "deze tekst",
    .versionHelp = "alleen de versie",
    .range = "%s tot en met %s",
    .defaults = "standaard %s",
    .closing =
        "XSCREENSAVER_WINDOW, als het gezet is, noemt het venster en gaat voor --window-id en --root. In\n"
        "een eigen venster eindigt hij bij een toets of een klik; SIGTERM, SIGINT en SIGHUP beeindigen hem\n"
        "meteen (status 0). De demo houdt de snelheid tussen een kwart van --speed en vier keer zoveel,\n"
        "binnen het bereik hierboven. Zijn teksten volgen de taalinstelling: Nederlands waar LC_ALL,\n"
        "LC_MESSAGES of LANG met \"nl\" begint.\n",
    .unexpectedArgument = "onverwacht argument '%s' (zie --help)",
    .unknownOption = "onbekende optie '%s' (zie --help)",
    .needsWindowId = "%s vraagt een venster-id (decimaal, of hexadecimaal na 0x)",
    .takesWindowId = "%s vraagt een venster-id, decimaal of hexadecimaal na 0x, niet '%s'",
    .needsNumber = "%s vraagt een geheel getal van %s",
    .takesNumber = "%s vraagt een geheel getal van %s, niet '%s'",
    .takesNoValue = "%s neemt geen waarde",
    .notAWindowIdInEnvironment = "XSCREENSAVER_WINDOW is geen venster-id: '%s'",
    .cannotWrite = "kan niet naar de standaarduitvoer schrijven",
};

}  // namespace

// Anything but Dutch falls back to English, so a further language needs both a table and a branch
// here. The tables live as long as the program, so callers may keep the reference.
const SaverTexts& saverTexts(Language language) { return language == Language::Dutch ? kDutch : kEnglish; }

}  // namespace saver
