#include "tools/wormsim/recorder.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/tone_synth.h"
#include "platform/virtual/screen_png.h"
#include "platform/wav_writer.h"
#include "platform/virtual/virtual_machine.h"
#include "program/run_program.h"
#include "tools/wormsim/key_script.h"
#include "tools/wormsim/recorded_programs.h"
#include "tools/wormsim/tracing_console.h"

namespace recorder {

namespace {

constexpr std::string_view kUsage =
    "usage: wormsim --program NAME [--start HH:MM:SS.hh] [--keys FILE] [--until SECONDS]\n"
    "               [--png FILE] [--png-at SECONDS=FILE]... [--trace FILE] [--tones FILE] [--wav FILE]\n"
    "               [--read-cost UNITS] [--count-cost UNITS]\n"
    "       wormsim --help | --version\n"
    "Runs a worm program on the virtual machine until it ends or until --until seconds of virtual\n"
    "time (default 60) have passed, and writes its screen, trace and tone log.\n";

struct TimedPng {
    std::uint64_t atUnits;
    std::string path;
    bool written = false;
};

struct Options {
    std::string program;
    std::uint64_t startUnits = 12 * 3600 * platform::kUnitsPerSecond;
    std::string keysPath;
    std::uint64_t untilUnits = 60 * platform::kUnitsPerSecond;
    std::string pngPath;
    std::vector<TimedPng> timedPngs;
    std::string tracePath;
    std::string tonesPath;
    std::string wavPath;
    std::optional<std::uint64_t> readCostUnits;
    std::optional<std::uint64_t> countCostUnits;
    bool help = false;
    bool version = false;
};

struct UsageError {
    std::string reason;
};

// HH:MM:SS.hh (the hundredths may be left out) as units since midnight.
std::optional<std::uint64_t> parseTimeOfDay(std::string_view text) {
    const auto number = [&](std::size_t at, std::size_t digits) -> std::optional<unsigned> {
        if (at + digits > text.size()) return std::nullopt;
        unsigned value = 0;
        for (std::size_t i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        }
        return value;
    };
    if (text.size() != 8 && text.size() != 11) return std::nullopt;
    if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) return std::nullopt;
    const auto h = number(0, 2), m = number(3, 2), s = number(6, 2);
    const auto hh = text.size() == 11 ? number(9, 2) : std::optional<unsigned>(0);
    if (!h || !m || !s || !hh || *h > 23 || *m > 59 || *s > 59) return std::nullopt;
    const std::uint64_t hundredths = ((std::uint64_t{*h} * 60 + *m) * 60 + *s) * 100 + *hh;
    // The first unit at which the PC's clock shows these hundredths.
    return (hundredths * platform::kUnitsPerSecond + 99) / 100;
}

std::uint64_t parseUnitsCount(std::string_view option, std::string_view text) {
    std::uint64_t value = 0;
    if (text.empty() || text.size() > 12) throw UsageError{std::string(option) + " takes a whole number of units"};
    for (const char c : text) {
        if (c < '0' || c > '9') throw UsageError{std::string(option) + " takes a whole number of units"};
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value < 1) throw UsageError{std::string(option) + " must be at least 1"};
    return value;
}

Options parseOptions(int argc, const char* const* argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (i + 1 >= argc) throw UsageError{std::string(arg) + (arg.rfind("--", 0) == 0 ? " needs a value" : ": unknown argument")};
        const std::string_view value = argv[++i];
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
            const auto units = equals == std::string_view::npos ? std::nullopt : parseSecondsAsUnits(value.substr(0, equals));
            if (!units || equals + 1 >= value.size()) throw UsageError{"--png-at takes SECONDS=FILE"};
            options.timedPngs.push_back({*units, std::string(value.substr(equals + 1))});
        } else if (arg == "--trace") {
            options.tracePath = value;
        } else if (arg == "--tones") {
            options.tonesPath = value;
        } else if (arg == "--wav") {
            options.wavPath = value;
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

bool writeToneLog(const std::vector<platform::virt::ToneEvent>& events, const std::string& path) {
    std::ofstream out(path);
    for (const auto& event : events) {
        out << event.atUnits << ' ';
        switch (event.kind) {
        case platform::virt::ToneEvent::Kind::Divisor: out << "divisor " << event.divisor; break;
        case platform::virt::ToneEvent::Kind::SpeakerOn: out << "speaker on"; break;
        case platform::virt::ToneEvent::Kind::SpeakerOff: out << "speaker off"; break;
        }
        out << '\n';
    }
    out.close();
    return static_cast<bool>(out);
}

// The tone output of the whole run as 48 kHz samples, with the same synthesis as the real sound.
std::string writeToneWav(const std::vector<platform::virt::ToneEvent>& log, std::uint64_t endUnits,
                         const std::string& path) {
    std::vector<platform::ToneEvent> events;
    events.reserve(log.size());
    for (const auto& event : log) {
        platform::ToneEvent converted;
        converted.samplePosition = platform::toneSamplePosition(event.atUnits);
        switch (event.kind) {
        case platform::virt::ToneEvent::Kind::Divisor:
            converted.kind = platform::ToneEventKind::setToneDivisor;
            converted.divisor = event.divisor;
            break;
        case platform::virt::ToneEvent::Kind::SpeakerOn: converted.kind = platform::ToneEventKind::speakerOn; break;
        case platform::virt::ToneEvent::Kind::SpeakerOff: converted.kind = platform::ToneEventKind::speakerOff; break;
        }
        events.push_back(converted);
    }
    const auto samples = platform::renderToneEvents(events, platform::toneSamplePosition(endUnits));
    const auto result = platform::writeWavFile(path, samples);
    return result ? std::string() : result.errorMessage;
}

}  // namespace

int runRecorder(int argc, const char* const* argv) {
    Options options;
    const ProgramBuild* build = nullptr;
    try {
        options = parseOptions(argc, argv);
        if (!options.help && !options.version) {
            build = findProgramBuild(options.program);
            if (build == nullptr)
                throw UsageError{"--program takes worm, kevrin, worm2 or kevrin2, not " + options.program};
        }
    } catch (const UsageError& error) {
        std::cerr << "wormsim: " << error.reason << '\n' << kUsage;
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.version) {
        std::cout << "wormsim " << WORM_VERSION << '\n';
        return 0;
    }

    platform::virt::VirtualMachineSettings settings;
    settings.startTimeOfDayUnits = options.startUnits;
    settings.untilUnits = options.untilUnits;
    settings.readCostUnits = options.readCostUnits.value_or(build->defaultReadCostUnits);
    settings.countCostUnits = options.countCostUnits.value_or(build->defaultCountCostUnits);
    if (!options.keysPath.empty()) {
        std::ifstream in(options.keysPath);
        if (!in) {
            std::cerr << "wormsim: cannot read the key script " << options.keysPath << '\n';
            return 1;
        }
        KeyScriptParse script = parseKeyScript(in);
        if (!script.error.empty()) {
            std::cerr << "wormsim: " << options.keysPath << ": " << script.error << '\n';
            return 2;
        }
        settings.keys = std::move(script.keys);
    }

    std::ofstream trace;
    if (!options.tracePath.empty()) {
        trace.open(options.tracePath);
        if (!trace) {
            std::cerr << "wormsim: cannot write the trace " << options.tracePath << '\n';
            return 1;
        }
    }

    platform::virt::VirtualMachine machine(settings);
    machine.setEchoDiagnostics(true);
    std::string outputError;
    machine.setCallStartObserver([&](std::uint64_t nowUnits) {
        for (auto& png : options.timedPngs) {
            if (png.written || nowUnits < png.atUnits) continue;
            png.written = true;
            const std::string error = platform::virt::writeScreenPng(machine.pixels(), png.path);
            if (!error.empty() && outputError.empty()) outputError = error;
        }
    });

    console::Console console(machine, build->variant, build->moduleName);
    std::ostream nullStream(nullptr);
    TracingConsole traced(console, options.tracePath.empty() ? nullStream : trace, [&] { return machine.nowUnits(); });

    int exitStatus = 0;
    try {
        exitStatus = program::runToExitStatus(traced, build->edition);
        if (trace.is_open()) trace << machine.nowUnits() << " exit " << exitStatus << '\n';
    } catch (const platform::virt::VirtualTimeLimitReached&) {
        if (trace.is_open()) trace << machine.nowUnits() << " until\n";
    }

    for (auto& png : options.timedPngs) {
        if (png.written) continue;
        const std::string error = platform::virt::writeScreenPng(machine.pixels(), png.path);
        if (!error.empty() && outputError.empty()) outputError = error;
    }
    if (!options.pngPath.empty()) {
        const std::string error = platform::virt::writeScreenPng(machine.pixels(), options.pngPath);
        if (!error.empty() && outputError.empty()) outputError = error;
    }
    if (!options.tonesPath.empty() && !writeToneLog(machine.toneLog(), options.tonesPath) && outputError.empty())
        outputError = "cannot write the tone log " + options.tonesPath;
    if (!options.wavPath.empty()) {
        const std::string error = writeToneWav(machine.toneLog(), machine.nowUnits(), options.wavPath);
        if (!error.empty() && outputError.empty()) outputError = error;
    }
    if (trace.is_open()) {
        trace.close();
        if (!trace && outputError.empty()) outputError = "cannot write the trace " + options.tracePath;
    }
    if (!outputError.empty()) {
        std::cerr << "wormsim: " << outputError << '\n';
        return 1;
    }
    return exitStatus;
}

}  // namespace recorder
