// The console's music: playMusic, the beeper, and what the music module asks of its host.
#include "console/console.h"

namespace console {

void Console::playMusic(std::string_view text) {
    enterCall();
    music_.playMusic(text);
}

void Console::beep() { music_.beep(); }

void Console::musicFault(FatalMessage message) {
    fatalError(message, {site::kPlayMusic, check::musicCheckOf(message)});
}

}  // namespace console
