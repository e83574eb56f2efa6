/*
 * Turns the arguments into filled-in options or a usage error, and builds the help from the same
 * two tables, so an option added to a table is parsed and documented at once. An argument is split
 * into name and value and looked up by name; a number must pass its entry's range before the
 * entry's store function writes it. The window id, help and version options stand outside the
 * tables and are handled by hand in both the parser and the help. The first error ends the
 * parsing.
 */
#include "saver/saver_options.h"

#include <array>
#include <charconv>
#include <limits>
#include <sstream>

#include "platform/sdl/backend_texts.h"
#include "program/setting_limits.h"
#include "saver/saver_ranges.h"

namespace saver {

namespace {

// The worm's own defaults and limits hold the options' ranges (saver_ranges.cmake) in.
constexpr program::WormSettings kDefaults{};
// The ring settings start from WormSettings' own initial values while the help prints the range's
// default, so the build stops if the two differ.
static_assert(kRingsRange.defaultValue == kDefaults.ringCount && kRingsRange.low >= program::kFewestRings &&
              kRingsRange.high <= program::kMostRings);
static_assert(kRadiusRange.defaultValue == kDefaults.ringRadius && kRadiusRange.low >= program::kSmallestRingRadius &&
              kRadiusRange.high <= program::kLargestRingRadius);
static_assert(kSpacingRange.defaultValue == kDefaults.ringSpacing &&
              kSpacingRange.low >= program::kNarrowestRingSpacing && kSpacingRange.high <= program::kWidestRingSpacing);
// The seed's upper limit keeps its cast to 32 bits lossless, and its default of 0 agrees with the
// empty seed that SaverOptions starts with.
static_assert(kSpeedRange.low >= 1 && kChangeRange.low >= 0 && kSeedRange.low == 0 && kSeedRange.defaultValue == 0 &&
              kSeedRange.high <= std::numeric_limits<std::int32_t>::max());

using platform::sdl::fillIn;
using Text = std::string_view SaverTexts::*;

// One option that takes a number. The range is held by reference, so it must outlive the table;
// store is a plain function pointer, so its lambda cannot capture anything.
struct NumberOption {
    std::string_view name;
    const OptionRange& range;
    Text help;
    Text zeroMeans;  // what 0 stands for, where it is not a plain number; nullptr elsewhere
    void (*store)(SaverOptions&, std::int64_t);
};

struct SwitchOption {
    std::string_view name;
    Text help;
    void (*store)(SaverOptions&);
};

const std::array<NumberOption, 6> kNumberOptions{{
    {"rings", kRingsRange, &SaverTexts::ringsHelp, nullptr,
     [](SaverOptions& o, std::int64_t v) { o.settings.ringCount = static_cast<std::int16_t>(v); }},
    {"radius", kRadiusRange, &SaverTexts::radiusHelp, nullptr,
     [](SaverOptions& o, std::int64_t v) { o.settings.ringRadius = static_cast<std::int16_t>(v); }},
    {"spacing", kSpacingRange, &SaverTexts::spacingHelp, nullptr,
     [](SaverOptions& o, std::int64_t v) { o.settings.ringSpacing = static_cast<std::int16_t>(v); }},
    {"speed", kSpeedRange, &SaverTexts::speedHelp, nullptr,
     [](SaverOptions& o, std::int64_t v) { o.speed = static_cast<int>(v); }},
    {"change", kChangeRange, &SaverTexts::changeHelp, &SaverTexts::changeZero,
     [](SaverOptions& o, std::int64_t v) { o.changeSeconds = static_cast<int>(v); }},
    {"seed", kSeedRange, &SaverTexts::seedHelp, &SaverTexts::seedZero,
     [](SaverOptions& o, std::int64_t v) {
         // 0 empties the seed again, so in "--seed=5 --seed=0" the last one wins and no fixed seed
         // is left.
         o.seed = v == 0 ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(v));
     }},
}};

// A switch only moves its setting away from the default; repeating it changes nothing, and no
// option turns it back.
const std::array<SwitchOption, 4> kSwitchOptions{{
    {"cycle", &SaverTexts::cycleHelp, [](SaverOptions& o) { o.settings.colourCycling = 1; }},
    {"keep-rings", &SaverTexts::keepRingsHelp, [](SaverOptions& o) { o.settings.keepRings = 1; }},
    {"no-status", &SaverTexts::noStatusHelp, [](SaverOptions& o) { o.showStatus = false; }},
    {"root", &SaverTexts::rootHelp, [](SaverOptions& o) { o.root = true; }},
}};

// The whole text must be one number: "12x" stops before the end, and a leading space or "+" is
// refused, as is a value too large for 64 bits. "-5" parses, and is left to the caller's range
// check.
std::optional<std::int64_t> parseWhole(std::string_view text) {
    std::int64_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, value);
    if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Gives one phrase such as "1 to 50", which then fills a single place in the error texts and
// stands in the help.
std::string rangeText(const SaverTexts& texts, const OptionRange& range) {
    return fillIn(texts.range, {std::to_string(range.low), std::to_string(range.high)});
}

// "--name", "-name", "--name=value": the name, and the value when it is written there.
struct Written {
    std::string_view name;
    std::optional<std::string_view> value;
};
// Splits at the first "=", so "--rings=20" gives "rings" and "20". "--rings=" gives a value that
// is present but empty, which the number check then refuses instead of taking the next argument. A
// lone "-" or "--" is no option. The results are views into the argument's own characters.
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
    line.kind = CommandLine::Kind::UsageError;
    line.error = std::move(error);
    return line;
}

}  // namespace

// from_chars does not accept a "0x" prefix itself, so it is removed here and only selects the
// base: "0x1f" gives 31, a bare "0x" leaves nothing and is refused. Without the prefix the base is
// ten, even after a leading zero. A minus sign fails because the type is unsigned.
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

CommandLine parseCommandLine(std::span<const std::string_view> arguments, const SaverTexts& texts) {
    // A separate pass over whole arguments, before any checking, so help is given even when an
    // earlier option is wrong or lacks its value, as in "--rings --help".
    for (const std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-help") return {CommandLine::Kind::Help, {}, {}};
        if (argument == "--version" || argument == "-version") return {CommandLine::Kind::Version, {}, {}};
    }
    CommandLine line;
    // These two start at 0 in SaverOptions, so their defaults must be copied in before the options
    // are read.
    line.options.speed = static_cast<int>(kSpeedRange.defaultValue);
    line.options.changeSeconds = static_cast<int>(kChangeRange.defaultValue);
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        const std::optional<Written> written = splitOption(argument);
        if (!written) return usageError(fillIn(texts.unexpectedArgument, {argument}));
        // Taking the next argument also moves the loop past it, so call this at most once for an
        // option. Whatever comes next is taken, dashes or not: "--rings --root" reports "--root"
        // as a bad number.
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
            if (!value) return usageError(fillIn(texts.needsWindowId, {shown}));
            line.options.windowId = parseWindowId(*value);
            if (!line.options.windowId) return usageError(fillIn(texts.takesWindowId, {shown, *value}));
        }
        // Once an option is known, the remaining entries of both tables are skipped, so the value
        // is not fetched twice.
        for (const NumberOption& option : kNumberOptions) {
            if (known || written->name != option.name) continue;
            known = true;
            const auto value = valueOf();
            if (!value) return usageError(fillIn(texts.needsNumber, {shown, rangeText(texts, option.range)}));
            const std::optional<std::int64_t> number = parseWhole(*value);
            // Both ends of the range are allowed. The check comes before store, whose casts to
            // narrower types do not check anything themselves.
            if (!number || *number < option.range.low || *number > option.range.high) {
                return usageError(fillIn(texts.takesNumber, {shown, rangeText(texts, option.range), *value}));
            }
            option.store(line.options, *number);
        }
        for (const SwitchOption& option : kSwitchOptions) {
            if (known || written->name != option.name) continue;
            known = true;
            // Only a value after "=" is caught here; in "--root 1" the "1" is met on the next
            // round as an unexpected argument.
            if (written->value) return usageError(fillIn(texts.takesNoValue, {shown}));
            option.store(line.options);
        }
        if (!known) return usageError(fillIn(texts.unknownOption, {argument}));
    }
    return line;
}

std::string helpText(std::string_view programName, std::string_view version, const SaverTexts& texts) {
    const auto line = [](std::string name, std::string_view text) {
        // Pads the names to one column. resize would also cut a longer name; the longest now,
        // "--window-id ID", takes 14 of the 17 places.
        name.resize(17, ' ');
        return "  " + name + std::string(text) + "\n";
    };
    std::ostringstream out;
    out << programName << ' ' << version << '\n'
        << texts.summary << '\n'
        << fillIn(texts.usage, {programName}) << line("--window-id ID", texts.windowIdHelp);
    for (const NumberOption& option : kNumberOptions) {
        // The bracket opened here is closed only when the line is written, so that the meaning of
        // 0 can still go inside it: "(default 0; 0: a new one every start)".
        std::string text = std::string(texts.*option.help) + ": " + rangeText(texts, option.range) + " (" +
                           fillIn(texts.defaults, {std::to_string(option.range.defaultValue)});
        if (option.zeroMeans != nullptr) text += "; 0: " + std::string(texts.*option.zeroMeans);
        out << line("--" + std::string(option.name) + " N", text + ")");
    }
    for (const SwitchOption& option : kSwitchOptions) out << line("--" + std::string(option.name), texts.*option.help);
    out << line("--help", texts.helpHelp) << line("--version", texts.versionHelp) << '\n' << texts.closing;
    return out.str();
}

}  // namespace saver
