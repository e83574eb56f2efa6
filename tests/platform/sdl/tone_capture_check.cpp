// tone_capture_check FILE --divisors D1,D2,... --sounding-ticks N --silent-ticks M [--last]
//
// Measures the sound a real program made, as SDL's "disk" audio driver captured it (raw 16-bit mono samples at the
// rate the program's sound device opens with), against a tune of notes: each divisor sounds for N music ticks and
// is then silent for M ticks. The first tones found in the capture are the tune's notes; each note's pitch must be
// within 0.5 Hz of 1193180 / divisor, and its start (from the first note's) and its length within 2 ms of its
// ticks. Tones after the tune (later music of the program) are listed but not judged. With --last the tune is the
// last tones of the capture instead (the music a program plays as it ends), and the tones before it are not judged.
//
// Prints the table of measured pitches and timings with their errors. Exit status 0 when every note is within the
// tolerances, 1 when one is not or the tune is not found, 2 for a usage error.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tone_synth.h"
#include "tests/platform/sdl/disk_capture.h"
#include "tests/platform/tone_analysis.h"
#include "tests/platform/tone_sequence.h"

namespace {

constexpr double kPitchToleranceHz = 0.5;
constexpr double kTimeToleranceMs = 2.0;

constexpr std::string_view kUsage =
    "usage: tone_capture_check FILE --divisors D1,D2,... --sounding-ticks N --silent-ticks M [--last]\n";

struct Options {
    std::filesystem::path file;
    std::vector<std::uint16_t> divisors;
    std::uint16_t soundingTicks = 0;
    std::uint16_t silentTicks = 0;
    bool last = false;  // the tune ends the capture
};

std::optional<std::uint16_t> parseNumber(std::string_view text, unsigned lowest) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

std::optional<std::vector<std::uint16_t>> parseDivisors(std::string_view text) {
    std::vector<std::uint16_t> divisors;
    while (true) {
        const std::size_t comma = text.find(',');
        const auto divisor = parseNumber(text.substr(0, comma), platform::kMinAudibleToneDivisor);
        if (!divisor) return std::nullopt;
        divisors.push_back(*divisor);
        if (comma == std::string_view::npos) return divisors;
        text.remove_prefix(comma + 1);
    }
}

// The options, or the reason they are wrong.
std::optional<Options> parseOptions(int argc, char** argv, std::string& problem) {
    Options options;
    bool haveSounding = false;
    bool haveSilent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool takesValue =
            argument == "--divisors" || argument == "--sounding-ticks" || argument == "--silent-ticks";
        if (takesValue && i + 1 == argc) {
            problem = std::string(argument) + " needs a value";
            return std::nullopt;
        }
        if (argument == "--divisors") {
            const auto divisors = parseDivisors(argv[++i]);
            if (!divisors) {
                problem = "--divisors takes divisors of 50 to 65535 separated by commas";
                return std::nullopt;
            }
            options.divisors = *divisors;
        } else if (argument == "--sounding-ticks" || argument == "--silent-ticks") {
            const bool sounding = argument == "--sounding-ticks";
            const auto ticks = parseNumber(argv[++i], sounding ? 1 : 0);
            if (!ticks) {
                problem = std::string(argument) + (sounding ? " takes 1 to 65535" : " takes 0 to 65535");
                return std::nullopt;
            }
            (sounding ? options.soundingTicks : options.silentTicks) = *ticks;
            (sounding ? haveSounding : haveSilent) = true;
        } else if (argument == "--last") {
            options.last = true;
        } else if (argument.starts_with("--") || !options.file.empty()) {
            problem = "unexpected argument " + std::string(argument);
            return std::nullopt;
        } else {
            options.file = argument;
        }
    }
    if (options.file.empty() || options.divisors.empty() || !haveSounding || !haveSilent) {
        problem = "the capture file, --divisors, --sounding-ticks and --silent-ticks are all needed";
        return std::nullopt;
    }
    return options;
}

std::vector<audio_test::SequencedTone> tuneOf(const Options& options) {
    std::vector<audio_test::SequencedTone> tones;
    for (const std::uint16_t divisor : options.divisors) {
        tones.push_back({options.soundingTicks, divisor});
        if (options.silentTicks > 0) tones.push_back({options.silentTicks, audio_test::kSilentDivisor});
    }
    return tones;
}

void printTones(std::span<const audio_test::MeasuredTone> tones, double sampleRateHz) {
    char line[120];
    for (const audio_test::MeasuredTone& tone : tones) {
        std::snprintf(line, sizeof line, "  at %10.3f ms: %10.3f Hz for %9.3f ms\n",
                      tone.startSample * 1000.0 / sampleRateHz, tone.pitchHz,
                      (tone.endSample - tone.startSample) * 1000.0 / sampleRateHz);
        std::cout << line;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string problem;
    const std::optional<Options> options = parseOptions(argc, argv, problem);
    if (!options) {
        std::cerr << "tone_capture_check: " << problem << "\n" << kUsage;
        return 2;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(options->file, error)) {
        std::cerr << "tone_capture_check: no capture file " << options->file << "\n";
        return 1;
    }
    const double sampleRateHz = platform::kToneSampleRateHz;
    const std::vector<std::int16_t> samples = audio_test::readRawSamples(options->file);
    const auto measured = audio_test::measureTones(samples, sampleRateHz, platform::kDefaultToneAmplitude / 2);
    std::cout << "tone_capture_check: " << samples.size() << " samples ("
              << static_cast<double>(samples.size()) / sampleRateHz << " s), " << measured.size() << " tones found\n";

    const std::size_t notes = options->divisors.size();
    if (measured.size() < notes) {
        std::cerr << "tone_capture_check: expected the " << notes << " notes of the tune, found " << measured.size()
                  << " tones:\n";
        printTones(measured, sampleRateHz);
        return 1;
    }
    const std::size_t firstNote = options->last ? measured.size() - notes : 0;
    if (firstNote > 0) {
        std::cout << firstNote << " tones before the tune, not judged:\n";
        printTones(std::span(measured).first(firstNote), sampleRateHz);
    }
    const std::vector<audio_test::SequencedTone> tune = tuneOf(*options);
    const auto comparison =
        audio_test::compareWithSequence(std::span(measured).subspan(firstNote, notes), tune, sampleRateHz);
    audio_test::printComparison(std::cout, comparison);
    if (measured.size() > firstNote + notes) {
        std::cout << "then " << measured.size() - firstNote - notes << " more tones, not judged:\n";
        printTones(std::span(measured).subspan(firstNote + notes), sampleRateHz);
    }
    const audio_test::LargestErrors largest = audio_test::largestErrors(comparison);
    const bool good = largest.pitchHz <= kPitchToleranceHz && largest.startMs <= kTimeToleranceMs &&
                      largest.lengthMs <= kTimeToleranceMs;
    std::cout << (good ? "tone_capture_check: every note within 0.5 Hz and 2 ms\n"
                       : "tone_capture_check: OUT OF TOLERANCE\n");
    return good ? 0 : 1;
}
