/*
 * Holds the backend's messages as two constant tables, one for each language, and fills values
 * into their "%s" places. A caller picks a table with backendTexts(), takes a pattern from it and
 * passes that to fillIn() with the values in the order the header names. No printf function reads
 * the patterns here, so a missing or extra value does no harm.
 */
#include "platform/sdl/backend_texts.h"

namespace platform::sdl {

namespace {

// A message has its "%s" places in the same order in both tables, since callers pass the same
// values whatever the language. The designated initialisers must follow the order of the struct's
// fields, and a field left out would compile as an empty text.
constexpr BackendTexts kEnglish{
    .noWindow = "%s: cannot open a window (%s); it needs a graphical display, such as an X server named by DISPLAY",
    .xDisplaySilent = "no display is reachable: the X display \"%s\" does not answer",
    .waylandDisplaySilent = "no display is reachable: the Wayland display \"%s\" does not answer",
    .noDisplaySet = "no display is reachable: DISPLAY is not set",
    .namedDriverFailed = "the video driver \"%s\" failed: %s",
    .videoCannotStart = "SDL's video cannot start: %s",
    .cannotCreateWindow = "cannot create the window: %s",
    .cannotCreateRenderer = "cannot create a renderer for the window: %s",
    .cannotCreateTexture = "cannot create the screen texture: %s",
    .internalError = "%s: the program stopped on an internal error: %s",
    .unknownException = "unknown exception",
    .displayWentAway = "%s: the display went away",
    .noSound = "No sound: %s; the program goes on without it.",
    .audioCannotStart = "SDL audio cannot start (%s)",
    .dummyAudioDriver = "the audio driver is SDL's silent dummy driver",
    .noAudioDevice = "no audio device can be opened (%s)",
    .noMatchingAudioOutput = "the audio device offers no 48 kHz 16-bit mono output",
    .audioDeviceRemoved = "the audio device was removed",
    .audioDeviceStopped = "the audio device has stopped",
    .audioDeviceSilent = "the audio device has stopped asking for sound",
};

constexpr BackendTexts kDutch{
    .noWindow =
        "%s: kan geen venster openen (%s); het programma heeft een grafisch beeldscherm nodig, zoals een "
        "X-server die DISPLAY aanwijst",
    .xDisplaySilent = "geen beeldscherm bereikbaar: het X-beeldscherm \"%s\" antwoordt niet",
    .waylandDisplaySilent = "geen beeldscherm bereikbaar: het Wayland-beeldscherm \"%s\" antwoordt niet",
    .noDisplaySet = "geen beeldscherm bereikbaar: DISPLAY is niet gezet",
    .namedDriverFailed = "het videostuurprogramma \"%s\" werkt niet: %s",
    .videoCannotStart = "de video van SDL start niet: %s",
    .cannotCreateWindow = "kan het venster niet maken: %s",
    .cannotCreateRenderer = "kan voor het venster geen renderer maken: %s",
    .cannotCreateTexture = "kan de schermtextuur niet maken: %s",
    .internalError = "%s: het programma is gestopt door een interne fout: %s",
    .unknownException = "onbekende uitzondering",
    .displayWentAway = "%s: het beeldscherm is weggevallen",
    .noSound = "Geen geluid: %s; het programma gaat zonder geluid verder.",
    .audioCannotStart = "het geluid van SDL start niet (%s)",
    .dummyAudioDriver = "het geluidsstuurprogramma is het stille dummy-stuurprogramma van SDL",
    .noAudioDevice = "er kan geen geluidsapparaat worden geopend (%s)",
    .noMatchingAudioOutput = "het geluidsapparaat biedt geen 48 kHz 16-bits mono-uitvoer",
    .audioDeviceRemoved = "het geluidsapparaat is verwijderd",
    .audioDeviceStopped = "het geluidsapparaat is gestopt",
    .audioDeviceSilent = "het geluidsapparaat vraagt geen geluid meer",
};

}  // namespace

// The reference is to a constant with static storage, so it and the views in it stay valid for the
// whole run.
const BackendTexts& backendTexts(MessageLanguage language) {
    return language == MessageLanguage::Dutch ? kDutch : kEnglish;
}

// One pass over the pattern, so an inserted value is not searched again and a "%s" inside it stays
// as text. With "%s: a (%s)" and the single value "p" the result is "p: a ()"; values beyond the
// last place are ignored.
std::string fillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    const std::string_view* next = values.begin();
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // compare() cuts the two characters short at the pattern's end, so a lone "%" there
        // differs from "%s" and is copied like other text.
        if (pattern.compare(at, 2, "%s") == 0) {
            if (next != values.end()) text += *next++;
            // Steps over the "%"; the loop's own step then passes the "s".
            ++at;
        } else {
            text += pattern[at];
        }
    }
    return text;
}

}  // namespace platform::sdl
