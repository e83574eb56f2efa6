// The saver backend's own messages on standard error, in the saver's language: the one place for them. The
// reasons the X server and the system give are quoted as they give them. Each "%s" is a place for a value,
// filled in order by sdl::fillIn(); the comments name the values.
#pragma once

#include <string_view>

#include "platform/sdl/backend_texts.h"

namespace platform::saver {

struct SaverMessages {
    std::string_view noDisplaySet;
    std::string_view displaySilent;     // DISPLAY
    std::string_view cannotDrawGiven;   // the window id, where it came from, the reason
    std::string_view cannotDrawRoot;    // the reason
    std::string_view cannotOpenWindow;  // the reason
    std::string_view noSuchWindow;
    std::string_view inputOnlyWindow;
    std::string_view noWindowMade;
    std::string_view colourMapVisual;
    std::string_view no32BitPixels;  // the window's depth
    std::string_view noMemory;
    std::string_view windowLost;  // the X server's reason
    std::string_view displayWentAway;
    std::string_view internalError;  // the error
};

[[nodiscard]] const SaverMessages& saverMessages(sdl::MessageLanguage language);

}  // namespace platform::saver
