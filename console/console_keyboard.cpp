// The console's keyboard: readKey.
#include "console/console.h"

namespace console {

std::string Console::readKey() {
    enterCall();
    const auto key = platform_.takeKey();
    if (!key) return {};
    endIfBreakMarked();
    if (!key->isExtended()) return std::string(1, static_cast<char>(key->character));
    if (!variant_.keepsExtendedKey(key->scanCode)) return {};
    // The braces matter: they list two characters, while parentheses would take the NUL as a count
    // of 0 and give an empty string.
    return std::string{'\0', static_cast<char>(key->scanCode)};
}

}  // namespace console
