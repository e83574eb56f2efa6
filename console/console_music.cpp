// The console's music: playMusic, the beeper, and what the music module asks of its host.
#include "console/console.h"

namespace console {

void Console::playMusic(std::string_view text) {
    enterCall();
    music_.playMusic(text);
}

void Console::beep() { music_.beep(); }

namespace {

[[nodiscard]] FatalMessage messageOf(music::MusicFault fault) {
    switch (fault) {
    case music::MusicFault::Malformed: return FatalMessage::IllegalFunctionCall;
    case music::MusicFault::WrongType: return FatalMessage::TypeMismatch;
    case music::MusicFault::TooDeep: return FatalMessage::OutOfMemory;
    }
    return FatalMessage::IllegalFunctionCall;
}

}  // namespace

void Console::musicFault(music::MusicFault fault) {
    const FatalMessage message = messageOf(fault);
    fatalError(message, {site::kPlayMusic, check::musicCheckOf(message)});
}

}  // namespace console
