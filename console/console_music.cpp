// TEMPORARY until the music module is wired in.
#include "console/console.h"

namespace console {

void Console::playMusic(std::string_view) { enterCall(); }
void Console::beep() {}

}  // namespace console
