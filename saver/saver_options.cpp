#include "saver/saver_options.h"

#include <array>
#include <charconv>
#include <limits>
#include <sstream>

#include "program/setting_limits.h"
#include "saver/saver_ranges.h"

namespace saver {

namespace {

// The worm's own defaults and limits hold the options' ranges (saver_ranges.cmake) in.
constexpr program::WormSettings kDefaults{};
static_assert(kRingsRange.defaultValue == kDefaults.ringCount && kRingsRange.low >= program::kFewestRings &&
              kRingsRange.high <= program::kMostRings);
static_assert(kRadiusRange.defaultValue == kDefaults.ringRadius && kRadiusRange.low >= program::kSmallestRingRadius &&
              kRadiusRange.high <= program::kLargestRingRadius);
static_assert(kSpacingRange.defaultValue == kDefaults.ringSpacing &&
              kSpacingRange.low >= program::kNarrowestRingSpacing && kSpacingRange.high <= program::kWidestRingSpacing);
static_assert(kSpeedRange.low >= 1 && kChangeRange.low >= 0 && kSeedRange.low == 0 && kSeedRange.defaultValue == 0 &&
              kSeedRange.high <= std::numeric_limits<std::int32_t>::max());

struct NumberOption {
    std::string_view name;
    const OptionRange& range;
    std::string_view help;
    std::string_view zeroMeans;  // what 0 stands for, where it is not a plain number
    void (*store)(SaverOptions&, std::int64_t);
};

struct SwitchOption {
    std::string_view name;
    std::string_view help;
    void (*store)(SaverOptions&);
};

const std::array<NumberOption, 6> kNumberOptions{{
    {"rings",
     kRingsRange,
     "rings of the worm at the start",
     {},
     [](SaverOptions& o, std::int64_t v) { o.settings.ringCount = static_cast<std::int16_t>(v); }},
    {"radius",
     kRadiusRange,
     "radius of the rings, in pixels",
     {},
     [](SaverOptions& o, std::int64_t v) { o.settings.ringRadius = static_cast<std::int16_t>(v); }},
    {"spacing",
     kSpacingRange,
     "distance between two rings, in pixels",
     {},
     [](SaverOptions& o, std::int64_t v) { o.settings.ringSpacing = static_cast<std::int16_t>(v); }},
    {"speed",
     kSpeedRange,
     "steps of the worm a second",
     {},
     [](SaverOptions& o, std::int64_t v) { o.speed = static_cast<int>(v); }},
    {"change", kChangeRange, "seconds between two changes of the demo", "never",
     [](SaverOptions& o, std::int64_t v) { o.changeSeconds = static_cast<int>(v); }},
    {"seed", kSeedRange, "a fixed random seed, for a repeatable picture", "a new one every start",
     [](SaverOptions& o, std::int64_t v) {
         o.seed = v == 0 ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(v));
     }},
}};

const std::array<SwitchOption, 4> kSwitchOptions{{
    {"cycle", "the ring colour cycles at every step", [](SaverOptions& o) { o.settings.colourCycling = 1; }},
    {"keep-rings", "old rings stay on the screen", [](SaverOptions& o) { o.settings.keepRings = 1; }},
    {"no-status", "no status line", [](SaverOptions& o) { o.showStatus = false; }},
    {"root", "draw on the root window (the desktop's background)", [](SaverOptions& o) { o.root = true; }},
}};

std::optional<std::int64_t> parseWhole(std::string_view text) {
    std::int64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string rangeText(const OptionRange& range) {
    return std::to_string(range.low) + " to " + std::to_string(range.high);
}

// "--name", "-name", "--name=value": the name, and the value when it is written there.
struct Written {
    std::string_view name;
    std::optional<std::string_view> value;
};
std::optional<Written> splitOption(std::string_view argument) {
    if (argument.starts_with("--")) {
        argument.remove_prefix(2);
    } else if (argument.starts_with("-")) {
        argument.remove_prefix(1);
    } else {
        return std::nullopt;
    }
    if (argument.empty()) return std::nullopt;
    const std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) return Written{argument, std::nullopt};
    return Written{argument.substr(0, equals), argument.substr(equals + 1)};
}

CommandLine usageError(std::string error) {
    CommandLine line;
    line.kind = CommandLine::Kind::usageError;
    line.error = std::move(error);
    return line;
}

}  // namespace

std::optional<unsigned long> parseWindowId(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned long id = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, id, base);
    if (text.empty() || failure != std::errc() || stop != end || id == 0) return std::nullopt;
    return id;
}

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
    for (const std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-help") return {CommandLine::Kind::help, {}, {}};
        if (argument == "--version" || argument == "-version") return {CommandLine::Kind::version, {}, {}};
    }
    CommandLine line;
    line.options.speed = static_cast<int>(kSpeedRange.defaultValue);
    line.options.changeSeconds = static_cast<int>(kChangeRange.defaultValue);
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        const std::optional<Written> written = splitOption(argument);
        if (!written) return usageError("unexpected argument '" + std::string(argument) + "' (see --help)");
        const auto valueOf = [&]() -> std::optional<std::string_view> {
            if (written->value) return written->value;
            if (at + 1 < arguments.size()) return arguments[++at];
            return std::nullopt;
        };
        const std::string shown = "--" + std::string(written->name);
        bool known = false;
        if (written->name == "window-id") {
            known = true;
            const auto value = valueOf();
            if (!value) return usageError(shown + " needs a window id (decimal, or hexadecimal after 0x)");
            line.options.windowId = parseWindowId(*value);
            if (!line.options.windowId) {
                return usageError(shown + " takes a window id, decimal or hexadecimal after 0x, not '" +
                                  std::string(*value) + "'");
            }
        }
        for (const NumberOption& option : kNumberOptions) {
            if (known || written->name != option.name) continue;
            known = true;
            const auto value = valueOf();
            if (!value) return usageError(shown + " needs a whole number from " + rangeText(option.range));
            const std::optional<std::int64_t> number = parseWhole(*value);
            if (!number || *number < option.range.low || *number > option.range.high) {
                return usageError(shown + " takes a whole number from " + rangeText(option.range) + ", not '" +
                                  std::string(*value) + "'");
            }
            option.store(line.options, *number);
        }
        for (const SwitchOption& option : kSwitchOptions) {
            if (known || written->name != option.name) continue;
            known = true;
            if (written->value) return usageError(shown + " takes no value");
            option.store(line.options);
        }
        if (!known) return usageError("unknown option '" + std::string(argument) + "' (see --help)");
    }
    return line;
}

std::string helpText(std::string_view programName, std::string_view version) {
    std::ostringstream out;
    out << programName << ' ' << version << '\n'
        << "The worm as a screensaver for X11 desktops: it crawls, silent, in the window the screensaver\n"
           "daemon gives it (XSCREENSAVER_WINDOW), or the one named, or the root window, or one of its own,\n"
           "and now and then presses one of the worm's keys itself.\n\n"
        << "Usage: " << programName << " [OPTION]...\n"
        << "  --window-id ID   draw into the window ID (decimal, or hexadecimal after 0x)\n";
    for (const NumberOption& option : kNumberOptions) {
        std::string name = "--" + std::string(option.name) + " N";
        name.resize(17, ' ');
        out << "  " << name << option.help << ": " << rangeText(option.range) << " (default "
            << option.range.defaultValue;
        if (!option.zeroMeans.empty()) out << "; 0: " << option.zeroMeans;
        out << ")\n";
    }
    for (const SwitchOption& option : kSwitchOptions) {
        std::string name = "--" + std::string(option.name);
        name.resize(17, ' ');
        out << "  " << name << option.help << '\n';
    }
    out << "  --help           this text\n"
           "  --version        the version only\n\n"
           "XSCREENSAVER_WINDOW, when set, names the window and wins over --window-id and --root. In a window\n"
           "of its own a key or a click ends it; SIGTERM, SIGINT and SIGHUP end it at once (status 0). The\n"
           "demo keeps the speed between a quarter of --speed and four times it, within the range above.\n"
           "Its texts follow the locale: Dutch where LC_ALL, LC_MESSAGES or LANG starts with \"nl\".\n";
    return out.str();
}

}  // namespace saver
