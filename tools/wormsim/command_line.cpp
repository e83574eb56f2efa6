/*
 * Turns the argument list into an Options record, or into an exit status when no run is to follow.
 * readCommandLine drives it: parseOptions fills the record argument by argument, then the program
 * name is looked up, and checkPathsDiffer, checkWavFits and checkClips judge what one argument
 * alone cannot show. These steps refuse by throwing UsageError, which is caught in one place and
 * becomes status 2. The cross-checks wait until parsing is over because options may stand in any
 * order.
 */
#include "tools/wormsim/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string_view>
#include <utility>

#include "generated/worm_programs.h"
#include "platform/tone_synth.h"
#include "platform/wav_writer.h"
#include "tools/wormsim/gif_recording.h"
#include "tools/wormsim/key_script.h"
#include "tools/wormsim/recorded_programs.h"
#include "tools/wormsim/same_file.h"
#include "tools/wormsim/trace_format.h"
#include "tools/wormsim/video_container.h"

namespace recorder {

namespace {

// Ends in a newline because other text follows it directly: the option list for --help, the hint
// to try --help after a usage error.
constexpr std::string_view kSynopsis =
    "usage: wormsim --program NAME [OPTION]...\n"
    "       wormsim --help | --version\n";

// The program names come from the build's table (generated/worm_programs.h); left as laid out, each option a line.
// clang-format off
constexpr std::string_view kOptions =
    "Runs a worm program on the virtual machine until it ends or until --until seconds of virtual time have\n"
    "passed, and writes what it showed and did. An option takes its value as the next argument or after an\n"
    "equals sign, as in --until=8.\n"
    "  --program NAME         the program to run: " WORM_PROGRAM_NAMES_TEXT " (required)\n"
    "  --start HH:MM:SS.hh    the time of day at the start of the run (default 12:00:00.00)\n"
    "  --keys FILE            the key script: one \"SECONDS KEY\" a line\n"
    "  --until SECONDS        the end of the run in virtual time (default 60)\n"
    "  --png FILE             the screen at the end of the run, as a PNG\n"
    "  --png-at SECONDS=FILE  the screen at that time, as a PNG (as often as wanted)\n"
    "  --trace FILE           every console call the program made\n"
    "  --tones FILE           the tone log: every change of the tone and the speaker\n"
    "  --wav FILE             the sound, as a 48 kHz 16-bit mono WAV file\n"
    "  --gif FILE             the run as an animated GIF\n"
    "  --video FILE           the run as a video with its sound: FILE.mp4, FILE.webm or FILE.mkv\n"
    "  --frame-rate N         the clips' frames a second: --gif 1 to 50 (default 25), --video 1 to 120 (default 60)\n"
    "  --scale K              every picture and clip K times as large, 1 to 4 (default 1; 2 for --video)\n"
    "  --read-cost UNITS      the virtual time one clock reading costs (default 30; 12 for "
        WORM_SECOND_VARIANT_NAMES_TEXT ")\n"
    "  --count-cost UNITS     the virtual time one empty count of the delay costs (default 1)\n"
    "  --help                 print this text and exit\n"
    "  --version              print the version and exit\n";
// clang-format on

struct UsageError {
    // The bare message: readCommandLine adds the "wormsim: " before it and the newline after it.
    std::string reason;
};

// HH:MM:SS.hh (the hundredths may be left out) as units since midnight.
std::optional<std::uint64_t> parseTimeOfDay(std::string_view text) {
    // Reads exactly `digits` decimal digits from `at`, so a sign, a space or a shorter number
    // gives nullopt.
    const auto number = [&](std::size_t at, std::size_t digits) -> std::optional<unsigned> {
        if (at + digits > text.size()) return std::nullopt;
        unsigned value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        }
        return value;
    };
    // The length is tested first: it makes the fixed positions 2, 5 and 8 below valid to read. It
    // also means that the hundredths are two digits or absent, so 12:00:00.5 is refused.
    if (text.size() != 8 && text.size() != 11) return std::nullopt;
    if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) return std::nullopt;
    const auto h = number(0, 2), m = number(3, 2), s = number(6, 2);
    const auto hh = text.size() == 11 ? number(9, 2) : std::optional<unsigned>(0);
    // The hundredths need no upper bound here, since two digits cannot pass 99. 24:00:00 and a
    // leap second's 60 are refused.
    if (!h || !m || !s || !hh || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
    // Widened to 64 bits before multiplying, as the product with the units per second goes far
    // past 32 bits. The division then rounds up: 00:00:00.01 is 1 hundredth, 1193180 / 100 is
    // 11931.8, and the result is unit 11932.
    const std::uint64_t hundredths = ((std::uint64_t{*h} * 60 + *m) * 60 + *s) * 100 + *hh;
    // The first unit at which the PC's clock shows these hundredths.
    return (hundredths * platform::kUnitsPerSecond + 99) / 100;
}

// Reads a cost in units for --read-cost or --count-cost; `option` is used only to word the error.
std::uint64_t parseUnitsCount(std::string_view option, std::string_view text) {
    std::uint64_t value = 0;
    // Twelve digits at most keep the value below 10^12, so the sum in the loop cannot overflow 64
    // bits. Leading zeros count towards the twelve.
    if (text.empty() || text.size() > 12) throw UsageError{std::string(option) + " takes a whole number of units"};
    for (const char c : text) {
        if (c < '0' || c > '9') throw UsageError{std::string(option) + " takes a whole number of units"};
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value < 1) throw UsageError{std::string(option) + " must be at least 1"};
    return value;
}

// Like parseUnitsCount but with an inclusive range, which the messages quote. Six digits at most
// keep the value under a million, so the loop cannot overflow, and the range check makes the
// callers' narrowing casts lossless.
std::uint64_t parseWholeNumber(std::string_view option, std::string_view text, std::uint64_t least,
                               std::uint64_t most) {
    const std::string range = std::to_string(least) + " to " + std::to_string(most);
    std::uint64_t value = 0;
    if (text.empty() || text.size() > 6) throw UsageError{std::string(option) + " takes a whole number, " + range};
    for (const char c : text) {
        if (c < '0' || c > '9') throw UsageError{std::string(option) + " takes a whole number, " + range};
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value < least || value > most) throw UsageError{std::string(option) + " takes " + range};
    return value;
}

// Handles the arguments from left to right. A repeated option replaces its earlier value, except
// --png-at, which adds one picture each time. The views point into argv, but paths and names are
// copied into the strings of Options.
Options parseOptions(int argc, const char* const* argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!arg.starts_with("--")) throw UsageError{"unknown argument " + std::string(arg)};
        // --option=value, as well as --option value.
        std::optional<std::string_view> attached;
        // Split at the first equals sign only, so a value may hold more of them: --png-at=5=a.png
        // becomes the option --png-at with the value 5=a.png.
        if (const std::size_t equals = arg.find('='); equals != std::string_view::npos) {
            attached = arg.substr(equals + 1);
            arg = arg.substr(0, equals);
        }
        if (arg == "--help" || arg == "--version") {
            if (attached) throw UsageError{std::string(arg) + " takes no value"};
            (arg == "--help" ? options.help : options.version) = true;
            // Parsing goes on after --help or --version, so a bad argument later in the line is
            // still a usage error.
            continue;
        }
        if (!attached && i + 1 >= argc) throw UsageError{std::string(arg) + " needs a value"};
        // The separate form steps `i` past the value, so the loop does not read it as an option.
        // The next argument is taken whatever it looks like: in "--keys --until" the key script is
        // named "--until".
        const std::string_view value = attached ? *attached : std::string_view(argv[++i]);
        if (value.empty()) throw UsageError{std::string(arg) + " needs a value"};
        if (arg == "--program") {
            options.program = value;
        } else if (arg == "--start") {
            const auto units = parseTimeOfDay(value);
            if (!units) throw UsageError{"--start takes a time of day HH:MM:SS.hh"};
            options.startUnits = *units;
        } else if (arg == "--keys") {
            options.keysPath = value;
        } else if (arg == "--until") {
            const auto units = parseSecondsAsUnits(value);
            if (!units) throw UsageError{"--until takes a number of seconds"};
            options.untilUnits = *units;
        } else if (arg == "--png") {
            options.pngPath = value;
        } else if (arg == "--png-at") {
            const std::size_t equals = value.find('=');
            const auto units =
                equals == std::string_view::npos ? std::nullopt : parseSecondsAsUnits(value.substr(0, equals));
            // `units` is empty when there is no equals sign, so the sum with npos is not reached.
            // Only the first equals sign divides: 5=a=b.png is the file a=b.png at 5 seconds.
            if (!units || equals + 1 >= value.size()) throw UsageError{"--png-at takes SECONDS=FILE"};
            options.timedPngs.push_back({*units, std::string(value.substr(equals + 1))});
        } else if (arg == "--trace") {
            options.tracePath = value;
        } else if (arg == "--tones") {
            options.tonesPath = value;
        } else if (arg == "--wav") {
            options.wavPath = value;
        } else if (arg == "--gif") {
            options.gifPath = value;
        } else if (arg == "--video") {
            options.videoPath = value;
        } else if (arg == "--frame-rate") {
            // Accepts the video's wider range, because --gif may still follow; checkClips applies
            // the lower limit once both are known.
            options.framesPerSecond = static_cast<unsigned>(parseWholeNumber(arg, value, 1, kMaxVideoFramesPerSecond));
        } else if (arg == "--scale") {
            options.scale = static_cast<int>(parseWholeNumber(arg, value, 1, kMaxScale));
        } else if (arg == "--read-cost") {
            options.readCostUnits = parseUnitsCount(arg, value);
        } else if (arg == "--count-cost") {
            options.countCostUnits = parseUnitsCount(arg, value);
        } else {
            throw UsageError{"unknown option " + std::string(arg)};
        }
    }
    if (!options.help && !options.version && options.program.empty()) throw UsageError{"--program is required"};
    return options;
}

// No two outputs may be one file, nor an output the key script: the run would garble the one or destroy the other.
// Each path is examined once and looked up among those before it, so that thousands of outputs cost no more than
// their number.
void checkPathsDiffer(const Options& options) {
    // Gathered in a fixed order, not that of the command line, and this order decides which option
    // an error names first.
    std::vector<std::pair<std::string, std::string>> outputs;  // option, path
    if (!options.pngPath.empty()) outputs.emplace_back("--png", options.pngPath);
    for (const auto& png : options.timedPngs) outputs.emplace_back("--png-at", png.path);
    if (!options.tracePath.empty()) outputs.emplace_back("--trace", options.tracePath);
    if (!options.tonesPath.empty()) outputs.emplace_back("--tones", options.tonesPath);
    if (!options.wavPath.empty()) outputs.emplace_back("--wav", options.wavPath);
    if (!options.gifPath.empty()) outputs.emplace_back("--gif", options.gifPath);
    if (!options.videoPath.empty()) outputs.emplace_back("--video", options.videoPath);
    const std::optional<FileIdentity> keys = options.keysPath.empty() ? std::nullopt : identityOf(options.keysPath);
    std::map<FileIdentity, std::size_t> seen;  // an output's file, the first output that names it
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::optional<FileIdentity> identity = identityOf(outputs[i].second);
        if (!identity) continue;  // a device or a pipe
        // `identity` holds a value here, so without a key script, when `keys` is empty, this
        // comparison is false.
        if (identity == keys) throw UsageError{outputs[i].first + " " + outputs[i].second + " is the key script"};
        // emplace leaves an existing entry alone, so `at` leads to the earlier output and the
        // message can name both.
        const auto [at, added] = seen.emplace(*identity, i);
        if (!added) {
            const auto& first = outputs[at->second];
            throw UsageError{first.first + " " + first.second + " and " + outputs[i].first + " " + outputs[i].second +
                             " are the same file"};
        }
    }
}

// The run never passes --until, so its sound is never longer than that: refused at once when a WAV file cannot
// hold it, instead of failing after hours of sound.
void checkWavFits(const Options& options) {
    if (options.wavPath.empty()) return;
    // Two bytes a sample, as the sound is 16-bit mono.
    constexpr std::uint64_t kMaxSamples = platform::kWavMaxDataBytes / 2;
    constexpr std::uint64_t kMaxSeconds = kMaxSamples / platform::kToneSampleRateHz;
    // The first test keeps the sample position's arithmetic far from overflowing.
    if (options.untilUnits / platform::kUnitsPerSecond > 2 * kMaxSeconds ||
        platform::toneSamplePosition(options.untilUnits) > kMaxSamples)
        throw UsageError{"--wav holds at most " + std::to_string(kMaxSeconds) + " seconds of sound; --until is longer"};
}

// A GIF's delays are in hundredths: its rate is capped lower than a video's. A video's container is its extension.
void checkClips(const Options& options) {
    // Without --frame-rate the 0 passes, leaving the default to apply. The one rate serves both
    // clips, so 60 is refused as soon as --gif is given, even beside a --video that could take it.
    if (!options.gifPath.empty() && options.framesPerSecond.value_or(0) > kMaxGifFramesPerSecond)
        throw UsageError{"--frame-rate is at most " + std::to_string(kMaxGifFramesPerSecond) + " for --gif"};
    if (!options.videoPath.empty() && !videoContainerOf(options.videoPath))
        throw UsageError{"--video takes a file ending in .mp4, .webm or .mkv, not " + options.videoPath};
}

// Writes the text to standard output; false (errno set) when it does not get there, a full disk or a closed pipe.
bool writeToStandardOutput(std::string_view text) {
    // Text still waiting in cout goes out first, since the next line writes through stdio.
    std::cout.flush();
    // The flush belongs to the test: fwrite may only fill a buffer, and a full disk would then
    // show itself only when that is emptied.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// Gives the exit status for a text-only command; `what` names the text in the error message.
int answer(std::string_view text, std::string_view what) {
    if (writeToStandardOutput(text)) return 0;
    std::cerr << "wormsim: cannot write the " << what << ": " << std::strerror(errno) << '\n';
    return 1;
}

}  // namespace

std::optional<int> readCommandLine(int argc, const char* const* argv, Options& options) {
    try {
        // If parsing throws, the assignment does not happen and the caller's `options` stay as
        // they were. A later check that throws leaves them already replaced.
        options = parseOptions(argc, argv);
        // Skipped for --help and --version, which are answered even beside an unknown program
        // name.
        if (!options.help && !options.version && findProgramBuild(options.program) == nullptr)
            throw UsageError{"--program takes " WORM_PROGRAM_NAMES_TEXT ", not " + options.program};
        if (!options.help && !options.version) {
            checkPathsDiffer(options);
            checkWavFits(options);
            checkClips(options);
        }
    } catch (const UsageError& error) {
        // The reason holds option values and paths as given: escaped, so that no byte of them reaches a terminal.
        std::cerr << "wormsim: " << escapeUnprintable(error.reason) << '\n'
                  << kSynopsis << "Run wormsim --help for the options.\n";
        return 2;
    }
    // --help wins when both are given.
    if (options.help) return answer(std::string(kSynopsis) + std::string(kOptions), "usage");
    if (options.version) return answer("wormsim " WORM_VERSION "\n", "version");
    return std::nullopt;
}

}  // namespace recorder
