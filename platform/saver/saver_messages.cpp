/*
 * Keeps the saver backend's messages as two constant tables, one for each language, and hands out
 * a reference to the one asked for. The tables last as long as the process and hold views of
 * string literals, so X11Target and the X error handlers can keep a pointer to one and read it
 * much later.
 */
#include "platform/saver/saver_messages.h"

namespace platform::saver {

namespace {

// The initializers must follow the order of the members in SaverMessages. A member left out would
// still compile and give an empty message.
constexpr SaverMessages kEnglish{
    .noDisplaySet = "cannot open a display: DISPLAY is not set (it runs on an X11 desktop)",
    .displaySilent = "cannot open the display %s: it does not answer",
    .cannotDrawGiven = "cannot draw into the window %s (%s): %s",
    .cannotDrawRoot = "cannot draw into the root window: %s",
    .cannotOpenWindow = "cannot open a window: %s",
    .noSuchWindow = "no such window",
    .inputOnlyWindow = "it is an input-only window",
    .noWindowMade = "the X server made no window",
    .colourMapVisual = "the window's visual has no red, green and blue (a colour map visual)",
    .no32BitPixels = "the window's visual (depth %s) has no 32-bit pixels",
    .noMemory = "no memory for a picture of the window's size",
    .windowLost = "the window cannot be drawn into any more: %s",
    .displayWentAway = "the display went away",
    .internalError = "internal error: %s",
};

// Each text takes the same values in the same order as the English one, because callers fill in
// either without knowing the language.
constexpr SaverMessages kDutch{
    .noDisplaySet = "kan geen beeldscherm openen: DISPLAY is niet gezet (het werkt op een X11-bureaublad)",
    .displaySilent = "kan het beeldscherm %s niet openen: het antwoordt niet",
    .cannotDrawGiven = "kan niet tekenen in het venster %s (%s): %s",
    .cannotDrawRoot = "kan niet tekenen in het hoofdvenster: %s",
    .cannotOpenWindow = "kan geen venster openen: %s",
    .noSuchWindow = "dat venster bestaat niet",
    .inputOnlyWindow = "het is een venster voor invoer alleen",
    .noWindowMade = "de X-server maakte geen venster",
    .colourMapVisual = "het venster kent geen rood, groen en blauw (een kleurentabel)",
    .no32BitPixels = "het venster (diepte %s) kent geen pixels van 32 bits",
    .noMemory = "geen geheugen voor een beeld ter grootte van het venster",
    .windowLost = "er kan niet meer in het venster getekend worden: %s",
    .displayWentAway = "het beeldscherm is weggevallen",
    .internalError = "interne fout: %s",
};

}  // namespace

// Any value other than Dutch gets the English table, so there is always one to return.
const SaverMessages& saverMessages(sdl::MessageLanguage language) {
    return language == sdl::MessageLanguage::Dutch ? kDutch : kEnglish;
}

}  // namespace platform::saver
