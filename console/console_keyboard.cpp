// The console's keyboard: readKey.
#include "console/console.h"
#include "console/variant.h"

namespace console {

std::string Console::readKey() {
    enterCall();
    const auto key = platform_.takeKey();
    if (!key) return {};
    endIfBreakMarked();
    if (!key->isExtended()) return std::string(1, static_cast<char>(key->character));
    if (!variant::keepsExtendedKey(key->scanCode)) return {};
    return std::string{'\0', static_cast<char>(key->scanCode)};
}

}  // namespace console
