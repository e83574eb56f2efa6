// The console's music: playMusic, the beeper, and what the music module asks of its host.
#include "console/console.h"
#include "console/variant.h"

namespace console {

void Console::playMusic(std::string_view text) {
    enterCall();
    music_.playMusic(text);
}

void Console::beep() { music_.beep(); }

void Console::musicFault(FatalMessage message) {
    fatalError(message, {site::kPlayMusic, static_cast<std::uint16_t>(static_cast<unsigned>(message) + 1)});
}

void Console::watchBreak() {
    if (platform_.stopRequested()) endWithStatus(statusIfStopped_);
    checkBreak();
}

}  // namespace console
