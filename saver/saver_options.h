// The saver's command line: where it draws, how the worm starts, its pace, its demo and its status line.
//
// Every option is also accepted with one dash (-root, -window-id), as screensaver daemons write them, and with its
// value either as the next argument or after "=" (--rings=20).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "program/worm_state.h"
#include "saver/saver_texts.h"

namespace saver {

struct SaverOptions {
    std::optional<unsigned long> windowId;  // --window-id
    bool root = false;                      // --root
    program::WormSettings settings{};       // --rings, --radius, --spacing, --cycle, --keep-rings
    int speed = 0;                          // --speed: passes a second at the default delay
    int changeSeconds = 0;                  // --change: 0 for no demo
    bool showStatus = true;                 // --no-status hides the status line
    std::optional<std::uint32_t> seed;      // --seed, when not 0
};

struct CommandLine {
    enum class Kind { Run, Help, Version, UsageError };
    Kind kind = Kind::Run;
    SaverOptions options;
    std::string error;  // Kind::UsageError: one line, the reason and the range
};

// The arguments after the program's name, with a usage error in the language of `texts`. The first --help or
// --version wins over the rest.
[[nodiscard]] CommandLine parseCommandLine(std::span<const std::string_view> arguments,
                                           const SaverTexts& texts = saverTexts(Language::English));

// A window id as X11 programs write them: decimal, or hexadecimal after 0x; empty for anything else (or 0).
[[nodiscard]] std::optional<unsigned long> parseWindowId(std::string_view text);

// The help text: the usage and every option with its range and default.
[[nodiscard]] std::string helpText(std::string_view programName, std::string_view version, const SaverTexts& texts);

}  // namespace saver
